#include "UndoTransformRecords.h"

#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

#include <QSet>

namespace UndoTransformRules {

bool Skips(const Shape *shape)
{
    if (!shape || shape->HasFlag(ShapeFlag::locked))
        return true;
    return shape->GetType() == ShapeType::Text && shape->HasFlag(ShapeFlag::usesOther);
}

bool UserTabsInUse(const Shape *shape)
{
    return shape->HasFlag(shape->HasFlag(ShapeFlag::tabsPreview) ? ShapeFlag::previewCustomTabs
                                                                 : ShapeFlag::customTabs);
}

} // namespace UndoTransformRules

namespace {

void SendToolAndEdited()
{
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// m post-multiplied by a translation by -centre, step, and a translation by centre.
Matrix2 AboutCentre(Matrix2 m, const Point2 &centre, const Matrix2 &step)
{
    m.Translate(Point2(-centre.x, -centre.y));
    m = m * step;
    m.Translate(centre);
    return m;
}

} // namespace

UndoMoveShapes::UndoMoveShapes(const QList<Shape *> &shapes, const Point2 &offset)
    : m_shapes(shapes)
    , m_offset(offset)
    , m_stampMs(Core_Clock::MonotonicMs())
{
    Redo();
}

UndoMoveShapes::UndoMoveShapes(Shape *shape, const Point2 &offset)
    : UndoMoveShapes(QList<Shape *> { shape }, offset)
{
}

void UndoMoveShapes::DoMove(const Point2 &d)
{
    for (Shape *shape : std::as_const(m_shapes)) {
        if (!UndoTransformRules::Skips(shape))
            shape->Translate(d);
    }
    SendToolAndEdited();
}

void UndoMoveShapes::Undo() { DoMove(Point2(-m_offset.x, -m_offset.y)); }

void UndoMoveShapes::Redo() { DoMove(m_offset); }

bool UndoMoveShapes::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_MoveShapes)
        return false;
    auto *other = static_cast<UndoMoveShapes *>(previous);
    // A monotonic clock: a clock change or midnight never joins far-apart moves.
    const qint64 elapsed = m_stampMs - other->m_stampMs;
    if (elapsed < 0 || elapsed > MergeWindowMs)
        return false;
    if (other->m_shapes.size() != m_shapes.size())
        return false;
    const QSet<Shape *> theirs(other->m_shapes.begin(), other->m_shapes.end());
    for (Shape *shape : std::as_const(m_shapes)) {
        if (!theirs.contains(shape))
            return false;
    }
    m_offset = Point2(m_offset.x + other->m_offset.x, m_offset.y + other->m_offset.y);
    return true;
}

UndoMirrorShapes::UndoMirrorShapes(const QList<Shape *> &shapes, const Matrix2 &mirror)
{
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        Shape *copy = shape->Copy(nullptr);
        if (!copy)
            continue;
        copy->SetXForm(copy->XForm * mirror);
        m_copies.append(copy);
    }
    Redo();
}

UndoMirrorShapes::~UndoMirrorShapes()
{
    if (m_ownsCopies)
        qDeleteAll(m_copies);
}

void UndoMirrorShapes::Redo()
{
    UndoShapeLinks::RestoreLinks(m_outLinks);
    m_outLinks.clear();
    if (Project *project = Globs::Proj()) {
        for (Shape *copy : std::as_const(m_copies))
            project->AddShape(copy, true);
    }
    m_ownsCopies = false;
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoMirrorShapes::Undo()
{
    if (Project *project = Globs::Proj()) {
        for (Shape *copy : std::as_const(m_copies))
            project->RemoveShape(copy, true);
    }
    UndoShapeLinks::DropFromSelection(m_copies);
    m_outLinks = UndoShapeLinks::TakeLinks(m_copies);
    m_ownsCopies = true;
    SendLaserEvent(LE_SHAPES_EDITED);
}

UndoRotateShapes::UndoRotateShapes(const QList<Shape *> &shapes, float angle, const Point2 &centre)
    : m_centre(centre)
    , m_angle(angle)
    , m_shapes(shapes)
{
    Redo();
}

void UndoRotateShapes::Redo()
{
    Matrix2 rotation;
    rotation.Rotate(m_angle);
    m_saved.clear();
    for (Shape *shape : std::as_const(m_shapes)) {
        if (UndoTransformRules::Skips(shape))
            continue;
        m_saved.append(shape->XForm);
        shape->SetXForm(AboutCentre(shape->XForm, m_centre, rotation));
    }
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

void UndoRotateShapes::Undo()
{
    qsizetype k = 0;
    for (Shape *shape : std::as_const(m_shapes)) {
        if (UndoTransformRules::Skips(shape) || k >= m_saved.size())
            continue;
        shape->SetXForm(m_saved.at(k++));
    }
    m_saved.clear();
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

UndoShearShapes::UndoShearShapes(const QList<Shape *> &shapes, const Point2 &shear,
                                 const Point2 &centre)
    : m_shear(shear)
    , m_centre(centre)
    , m_shapes(shapes)
{
    Redo();
}

UndoShearShapes::UndoShearShapes(Shape *shape, const Point2 &shear)
    : m_shear(shear)
    , m_centre(shape->GetBounds()->GetCenter())
    , m_shapes({ shape })
{
    Redo();
}

void UndoShearShapes::Redo()
{
    Matrix2 shear;
    shear.Shear(m_shear);
    m_saved.clear();
    m_savedTabs.clear();
    for (Shape *shape : std::as_const(m_shapes)) {
        if (UndoTransformRules::Skips(shape))
            continue;
        m_saved.append(shape->XForm);
        shape->SetXForm(AboutCentre(shape->XForm, m_centre, shear));
        m_savedTabs.append(shape->Tabs(false, false));
    }
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

void UndoShearShapes::Undo()
{
    qsizetype k = 0;
    for (Shape *shape : std::as_const(m_shapes)) {
        if (UndoTransformRules::Skips(shape) || k >= m_saved.size())
            continue;
        if (UndoTransformRules::UserTabsInUse(shape) && !shape->Tabs(false, false).isEmpty())
            shape->SetTabs(m_savedTabs.at(k), true);
        shape->SetXForm(m_saved.at(k));
        ++k;
    }
    m_saved.clear();
    m_savedTabs.clear();
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

UndoSetShapePositions::UndoSetShapePositions(const QList<Shape *> &shapes,
                                             const QList<Point2> &offsets)
    : m_shapes(shapes)
    , m_offsets(offsets)
{
    // One offset per shape; extra entries of either list are dropped.
    const qsizetype n = std::min(m_shapes.size(), m_offsets.size());
    m_shapes.resize(n);
    m_offsets.resize(n);
    Redo();
}

void UndoSetShapePositions::Redo()
{
    for (qsizetype i = 0; i < m_shapes.size(); ++i)
        m_shapes.at(i)->Translate(m_offsets.at(i));
    SendToolAndEdited();
}

void UndoSetShapePositions::Undo()
{
    for (qsizetype i = 0; i < m_offsets.size(); ++i)
        m_shapes.at(i)->Translate(Point2(-m_offsets.at(i).x, -m_offsets.at(i).y));
    SendToolAndEdited();
}

UndoSetShapeTransforms::UndoSetShapeTransforms(const QList<Shape *> &shapes,
                                               const QList<Matrix2> &transforms,
                                               const QString &name)
    : m_shapes(shapes)
    , m_new(transforms)
    , m_name(name)
{
    const qsizetype n = std::min(m_shapes.size(), m_new.size());
    m_shapes.resize(n);
    m_new.resize(n);
    for (Shape *shape : std::as_const(m_shapes))
        m_old.append(shape->XForm);
    Redo();
}

QString UndoSetShapeTransforms::GetName() const
{
    return m_name.isEmpty() ? QStringLiteral("Set shape positions") : m_name;
}

void UndoSetShapeTransforms::Apply(const QList<Matrix2> &list)
{
    QList<Shape *> roots;
    for (qsizetype i = 0; i < m_shapes.size(); ++i) {
        Shape *shape = m_shapes.at(i);
        shape->SetXForm(list.at(i));
        Shape *root = shape->RootParent();
        if (!root)
            root = shape;
        if (!roots.contains(root))
            roots.append(root);
    }
    for (Shape *root : std::as_const(roots))
        UndoShapeLinks::ShapeRefresh(root);
    SendToolAndEdited();
}

void UndoSetShapeTransforms::Redo() { Apply(m_new); }

void UndoSetShapeTransforms::Undo() { Apply(m_old); }
