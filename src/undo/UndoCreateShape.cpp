#include "UndoCreateShape.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/DualStarShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/StarShape.h"
#include "shapes/TextShape.h"
#include "undo/UndoShapeLinks.h"

void (*UndoCreateText::s_addRecentFont)(const CZFont &font) = nullptr;

UndoCreateShape::UndoCreateShape(Shape *shape)
    : m_shape(shape)
{
}

UndoCreateShape::~UndoCreateShape()
{
    if (m_held)
        delete m_shape;
}

void UndoCreateShape::Redo()
{
    UndoShapeLinks::RestoreLinks(m_outLinks);
    m_outLinks.clear();
    if (Project *project = Globs::Proj())
        project->AddShape(m_shape, true);
    m_held = false;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoCreateShape::Undo()
{
    if (Project *project = Globs::Proj())
        project->RemoveShape(m_shape, true);
    UndoShapeLinks::DropFromSelection({ m_shape });
    m_held = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

Point2 UndoCreateMirrorScale()
{
    return Point2(Globs::MirrorX() ? -1.0f : 1.0f, Globs::MirrorY() ? 1.0f : -1.0f);
}

namespace {

template<typename Kind>
Kind *NewCreated(const Point2 &centre, const Point2 &size, Layer *layer, bool mirrored)
{
    auto *shape = new Kind;
    shape->SetLayer(layer);
    Matrix2 m;
    if (mirrored)
        m.Scale(UndoCreateMirrorScale());
    m.SetTranslation(centre);
    shape->SetXForm(m);
    shape->Rx = size.x * 0.5f;
    shape->Ry = size.y * 0.5f;
    return shape;
}

RectShape *NewCreatedRect(const Point2 &centre, const Point2 &size, Layer *layer, float radius)
{
    auto *rect = new RectShape;
    rect->SetLayer(layer);
    Matrix2 m;
    m.SetTranslation(centre);
    rect->SetXForm(m);
    rect->W = size.x * 0.5f;
    rect->H = size.y * 0.5f;
    rect->Cr = radius;
    return rect;
}

} // namespace

UndoCreateEllipse::UndoCreateEllipse(const Point2 &centre, const Point2 &size, Layer *layer)
    : UndoCreateShape(NewCreated<EllipseShape>(centre, size, layer, false))
{
    Redo();
}

UndoCreateRect::UndoCreateRect(const Point2 &centre, const Point2 &size, Layer *layer,
                               float cornerRadius)
    : UndoCreateShape(NewCreatedRect(centre, size, layer, cornerRadius))
{
    Redo();
}

UndoCreatePolygon::UndoCreatePolygon(const Point2 &centre, const Point2 &size, Layer *layer,
                                     int sides)
    : UndoCreateShape([&] {
        auto *polygon = NewCreated<PolygonShape>(centre, size, layer, true);
        polygon->N = sides;
        return polygon;
    }())
{
    Redo();
}

UndoCreateStar::UndoCreateStar(const Point2 &centre, const Point2 &size, Layer *layer, int points,
                               float ratio, float bulge)
    : UndoCreateShape([&] {
        auto *star = NewCreated<StarShape>(centre, size, layer, true);
        star->N = points;
        star->Ra = ratio;
        star->Bu = bulge;
        return star;
    }())
{
    Redo();
}

UndoCreateDualStar::UndoCreateDualStar(const Point2 &centre, const Point2 &size, Layer *layer,
                                       int points, float ratio, float secondRatio, float bulge)
    : UndoCreateShape([&] {
        auto *star = NewCreated<DualStarShape>(centre, size, layer, true);
        star->N = points;
        star->Ra = ratio;
        star->Ra2 = secondRatio;
        star->Bu = bulge;
        return star;
    }())
{
    Redo();
}

UndoCreateText::UndoCreateText(const Point2 &position, const CZFont &font, const Options &options,
                               const QString &text)
    : UndoCreateShape([&] {
        auto *shape = new TextShape;
        shape->SetLayer(options.layer);
        shape->font = font;
        shape->height = options.H;
        shape->letterSpacing = options.LS;
        shape->lineSpacing = options.LnS;
        shape->alignH = options.Ah;
        shape->alignV = options.Av;
        shape->bold = options.Bold;
        shape->italic = options.Italic;
        shape->weld = options.Weld;
        shape->bendDistort = options.BendDistort;
        shape->forceCase = options.ForceCase;
        shape->evalType = options.Eval;
        shape->variableOffset = options.VariableOffset;
        shape->SetString(text);
        shape->Translate(position);
        return shape;
    }())
{
    Redo();
    if (s_addRecentFont)
        s_addRecentFont(font);
}

TextShape *UndoCreateText::Text() const { return static_cast<TextShape *>(GetShape()); }
