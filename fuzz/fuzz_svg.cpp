// The whole SVG translator: a document is imported (no boxes, errors to the
// log), the result exported again, and the generated-symbol reader reads the
// same bytes. Input that is not a document is taken as path data and wrapped
// in one, so path syntax keeps its own seeds.
#include "FuzzSupport.h"

#include "io/SVGTranslator.h"
#include "io/SvgShapeReader.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QBuffer>

#include <memory>

namespace {

void checkPrimitives(Shape *root)
{
    QList<Shape *> pending { root };
    while (!pending.isEmpty()) {
        Shape *shape = pending.takeLast();
        if (shape->GetType() == ShapeType::Group) {
            for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
                 child = GroupShape::NextSibling(child))
                pending.append(child);
            continue;
        }
        if (shape->GetType() != ShapeType::Path)
            continue;
        const auto *path = static_cast<PathShape *>(shape);
        for (const PRIM &prim : std::as_const(path->prims))
            if (prim.p0 < 0 || prim.p0 >= path->verts.size() || prim.p1 < 0
                || prim.p1 >= path->verts.size())
                __builtin_trap(); // every primitive must name vertices of the path
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    QByteArray bytes = OstraneFuzz::Bytes(data, size);
    if (!bytes.trimmed().startsWith('<'))
        bytes = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path stroke=\"red\" d=\""
            + QString::fromUtf8(bytes).toHtmlEscaped().toUtf8() + "\"/></svg>";
    SVGTranslator translator;
    translator.quietErrors = true;
    std::unique_ptr<GroupShape> group(translator.Import(bytes));
    if (group) {
        checkPrimitives(group.get());
        group->GetBounds();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QList<Shape *> shapes { group.get() };
        SVGTranslator exporter;
        exporter.Export(shapes, &buffer);
    }
    std::unique_ptr<GroupShape> symbols(SvgShapeReader::Read(bytes));
    if (symbols)
        symbols->GetBounds();
    return 0;
}
