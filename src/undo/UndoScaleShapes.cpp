#include "UndoScaleShapes.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "shapes/ArrayShape.h"
#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"
#include "undo/UndoShapeLinks.h"
#include "undo/UndoSystem.h"
#include "undo/UndoTransformRecords.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr float DegreesPerRadian = 57.29578f;

bool IsParametricKind(const Shape *shape)
{
    switch (shape->GetType()) {
    case ShapeType::Rect:
    case ShapeType::Ellipse:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar:
        return true;
    default:
        return false;
    }
}

ParametricShape *Parametric(Shape *shape)
{
    return IsParametricKind(shape) ? dynamic_cast<ParametricShape *>(shape) : nullptr;
}

TextShape *AsText(Shape *shape)
{
    return shape && shape->GetType() == ShapeType::Text ? static_cast<TextShape *>(shape) : nullptr;
}

bool ShownFromBackup(const TextShape *text) { return text->fontMissing && text->backupPath; }

bool IsMarker(float value)
{
    return value == UndoScaleShapes::KeepProportions || value == UndoScaleShapes::LeaveUnchanged;
}

bool IsQuarterTurned(const Matrix2 &m)
{
    float angle = 0.0f, shear = 0.0f;
    Point2 translation, scale;
    m.Decompose(angle, translation, scale, shear);
    return !(std::fabs(angle) < 0.1f || std::fabs(angle) > 3.14f);
}

// m with its translation scaled about centre and the columns of negative
// factors negated: a scale that leaves the shape's own axes to its size.
Matrix2 ScaledPlacement(Matrix2 m, const Point2 &centre, float sx, float sy)
{
    m.dx = (m.dx - centre.x) * sx + centre.x;
    m.dy = (m.dy - centre.y) * sy + centre.y;
    if (sx < 0.0f) {
        m.m11 = -m.m11;
        m.m21 = -m.m21;
    }
    if (sy < 0.0f) {
        m.m12 = -m.m12;
        m.m22 = -m.m22;
    }
    return m;
}

Matrix2 ScaledAbout(Matrix2 m, const Point2 &centre, float sx, float sy)
{
    m.Translate(Point2(-centre.x, -centre.y));
    m.Scale(sx, sy);
    m.Translate(centre);
    return m;
}

Point2 BoundsSize(Shape *shape)
{
    shape->SetFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
    const Rect2 *bounds = shape->GetBounds();
    return Point2(bounds->w, bounds->h);
}

} // namespace

UndoScaleShapes::UndoScaleShapes(const QList<Shape *> &shapes, const Point2 &scale,
                                 const Point2 &centre)
    : m_scale(scale)
    , m_centre(centre)
    , m_shapes(shapes)
{
    m_shapes.removeAll(nullptr);
    m_mirrorX = scale.x == -1.0f && std::fabs(scale.y) == 1.0f;
    m_mirrorY = std::fabs(scale.x) == 1.0f && scale.y == -1.0f;
    m_mirror = m_mirrorX || m_mirrorY;
    Redo();
}

UndoScaleShapes::UndoScaleShapes(Shape *shape, const Point2 &scale)
    : UndoScaleShapes(QList<Shape *> { shape }, scale, shape->GetBounds()->GetCenter())
{
}

void UndoScaleShapes::Append(Shape *shape, const Matrix2 &before, const Point2 &parameter,
                             bool baked)
{
    Entry entry { shape, before, parameter, {}, baked, Point2() };
    if (TextShape *text = AsText(shape))
        entry.bendPoint = text->bendHandle;
    m_entries.append(entry);
}

void UndoScaleShapes::Redo()
{
    m_entries.clear();
    const float sx = m_scale.x;
    const float sy = m_scale.y;
    if (IsMarker(sx) || IsMarker(sy)) {
        const bool horizontal = IsMarker(sy);
        ProcessPostZeroSize(sx == KeepProportions || sy == KeepProportions, horizontal,
                            horizontal ? sx : sy);
    } else {
        NormalPass();
    }
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

void UndoScaleShapes::NormalPass()
{
    const float sx = m_scale.x;
    const float sy = m_scale.y;
    const bool uniform = !m_mirror && std::fabs(sx - sy) < 1e-6f;
    m_arraySets.clear();
    for (Shape *shape : std::as_const(m_shapes)) {
        TextShape *text = AsText(shape);
        if (shape->HasFlag(ShapeFlag::locked)
            || (text && text->HasFlag(ShapeFlag::usesOther) && !uniform))
            continue;
        if (m_mirror && shape->array)
            m_arraySets[static_cast<ArrayShape *>(shape->array)].insert(shape);
        const Matrix2 before = shape->XForm;
        const Point2 size = BoundsSize(shape);
        ParametricShape *parametric = Parametric(shape);
        bool axisAligned = false;
        bool quarterTurned = false;
        if (parametric || text) {
            float angle = 0.0f, shear = 0.0f;
            Point2 translation, scale;
            before.Decompose(angle, translation, scale, shear);
            axisAligned = std::fabs(shear) < 1e-5f
                && std::fabs(std::fmod(angle * DegreesPerRadian, 90.0f)) < 1e-5f;
            quarterTurned = !(std::fabs(angle) < 0.1f || std::fabs(angle) > 3.14f);
        }
        const bool bakeParametric = parametric && (axisAligned || uniform);
        const bool bakeText = text && uniform && !ShownFromBackup(text);
        if (bakeParametric) {
            const Point2 p = parametric->GetParametersSize();
            const float a = quarterTurned ? sy : sx;
            const float b = quarterTurned ? sx : sy;
            Append(shape, before, p, true);
            parametric->SetParametersSize(Point2(std::fabs(a) * p.x, std::fabs(b) * p.y));
            UndoShapeLinks::PathRefresh(shape);
        } else if (bakeText) {
            const float f = quarterTurned ? sx : sy;
            Append(shape, before, Point2(f, text->height), true);
            text->height = std::fabs(f) * text->height;
            if (text->bend)
                text->bendHandle = Point2(text->bendHandle.x * f, text->bendHandle.y * f);
            UndoShapeLinks::PathRefresh(shape);
        }
        if (bakeParametric || bakeText) {
            shape->SetXForm(ScaledPlacement(before, m_centre, sx, sy));
        } else {
            Append(shape, before, size, false);
            shape->SetXForm(ScaledAbout(before, m_centre, sx, sy));
        }
        m_entries.last().tabs = shape->Tabs(false, false);
    }
    if (m_mirror)
        FlipArrays();
}

void UndoScaleShapes::FlipArrays()
{
    for (auto it = m_arraySets.cbegin(); it != m_arraySets.cend(); ++it) {
        ArrayShape *array = it.key();
        if (array->sources.size() != it.value().size())
            continue;
        if (m_mirrorX) {
            array->layout.colReverseDir = !array->layout.colReverseDir;
            array->layout.rowShift = -array->layout.rowShift;
        } else {
            array->layout.rowReverseDir = !array->layout.rowReverseDir;
            array->layout.colShift = -array->layout.colShift;
        }
        array->rebuildNeeded = true;
        array->MarkShapeDirty();
    }
}

void UndoScaleShapes::Undo()
{
    for (const Entry &entry : std::as_const(m_entries)) {
        Shape *shape = entry.shape;
        if (entry.baked) {
            if (ParametricShape *parametric = Parametric(shape)) {
                parametric->SetParametersSize(entry.parameter);
            } else if (TextShape *text = AsText(shape)) {
                text->height = entry.parameter.y;
                // The saved point, not a division by the factor: exact, and
                // safe for a factor of 0.
                text->bendHandle = entry.bendPoint;
            }
            UndoShapeLinks::PathRefresh(shape);
        }
        if (UndoTransformRules::UserTabsInUse(shape) && !shape->Tabs(false, false).isEmpty())
            shape->SetTabs(entry.tabs, true);
        shape->SetXForm(entry.transform);
    }
    if (m_mirror && !m_arraySets.isEmpty())
        FlipArrays();
    m_entries.clear();
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

const UndoScaleShapes::Entry *UndoScaleShapes::FindHistory(const Shape *shape,
                                                           bool keepProportions) const
{
    for (MinNode *node = Globs::Undo()->UndoList().head; node; node = node->next) {
        auto *record = dynamic_cast<UndoScaleShapes *>(static_cast<UndoNode *>(node));
        if (!record || record == this)
            continue;
        for (const Entry &entry : record->m_entries) {
            if (entry.shape != shape)
                continue;
            const Point2 &q = entry.parameter;
            const Matrix2 &x = entry.transform;
            bool usable;
            if (entry.baked) {
                const TextShape *text = AsText(const_cast<Shape *>(shape));
                if (text && !ShownFromBackup(text))
                    // A text's entry holds (factor, height); only the height
                    // gives a size back.
                    usable = keepProportions && q.y != 0.0f;
                else
                    usable = q.x != 0.0f && q.y != 0.0f;
            } else {
                // A zero saved extent gives no factor on that axis.
                usable = (x.m11 * x.m11 + x.m21 * x.m21) > 0.0f
                    && (x.m12 * x.m12 + x.m22 * x.m22) > 0.0f && q.x != 0.0f && q.y != 0.0f;
            }
            if (usable)
                return &entry;
            break;
        }
    }
    return nullptr;
}

void UndoScaleShapes::ProcessPostZeroSize(bool keepProportions, bool horizontal, float size)
{
    QList<int> dropped;
    for (int k = 0; k < m_shapes.size(); ++k) {
        Shape *shape = m_shapes.at(k);
        const Matrix2 current = shape->XForm;
        const Point2 wh = BoundsSize(shape);
        const float tx = horizontal ? size : wh.x;
        const float ty = horizontal ? wh.y : size;
        ParametricShape *parametric = Parametric(shape);
        TextShape *text = AsText(shape);
        const Entry *history = FindHistory(shape, keepProportions);
        auto factors = [&](const Point2 &b) {
            const float fx = b.x != 0.0f ? tx / b.x : 1.0f;
            const float fy = b.y != 0.0f ? ty / b.y : 1.0f;
            if (keepProportions)
                return horizontal ? Point2(fx, fx) : Point2(fy, fy);
            return Point2(fx, fy);
        };
        if (history && history->baked && parametric) {
            const Point2 saved = parametric->GetParametersSize();
            parametric->SetParametersSize(history->parameter);
            UndoShapeLinks::PathRefresh(shape);
            const Point2 c = factors(BoundsSize(shape));
            const Point2 p = history->parameter;
            if (IsQuarterTurned(history->transform))
                parametric->SetParametersSize(Point2(p.x * std::fabs(c.y), p.y * std::fabs(c.x)));
            else
                parametric->SetParametersSize(Point2(p.x * std::fabs(c.x), p.y * std::fabs(c.y)));
            UndoShapeLinks::PathRefresh(shape);
            Append(shape, current, saved, true);
            shape->SetXForm(ScaledPlacement(history->transform, m_centre, c.x, c.y));
        } else if (history && history->baked && text) {
            const float heightBefore = text->height;
            const Point2 bendBefore = text->bendHandle;
            text->height = history->parameter.y;
            UndoShapeLinks::ShapeRefresh(shape);
            UndoShapeLinks::PathRefresh(shape);
            const Point2 b = BoundsSize(shape);
            const float extent = horizontal ? b.x : b.y;
            const float f = extent != 0.0f ? size / extent : 1.0f;
            text->height = std::fabs(f) * text->height;
            if (text->bend)
                text->bendHandle = Point2(text->bendHandle.x * f, text->bendHandle.y * f);
            Append(shape, current, Point2(f, heightBefore), true);
            m_entries.last().bendPoint = bendBefore;
            shape->SetXForm(ScaledPlacement(history->transform, m_centre, f, f));
        } else if (history) {
            const Matrix2 &x = history->transform;
            const float g = size / (horizontal ? history->parameter.x : history->parameter.y);
            Matrix2 m = current;
            if (keepProportions) {
                m = ScaledAbout(x, m_centre, g, g);
            } else if (horizontal) {
                m.m11 = x.m11 * g;
                m.m21 = x.m21 * g;
                m.dx = (x.dx - m_centre.x) * g + m_centre.x;
            } else {
                m.m12 = x.m12 * g;
                m.m22 = x.m22 * g;
                m.dy = (x.dy - m_centre.y) * g + m_centre.y;
            }
            Append(shape, current, wh, false);
            shape->SetXForm(m);
        } else if (parametric
                   && (shape->GetType() == ShapeType::Rect
                       || shape->GetType() == ShapeType::Ellipse)) {
            Append(shape, current, parametric->GetParametersSize(), true);
            parametric->SetParametersSize(Point2(tx * 0.5f, ty * 0.5f));
            UndoShapeLinks::PathRefresh(shape);
            UndoShapeLinks::ShapeRefresh(shape);
        } else if (parametric) {
            Append(shape, current, parametric->GetParametersSize(), true);
            parametric->SetParametersSize(Point2(tx * 0.5f, ty * 0.5f));
            UndoShapeLinks::PathRefresh(shape);
            const Point2 c = factors(BoundsSize(shape));
            const Point2 p = parametric->GetParametersSize();
            parametric->SetParametersSize(Point2(p.x * std::fabs(c.x), p.y * std::fabs(c.y)));
            UndoShapeLinks::PathRefresh(shape);
            UndoShapeLinks::ShapeRefresh(shape);
        } else if (shape->GetType() == ShapeType::Path && tx != 0.0f && ty != 0.0f
                   && static_cast<PathShape *>(shape)->prims.size() == 1
                   && static_cast<PathShape *>(shape)->prims.at(0).T == PRIM_LINE
                   && static_cast<PathShape *>(shape)->verts.size() >= 2) {
            // A straight line of zero extent becomes the diagonal of the box.
            const float a = std::atan(ty / tx);
            Matrix2 m = current;
            m.Translate(Point2(-m_centre.x, -m_centre.y));
            if (horizontal) {
                m.Scale(tx / (wh.y * std::cos(a)), ty / (wh.y * std::sin(a)));
                m.Rotate(1.5707964f - a);
            } else {
                m.Scale(tx / (wh.x * std::cos(a)), ty / (wh.x * std::sin(a)));
                m.Rotate(-a);
            }
            m.Translate(m_centre);
            Append(shape, current, wh, false);
            shape->SetXForm(m);
            UndoShapeLinks::PathRefresh(shape);
            UndoShapeLinks::ShapeRefresh(shape);
        } else {
            const int detail = shape->GetType() == ShapeType::Path && tx != 0.0f && ty != 0.0f
                ? int(static_cast<PathShape *>(shape)->prims.size())
                : shape->GetType();
            qDebug() << "### shape " << k << " start from zero size ###" << detail;
            dropped.append(k);
            continue;
        }
        m_entries.last().tabs = shape->Tabs(false, false);
    }
    for (qsizetype i = dropped.size() - 1; i >= 0; --i)
        m_shapes.removeAt(dropped.at(i));
}
