#include "SVGTranslator.h"

#include "core/Globs.h"
#include "document/ShapeIterator.h"
#include "io/SvgPathParser.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDomComment>
#include <QDomDocument>
#include <QRegularExpression>
#include <QtDebug>

namespace {

constexpr float SvgMmPerInch = 25.4f;
constexpr float SvgPixelsPerInch = 96.0f;
constexpr float SvgPointsPerInch = 72.0f;

// The element name without a namespace prefix.
QString svgLocalName(const QDomElement &element)
{
    const QString name = element.tagName();
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// A group with exactly one child hands the child over and is deleted.
Shape *svgCollapseGroup(GroupShape *group)
{
    Shape *first = group->FirstChild();
    if (first && !GroupShape::NextSibling(first)) {
        group->RemoveShape(first, false);
        delete group;
        return first;
    }
    return group;
}

bool svgGroupIsEmpty(const GroupShape *group) { return group->FirstChild() == nullptr; }

} // namespace

SVGTranslator::SVGTranslator()
{
    const Preferences *prefs = Globs::Prefs();
    mmPerUserUnit = !prefs || prefs->Svg96dpi ? SvgMmPerInch / SvgPixelsPerInch
                                              : SvgMmPerInch / SvgPointsPerInch;
}

SVGTranslator::~SVGTranslator()
{
    for (const SVGDefinition &definition : std::as_const(definitions))
        if (definition.ownsShape)
            delete definition.shape;
}

GroupShape *SVGTranslator::Import(const char *data, qsizetype length)
{
    return Import(QByteArray::fromRawData(data, length));
}

GroupShape *SVGTranslator::Import(const QByteArray &data)
{
    inDefs = false;
    qsizetype length = data.size();
    while (length > 0 && data[length - 1] == '\0')
        --length;

    QDomDocument document;
    QString errorText;
    int errorLine = 0;
    int errorColumn = 0;
    // No namespace processing: element names keep their prefixes.
    if (!document.setContent(data.left(length), false, &errorText, &errorLine, &errorColumn)) {
        const QString text = QCoreApplication::translate("SVGTranslator",
                                                         "An error occurred while reading:\n%1 - "
                                                         "on line %2, column %3")
                                 .arg(errorText)
                                 .arg(errorLine)
                                 .arg(errorColumn);
        if (quietErrors)
            qDebug().noquote() << text;
        else
            Core_Message::ShowError(
                QCoreApplication::translate("SVGTranslator", "Error parsing SVG"),
                Core_Message::Escaped(text));
        return nullptr;
    }

    const Preferences *prefs = Globs::Prefs();
    const bool autoDpi = !prefs || prefs->SvgAutoDpi;
    if (autoDpi) {
        for (QDomNode node = document.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isComment())
                continue;
            const QString comment = node.toComment().data();
            if (comment.contains(QLatin1String("Silhouette Studio")))
                continue;
            if (comment.contains(QLatin1String("Adobe Illustrator")))
                mmPerUserUnit = SvgMmPerInch / SvgPointsPerInch;
            else if (comment.contains(QLatin1String("Created with Inkscape")))
                mmPerUserUnit = SvgMmPerInch / SvgPixelsPerInch;
        }
    }

    const QDomElement root = document.documentElement();
    if (root.isNull())
        return nullptr;

    idIndex.clear();
    resolvingIds.clear();
    BuildIdIndex(root);

    fontSizeStack.clear();
    PushFontSize(root);

    auto result = std::make_unique<GroupShape>();
    documentMatrix = Matrix2::ident;
    if (!GetDocumentProperties(root, documentMatrix, true))
        return result.release();

    const float f = mmPerUserUnit;
    documentMatrix.m11 *= f;
    documentMatrix.dx *= f;
    documentMatrix.m22 = -(documentMatrix.m22 * f);
    documentMatrix.dy = -(documentMatrix.dy * f);
    if (prefs && prefs->MirrorX) {
        documentMatrix.m11 = -documentMatrix.m11;
        documentMatrix.dx = -documentMatrix.dx;
    }
    if (prefs && prefs->MirrorY) {
        documentMatrix.m22 = -documentMatrix.m22;
        documentMatrix.dy = -documentMatrix.dy;
    }
    documentMatrix.m12 = 0.0f;
    documentMatrix.m21 = 0.0f;

    ProcessDefsNode(root, QColor());
    // The walk reads documentMatrix by reference: a nested document changes
    // the parent matrix of what it walks.
    ProcessNode(root, documentMatrix, result.get(), QColor());

    if (m_budgetExceeded) {
        const QString text
            = QCoreApplication::translate("SVGTranslator",
                                          "The drawing uses more than %1 copies of shapes, the "
                                          "most an import makes. Nothing was imported.")
                  .arg(UseShapeBudget);
        if (quietErrors)
            qDebug().noquote() << text;
        else
            Core_Message::ShowError(
                QCoreApplication::translate("SVGTranslator", "Error parsing SVG"), text);
        return nullptr;
    }
    if (svgGroupIsEmpty(result.get()))
        return nullptr;
    colorManager.AssignLayers();
    result->SetTabsDirty();
    result->SetChildrenDirty();
    result->MarkShapeDirty();
    return result.release();
}

void SVGTranslator::BuildIdIndex(const QDomElement &root)
{
    // Iterative, depth first in document order: documents nest deeply.
    QDomElement element = root.firstChildElement();
    while (!element.isNull()) {
        const QString id = element.attribute(QStringLiteral("id"));
        if (!id.isEmpty() && !idIndex.contains(id))
            idIndex.insert(id, element);
        QDomElement next = element.firstChildElement();
        if (next.isNull()) {
            QDomElement climb = element;
            while (!climb.isNull() && climb != root) {
                next = climb.nextSiblingElement();
                if (!next.isNull())
                    break;
                climb = climb.parentNode().toElement();
            }
            if (climb == root)
                next = QDomElement();
        }
        element = next;
    }
}

bool SVGTranslator::GetDocumentProperties(const QDomElement &element, Matrix2 &matrix,
                                          bool percentOfViewBox)
{
    const QString xText = element.attribute(QStringLiteral("x")).trimmed();
    const QString yText = element.attribute(QStringLiteral("y")).trimmed();
    const QString widthText = element.attribute(QStringLiteral("width")).trimmed();
    const QString heightText = element.attribute(QStringLiteral("height")).trimmed();
    const QString viewBox = element.attribute(QStringLiteral("viewBox")).trimmed();

    const Preferences *prefs = Globs::Prefs();
    if ((!prefs || prefs->SvgAutoDpi)
        && (!element.attribute(QStringLiteral("inkscape:version")).isEmpty()
            || !element.attribute(QStringLiteral("xmlns:inkscape")).isEmpty()
            || !element.attribute(QStringLiteral("xmlns:sodipodi")).isEmpty()))
        mmPerUserUnit = SvgMmPerInch / SvgPixelsPerInch;

    float widthValue = 0.0f;
    float heightValue = 0.0f;
    SVG_Unit widthUnit = SVGU_None;
    SVG_Unit heightUnit = SVGU_None;
    const bool hasWidth = !widthText.isEmpty() && ParseValue(widthText, widthValue, widthUnit);
    const bool hasHeight = !heightText.isEmpty() && ParseValue(heightText, heightValue, heightUnit);
    float tx = 0.0f;
    float ty = 0.0f;
    float value = 0.0f;
    SVG_Unit unit = SVGU_None;
    if (!xText.isEmpty() && ParseValue(xText, value, unit))
        tx = UserUnits(value, unit, UU_Horizontal);
    if (!yText.isEmpty() && ParseValue(yText, value, unit))
        ty = UserUnits(value, unit, UU_Vertical);

    float w = 0.0f;
    float h = 0.0f;
    const bool bothGiven = hasWidth && hasHeight;
    if (bothGiven) {
        w = UserUnits(widthValue, widthUnit, UU_Horizontal);
        h = UserUnits(heightValue, heightUnit, UU_Vertical);
        if (!(w > 0.0f) || !(h > 0.0f))
            return false;
        viewportSize = QSizeF(w, h);
    }

    float s = 1.0f;
    matrix = Matrix2::ident;
    if (!viewBox.isEmpty()) {
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        const QStringList parts = viewBox.split(separators, Qt::SkipEmptyParts);
        if (parts.size() >= 4) {
            float box[4] = { 0.0f, 0.0f, -1.0f, -1.0f };
            for (int i = 0; i < 4; ++i) {
                float v = 0.0f;
                SVG_Unit ignored = SVGU_None;
                if (ParseValue(parts[i], v, ignored))
                    box[i] = v;
            }
            const float vx = box[0];
            const float vy = box[1];
            const float vw = box[2];
            const float vh = box[3];
            if (!(vw > 0.0f) || !(vh > 0.0f))
                return false;
            if (percentOfViewBox) {
                if (hasWidth && widthUnit == SVGU_Percent)
                    w = widthValue * 0.01f * vw;
                if (hasHeight && heightUnit == SVGU_Percent)
                    h = heightValue * 0.01f * vh;
            }
            viewportSize = QSizeF(vw, vh);
            if (!bothGiven) {
                w = vw;
                h = vh;
            }
            s = w / vw;
            matrix.dx = -vx * s;
            matrix.dy = -vy * s;
        }
    }
    matrix.m11 = s;
    matrix.m22 = s;
    matrix.dx += tx;
    matrix.dy += ty;
    return true;
}

void SVGTranslator::ProcessDefsNode(const QDomElement &element, const QColor &colour)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (svgLocalName(child) != QLatin1String("defs"))
            continue;
        const bool saved = inDefs;
        inDefs = true;
        ProcessNode(child, Matrix2::ident, nullptr, colour);
        inDefs = saved;
        return;
    }
}

void SVGTranslator::ProcessNode(const QDomElement &element, const Matrix2 &matrix,
                                GroupShape *target, const QColor &colour)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (m_budgetExceeded)
            return;
        ProcessNodeElement(child, matrix, target, colour);
    }
}

void SVGTranslator::ProcessNodeElement(const QDomElement &element, const Matrix2 &matrix,
                                       GroupShape *target, const QColor &colour)
{
    if (m_budgetExceeded || m_elementDepth >= MaxElementDepth)
        return;
    ++m_elementDepth;
    PushFontSize(element);
    const QString name = svgLocalName(element);
    const bool definitionOnly = inDefs && !target;
    // "path" and "use" fill a group of their own when a definition is built.
    auto buildIntoDefinition = [&](auto handler) {
        auto *group = new GroupShape;
        (this->*handler)(element, matrix, group, colour);
        if (svgGroupIsEmpty(group))
            delete group;
        else
            ParseDefAttributes(element, group, matrix);
    };
    if (name == QLatin1String("svg")) {
        if (inDefs)
            ProcessSymbol(element, target, colour);
        else
            ProcessNestedSvg(element, matrix, target);
    } else if (name == QLatin1String("g") || name == QLatin1String("a")
               || name == QLatin1String("switch")) {
        ProcessGroupContents(element, matrix, target, colour);
    } else if (name == QLatin1String("symbol")) {
        ProcessSymbol(element, target, colour);
    } else if (name == QLatin1String("path")) {
        if (definitionOnly)
            buildIntoDefinition(&SVGTranslator::ProcessPath);
        else
            ProcessPath(element, matrix, target, colour);
    } else if (name == QLatin1String("rect")) {
        ProcessRect(element, matrix, target, colour);
    } else if (name == QLatin1String("circle")) {
        ProcessCircle(element, matrix, target, colour);
    } else if (name == QLatin1String("ellipse")) {
        ProcessEllipse(element, matrix, target, colour);
    } else if (name == QLatin1String("line")) {
        ProcessLine(element, matrix, target, colour);
    } else if (name == QLatin1String("polygon")) {
        ProcessPolygon(element, matrix, target, colour, true);
    } else if (name == QLatin1String("polyline")) {
        ProcessPolygon(element, matrix, target, colour, false);
    } else if (name == QLatin1String("clipPath")) {
        ProcessClipPath(element, matrix, nullptr, colour);
    } else if (name == QLatin1String("text")) {
        if (!definitionOnly)
            ProcessText(element, matrix, target, colour);
    } else if (name == QLatin1String("use")) {
        if (definitionOnly)
            buildIntoDefinition(&SVGTranslator::ProcessUse);
        else
            ProcessUse(element, matrix, target, colour);
    } else if (name == QLatin1String("image")) {
        ProcessImage(element, matrix, target, colour);
    } else if (name == QLatin1String("style")) {
        ProcessStyleSection(element);
    }
    PopFontSize();
    --m_elementDepth;
}

void SVGTranslator::ProcessGroupContents(const QDomElement &element, const Matrix2 &matrix,
                                         GroupShape *target, QColor colour)
{
    const QString id = element.attribute(QStringLiteral("id"));
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (element.firstChildElement().isNull())
        return;
    auto *group = new GroupShape;
    ProcessNode(element, world, group, colour);
    if (svgGroupIsEmpty(group)) {
        delete group;
        return;
    }
    Shape *result = svgCollapseGroup(group);
    if (!target) {
        // Only while definitions are built: recorded under its id, or
        // discarded without one.
        ParseDefAttributes(element, result, matrix);
        return;
    }
    target->AddShape(result, false);
    if (!id.isEmpty())
        ProcessNamedID(element, result, matrix);
}

void SVGTranslator::ProcessNestedSvg(const QDomElement &element, const Matrix2 &matrix,
                                     GroupShape *target)
{
    const Matrix2 savedMatrix = documentMatrix;
    const QSizeF savedViewport = viewportSize;
    Matrix2 local;
    if (GetDocumentProperties(element, local, false)) {
        documentMatrix = local * matrix;
        ProcessDefsNode(element, QColor());
        if (target)
            ProcessNode(element, documentMatrix, target, QColor());
    }
    documentMatrix = savedMatrix;
    viewportSize = savedViewport;
}

void SVGTranslator::ProcessSymbol(const QDomElement &element, GroupShape *target,
                                  const QColor &colour)
{
    Q_UNUSED(target);
    const Matrix2 savedMatrix = documentMatrix;
    const QSizeF savedViewport = viewportSize;
    documentMatrix = Matrix2::ident;
    if (!GetDocumentProperties(element, documentMatrix, false)) {
        documentMatrix = savedMatrix;
        viewportSize = savedViewport;
        return;
    }
    if (element.hasAttribute(QStringLiteral("width"))
        || element.hasAttribute(QStringLiteral("height"))
        || element.hasAttribute(QStringLiteral("viewBox"))) {
        const float f = mmPerUserUnit;
        documentMatrix
            = Matrix2(documentMatrix.m11 * f, documentMatrix.m12 * f, documentMatrix.m21 * f,
                      documentMatrix.m22 * f, documentMatrix.dx * f, documentMatrix.dy * f);
    }
    auto *group = new GroupShape;
    ProcessDefsNode(element, colour);
    ProcessNode(element, documentMatrix, group, colour);
    if (svgGroupIsEmpty(group)) {
        delete group;
    } else {
        ParseDefAttributes(element, group, Matrix2::ident);
        const QString id = element.attribute(QStringLiteral("id"));
        auto found = definitions.find(id);
        if (!id.isEmpty() && found != definitions.end() && found->shape == group) {
            found->isSymbol = true;
            if (!element.attribute(QStringLiteral("viewBox")).isEmpty())
                found->symbolSize = Point2(float(viewportSize.width()) * documentMatrix.m11,
                                           float(viewportSize.height()) * documentMatrix.m22);
        }
    }
    documentMatrix = savedMatrix;
    viewportSize = savedViewport;
}

void SVGTranslator::ParseDefAttributes(const QDomElement &element, Shape *shape,
                                       const Matrix2 &matrix)
{
    const QString id = element.attribute(QStringLiteral("id"));
    if (!id.isEmpty() && !definitions.contains(id)) {
        SVGDefinition definition;
        definition.matrix = matrix;
        definition.shape = shape;
        bool isNone = false;
        QColor colour;
        GetStrokeOrFill(element, colour, isNone);
        definition.hasColour = !isNone;
        definition.colour = isNone ? QColor() : colour;
        definition.ownsShape = true;
        definitions.insert(id, definition);
        return;
    }
    for (Shape *leaf : ShapeIterator::GetUngroupedShapes(shape))
        colorManager.RemoveShape(leaf);
    ForgetNamedShapes(shape);
    delete shape;
}

void SVGTranslator::ProcessNamedID(const QDomElement &element, Shape *shape, const Matrix2 &matrix)
{
    const QString id = element.attribute(QStringLiteral("id"));
    if (id.isEmpty() || definitions.contains(id))
        return;
    SVGDefinition definition;
    definition.matrix = matrix;
    definition.shape = shape;
    definitions.insert(id, definition);
    m_namedShapes.insert(shape, id);
}

void SVGTranslator::ForgetNamedShapes(Shape *shape)
{
    // A discarded tree may hold shapes recorded as named definitions of the
    // drawing; their entries would point at freed shapes.
    if (m_namedShapes.isEmpty())
        return;
    QList<Shape *> pending { shape };
    while (!pending.isEmpty()) {
        Shape *current = pending.takeLast();
        const auto named = m_namedShapes.constFind(current);
        if (named != m_namedShapes.constEnd()) {
            const auto definition = definitions.constFind(*named);
            if (definition != definitions.constEnd() && definition->shape == current
                && !definition->ownsShape)
                definitions.erase(definition);
            m_namedShapes.erase(named);
        }
        if (current->GetType() == ShapeType::Group)
            for (Shape *child = static_cast<GroupShape *>(current)->FirstChild(); child;
                 child = GroupShape::NextSibling(child))
                pending.append(child);
    }
}

bool SVGTranslator::SpendUseBudget(int shapes)
{
    m_useShapesCopied += shapes;
    if (m_useShapesCopied > UseShapeBudget)
        m_budgetExceeded = true;
    return !m_budgetExceeded;
}

void SVGTranslator::ProcessPath(const QDomElement &element, const Matrix2 &matrix,
                                GroupShape *target, QColor colour)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone || !target)
        return;
    const QString data = element.attribute(QStringLiteral("d"));
    if (data.isEmpty())
        return;
    std::vector<std::unique_ptr<PathShape>> subpaths = SvgPathParser::ReadSubpaths(data, world);
    for (std::unique_ptr<PathShape> &path : subpaths) {
        if (path->prims.isEmpty())
            continue;
        if (!inDefs)
            colorManager.AddShape(colour, path.get());
        target->AddShape(path.release(), false);
    }
}
