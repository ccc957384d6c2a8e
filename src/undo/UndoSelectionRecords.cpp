#include "UndoSelectionRecords.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/MinList.h"
#include "document/Project.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

#include <algorithm>

UndoChangeSelection::UndoChangeSelection(const QList<Shape *> &shapes)
    : m_new(shapes)
    , m_old(Core_MainSelection::Shapes())
{
    Redo();
}

UndoChangeSelection::UndoChangeSelection(Shape *shape)
    : UndoChangeSelection(QList<Shape *> { shape })
{
}

QString UndoChangeSelection::GetName() const
{
    if (m_new.isEmpty())
        return QStringLiteral("Clear selection");
    return m_new.size() == 1 ? QStringLiteral("Select object") : QStringLiteral("Select objects");
}

void UndoChangeSelection::Undo() { Core_MainSelection::Replace(m_old); }

void UndoChangeSelection::Redo() { Core_MainSelection::Replace(m_new); }

UndoChangeShapeLocks::UndoChangeShapeLocks(const QList<Shape *> &shapes, bool lock)
    : m_lock(lock)
{
    for (Shape *shape : shapes) {
        if (shape && shape->HasFlag(ShapeFlag::locked) != lock) {
            m_shapes.append(shape);
            m_old.append(shape->HasFlag(ShapeFlag::locked));
        }
    }
    Redo();
}

UndoChangeShapeLocks::UndoChangeShapeLocks(Shape *shape, bool lock)
    : m_lock(lock)
{
    if (shape) {
        m_shapes.append(shape);
        m_old.append(shape->HasFlag(ShapeFlag::locked));
    }
    Redo();
}

QString UndoChangeShapeLocks::GetName() const
{
    return m_lock ? QStringLiteral("Lock Shapes") : QStringLiteral("Unlock Shapes");
}

void UndoChangeShapeLocks::Undo()
{
    for (qsizetype i = 0; i < m_shapes.size(); ++i)
        m_shapes.at(i)->SetFlagTo(ShapeFlag::locked, m_old.at(i));
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoChangeShapeLocks::Redo()
{
    for (Shape *shape : std::as_const(m_shapes))
        shape->SetFlagTo(ShapeFlag::locked, m_lock);
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

namespace {

// Position of a shape in its list, counted from the head.
int PositionInList(const Shape *shape)
{
    int position = 0;
    for (const MinNode *node = shape->prev; node; node = node->prev)
        ++position;
    return position;
}

} // namespace

UndoChangeDrawOrder::UndoChangeDrawOrder(const QList<Shape *> &shapes, bool forward, bool toEnd)
    : m_forward(forward)
    , m_toEnd(toEnd)
{
    Project *project = Globs::Proj();
    QList<QPair<QPair<int, int>, Shape *>> ordered;
    for (Shape *shape : shapes) {
        if (!shape || shape->parent || !project)
            continue;
        const int page = project->FindPageOf(shape);
        if (page < 0)
            continue;
        bool listed = false;
        for (const auto &entry : std::as_const(ordered))
            listed = listed || entry.second == shape;
        if (!listed)
            ordered.append(qMakePair(qMakePair(page, PositionInList(shape)), shape));
    }
    // Work in drawing order, so that the moved shapes keep their order
    // among themselves.
    std::sort(ordered.begin(), ordered.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : std::as_const(ordered))
        m_shapes.append(entry.second);
    Redo();
}

QString UndoChangeDrawOrder::GetName() const
{
    return m_forward ? QStringLiteral("Move selection forward")
                     : QStringLiteral("Move selection back");
}

void UndoChangeDrawOrder::Redo()
{
    Project *project = Globs::Proj();
    m_places.clear();
    if (!project)
        return;
    // Forward moves take the topmost shape first and back moves the lowest,
    // and a one-step move never jumps over another listed shape, so the
    // listed shapes keep their order among themselves. Moves to an end take
    // the shapes so that the last one taken ends outermost.
    QList<Shape *> order = m_shapes;
    if (m_forward != m_toEnd)
        std::reverse(order.begin(), order.end());
    for (Shape *shape : std::as_const(order)) {
        const int page = project->FindPageOf(shape);
        MinList *list = project->PageShapes(page);
        if (!list)
            continue;
        Shape *predecessor = UndoShapeLinks::Predecessor(shape);
        auto *successor = static_cast<Shape *>(shape->next);
        Shape *after = nullptr;
        bool atFront = false;
        if (m_toEnd) {
            if (m_forward ? !successor : !predecessor)
                continue;
            after = m_forward ? static_cast<Shape *>(list->tail) : nullptr;
            atFront = !m_forward;
        } else if (m_forward) {
            if (!successor || m_shapes.contains(successor))
                continue;
            after = successor;
        } else {
            if (!predecessor || m_shapes.contains(predecessor))
                continue;
            after = UndoShapeLinks::Predecessor(predecessor);
            atFront = after == nullptr;
        }
        m_places.append({ shape, predecessor, page });
        project->RemoveShapeFromPage(shape, false, page);
        project->AddShapeToPage(shape, false, page, atFront, after);
    }
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoChangeDrawOrder::Undo()
{
    Project *project = Globs::Proj();
    if (project) {
        for (qsizetype i = m_places.size() - 1; i >= 0; --i) {
            const Place &place = m_places.at(i);
            project->RemoveShapeFromPage(place.shape, false, place.page);
            project->AddShapeToPage(place.shape, false, place.page, place.predecessor == nullptr,
                                    place.predecessor);
        }
    }
    SendLaserEvent(LE_SHAPES_EDITED);
}
