// The whole DXF translator: a drawing is imported, every primitive is checked
// to name vertices of its path, and the result is exported in both forms.
#include "FuzzSupport.h"

#include "io/DXFTranslator.h"
#include "core/Globs.h"
#include "settings/Preferences.h"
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
    const QByteArray bytes = OstraneFuzz::Bytes(data, size);
    DXFTranslator translator;
    std::unique_ptr<GroupShape> group(translator.Import(bytes));
    if (!group)
        return 0;
    checkPrimitives(group.get());
    group->GetBounds();
    Preferences *prefs = Globs::Prefs();
    for (const char *form : { "AutoCAD Legacy DXF", "AutoCAD Modern DXF" }) {
        if (prefs)
            prefs->LastExportType = QString::fromLatin1(form);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QList<Shape *> shapes { group.get() };
        DXFTranslator exporter;
        exporter.Export(shapes, &buffer);
    }
    return 0;
}
