#include "SVGTranslator.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "document/ShapeIterator.h"
#include "io/TransUtils.h"
#include "settings/Preferences.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "ui/mainwindow/Core_CutPalette.h"

#include <QtDebug>

#include <optional>

namespace {

// The palette layer that holds crop shapes of imported images.
constexpr int SvgCropLayerIndex = 30;

QString svgReference(const QDomElement &element)
{
    QString reference = element.attribute(QStringLiteral("href"));
    if (reference.isEmpty())
        reference = element.attribute(QStringLiteral("xlink:href"));
    return reference;
}

QString svgLocalNameOf(const QDomElement &element)
{
    const QString name = element.tagName();
    const qsizetype colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

// A length attribute in user units: nullopt when empty or unparsable.
std::optional<float> svgUseLength(const SVGTranslator &translator, const QString &text,
                                  SVGTranslator::UU_Axis axis)
{
    float value = 0.0f;
    SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_None;
    if (text.isEmpty() || !SVGTranslator::ParseValue(text, value, unit))
        return std::nullopt;
    const float units = translator.UserUnits(value, unit, axis);
    if (!std::isfinite(units))
        return std::nullopt;
    return units;
}

} // namespace

void SVGTranslator::ProcessUse(const QDomElement &element, const Matrix2 &matrix,
                               GroupShape *target, QColor colour)
{
    const std::optional<float> width
        = svgUseLength(*this, element.attribute(QStringLiteral("width")).trimmed(), UU_Horizontal);
    if (width && !(*width > 0.0f))
        return;
    const std::optional<float> height
        = svgUseLength(*this, element.attribute(QStringLiteral("height")).trimmed(), UU_Vertical);
    if (height && !(*height > 0.0f))
        return;
    const float x
        = svgUseLength(*this, element.attribute(QStringLiteral("x")).trimmed(), UU_Horizontal)
              .value_or(0.0f);
    const float y
        = svgUseLength(*this, element.attribute(QStringLiteral("y")).trimmed(), UU_Vertical)
              .value_or(0.0f);
    Matrix2 world;
    if (!TransformStep(element, matrix, world) || !target)
        return;
    const QString reference = svgReference(element);
    if (reference.isEmpty())
        return;
    const QString id = reference.mid(1);
    if (!definitions.contains(id) && !ResolveReference(id, colour, element))
        return;
    const SVGDefinition definition = definitions.value(id);
    if (!definition.shape)
        return;
    const QList<Shape *> sources = ShapeIterator::GetUngroupedShapes(definition.shape);
    if (!SpendUseBudget(int(std::max<qsizetype>(1, sources.size()))))
        return;
    std::unique_ptr<Shape> copy(definition.shape->Copy(nullptr));
    if (!copy)
        return;
    if (definition.hasColour)
        colour = definition.colour;

    Matrix2 scale;
    if (width && height && definition.isSymbol) {
        float sw = definition.symbolSize.x;
        float sh = definition.symbolSize.y;
        if (!(sw > 0.0f) || !(sh > 0.0f)) {
            const Rect2 *bounds = copy->GetBounds();
            if (!(sw > 0.0f))
                sw = bounds->w;
            if (!(sh > 0.0f))
                sh = bounds->h;
        }
        if (sw > 0.0f && sh > 0.0f)
            scale = Matrix2(*width / sw, 0.0f, 0.0f, *height / sh, 0.0f, 0.0f);
    }
    // The definition's shapes carry the matrix they were built under; it is
    // undone before the use places them (the identity for everything built
    // in <defs>, symbols and on-demand definitions).
    const Matrix2 undoDefinition
        = definition.matrix.IsIdentity() ? Matrix2::ident : definition.matrix.Inverse();
    const Matrix2 instance = GetShapeWorldTransform(copy.get()) * undoDefinition * scale
        * Matrix2(Point2(x, y)) * world;
    copy->SetXForm(instance);

    if (copy->GetType() == ShapeType::Bitmap) {
        ProcessImage_Internal(element, matrix, target, colour,
                              static_cast<BitmapShape *>(copy.release()));
        return;
    }
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone && !definition.hasColour)
        return;
    const QList<Shape *> copies = ShapeIterator::GetUngroupedShapes(copy.get());
    for (qsizetype i = 0; i < copies.size() && i < sources.size(); ++i) {
        if (colorManager.IsRegistered(sources[i]))
            colorManager.AddShapeCopy(sources[i], copies[i]);
        else
            colorManager.AddShape(colour, copies[i]);
    }
    target->AddShape(copy.release(), true);
}

bool SVGTranslator::ResolveReference(const QString &id, const QColor &colour,
                                     const QDomElement &use)
{
    const QDomElement element = idIndex.value(id);
    if (element.isNull() || resolvingIds.contains(id))
        return false;
    for (QDomNode ancestor = use.parentNode(); !ancestor.isNull(); ancestor = ancestor.parentNode())
        if (ancestor.isElement() && ancestor.toElement().attribute(QStringLiteral("id")) == id)
            return false;
    static const QStringList referable
        = { QStringLiteral("rect"),   QStringLiteral("circle"),  QStringLiteral("ellipse"),
            QStringLiteral("line"),   QStringLiteral("polygon"), QStringLiteral("polyline"),
            QStringLiteral("path"),   QStringLiteral("g"),       QStringLiteral("svg"),
            QStringLiteral("symbol"), QStringLiteral("use"),     QStringLiteral("image") };
    const QString name = svgLocalNameOf(element);
    if (!referable.contains(name))
        return false;
    resolvingIds.insert(id);
    const bool savedInDefs = inDefs;
    inDefs = true;
    if (name == QLatin1String("use")) {
        auto *group = new GroupShape;
        ProcessNodeElement(element, Matrix2::ident, group, colour);
        if (group->FirstChild())
            ParseDefAttributes(element, group, Matrix2::ident);
        else
            delete group;
    } else {
        ProcessNodeElement(element, Matrix2::ident, nullptr, colour);
    }
    inDefs = savedInDefs;
    resolvingIds.remove(id);
    return definitions.contains(id);
}

void SVGTranslator::ProcessImage(const QDomElement &element, const Matrix2 &matrix,
                                 GroupShape *target, const QColor &colour)
{
    const QString reference = svgReference(element);
    if (!reference.startsWith(QLatin1String("data:")))
        return;
    const qsizetype comma = reference.indexOf(u',');
    if (comma < 0 || !QStringView(reference).left(comma).contains(QLatin1String(";base64")))
        return;
    QByteArray bytes = QStringView(reference).mid(comma).toLocal8Bit();
    TransUtils_Base64Decode(bytes);
    if (bytes.isEmpty())
        return;
    auto bitmap = std::make_unique<BitmapShape>();
    if (!bitmap->LoadFrom(bytes, true, false) || !bitmap->sourceImage
        || bitmap->sourceImage->isNull())
        return;
    ProcessImage_Internal(element, matrix, target, colour, bitmap.release());
}

void SVGTranslator::ProcessImage_Internal(const QDomElement &element, const Matrix2 &matrix,
                                          GroupShape *target, const QColor &colour,
                                          BitmapShape *bitmapShape)
{
    std::unique_ptr<BitmapShape> bitmap(bitmapShape);
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    const float width
        = svgUseLength(*this, element.attribute(QStringLiteral("width")), UU_Horizontal)
              .value_or(0.0f);
    const float height
        = svgUseLength(*this, element.attribute(QStringLiteral("height")), UU_Vertical)
              .value_or(0.0f);
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    const float x
        = svgUseLength(*this, element.attribute(QStringLiteral("x")), UU_Horizontal).value_or(0.0f);
    const float y
        = svgUseLength(*this, element.attribute(QStringLiteral("y")), UU_Vertical).value_or(0.0f);
    const float naturalW = bitmap->imageSize.x;
    const float naturalH = bitmap->imageSize.y;
    if (!(naturalW > 0.0f) || !(naturalH > 0.0f))
        return;

    const Preferences *prefs = Globs::Prefs();
    Matrix2 image;
    if (prefs && prefs->MirrorX)
        image.m11 = -image.m11;
    if (prefs && prefs->MirrorY)
        image.m22 = -image.m22;
    image.SetTranslation(Point2(naturalW * 0.5f, -naturalH * 0.5f));
    image *= Matrix2(width / naturalW, 0.0f, 0.0f, -height / naturalH, 0.0f, 0.0f);
    image *= Matrix2(Point2(x, y));

    colorManager.AddShape(colour, bitmap.get());
    bitmap->SetXForm(image * world);

    const QString clip = element.attribute(QStringLiteral("clip-path"));
    if (target && clip.startsWith(QLatin1String("url(#"))) {
        const QString clipId = clip.mid(5).chopped(1);
        const SVGDefinition clipDefinition = definitions.value(clipId);
        if (clipDefinition.shape) {
            Shape *crop = clipDefinition.shape->Copy(nullptr);
            crop->SetXForm(GetShapeWorldTransform(crop) * matrix);
            Layer *cropLayer = Core_CutPalette::GetLayer(SvgCropLayerIndex);
            for (Shape *leaf : ShapeIterator::GetUngroupedShapes(crop))
                leaf->SetLayer(cropLayer);
            target->AddShape(crop, true);
            bitmap->cropShape = crop;
            bitmap->SetFlags(ShapeFlag::usesOther);
            crop->usedBy = bitmap.get();
            crop->SetFlags(ShapeFlag::isUsed);
            if (ENG.project)
                ENG.project->SetAssociation(bitmap.get(), crop);
            crop->MarkTransformChanged();
            bitmap->MarkTransformChanged();
            bitmap->RegenDevMaps();
        }
    }
    if (target) {
        target->AddShape(bitmap.release(), false);
        return;
    }
    ParseDefAttributes(element, bitmap.release(), Matrix2::ident);
}
