#include "Selection.h"

#include "shapes/Shape.h"

#include <QSet>

bool Selection::IsUsed[Selection::MaxTypes] = {};

Selection::Selection(SelType selectionType)
    : m_type(selectionType)
{
    if (m_type >= 0 && m_type < MaxTypes)
        IsUsed[m_type] = true;
}

Selection::~Selection()
{
    Clear();
    if (m_type >= 0 && m_type < MaxTypes)
        IsUsed[m_type] = false;
}

void Selection::MarkSelected(Shape *shape, bool selected) const
{
    if (shape)
        shape->SetFlagTo(ShapeFlag::selected, selected);
}

void Selection::AppendShape(Shape *shape)
{
    m_shapes.append(shape);
    ++m_entryCount[shape];
}

void Selection::RemoveEntry(qsizetype index)
{
    Shape *shape = m_shapes.takeAt(index);
    auto count = m_entryCount.find(shape);
    if (count != m_entryCount.end() && --*count <= 0)
        m_entryCount.erase(count);
}

void Selection::Clear()
{
    if (m_type == CopyBuffer) {
        // Insert allows an entry twice; each shape is deleted once.
        QSet<Shape *> deleted;
        for (Shape *shape : std::as_const(m_shapes)) {
            if (shape && !deleted.contains(shape)) {
                deleted.insert(shape);
                delete shape;
            }
        }
    } else {
        for (Shape *shape : std::as_const(m_shapes))
            MarkSelected(shape, false);
    }
    m_shapes.clear();
    m_entryCount.clear();
    nodes.clear();
    lastNodeIsAnchor = false;
}

bool Selection::Add(Shape *shape)
{
    if (!shape || Contains(shape))
        return false;
    AppendShape(shape);
    if (m_type == Main)
        MarkSelected(shape, true);
    return true;
}

bool Selection::Insert(int index, Shape *shape)
{
    if (index < 0 || index > m_shapes.size())
        return false;
    m_shapes.insert(index, shape);
    ++m_entryCount[shape];
    MarkSelected(shape, true);
    return true;
}

bool Selection::Remove(Shape *shape)
{
    if (!shape || !Contains(shape))
        return false;
    RemoveNodesFor(shape);
    // Every entry goes, so none is left pointing at a deleted shape.
    m_shapes.removeAll(shape);
    m_entryCount.remove(shape);
    if (m_type == CopyBuffer)
        delete shape;
    else
        MarkSelected(shape, false);
    return true;
}

bool Selection::RemoveAt(int index)
{
    if (index < 0 || index >= m_shapes.size())
        return false;
    Shape *shape = m_shapes.at(index);
    RemoveNodesFor(shape);
    MarkSelected(shape, false);
    RemoveEntry(index);
    return true;
}

void Selection::Exchange(Shape *old, Shape *shape)
{
    const qsizetype index = Contains(old) ? m_shapes.indexOf(old) : -1;
    if (index < 0)
        return;
    RemoveNodesFor(old);
    RemoveEntry(index);
    m_shapes.insert(index, shape);
    ++m_entryCount[shape];
    MarkSelected(old, false);
    MarkSelected(shape, true);
}

bool Selection::Contains(const Shape *shape) const { return m_entryCount.contains(shape); }

void Selection::RemoveNodesFor(const Shape *shape)
{
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (nodes.at(i).shape == shape) {
            nodes.removeAt(i);
            lastNodeIsAnchor = false;
        }
    }
}

void Selection::Replace(const QList<Shape *> &list)
{
    const QSet<const Shape *> incoming(list.cbegin(), list.cend());
    QList<NODESEL> kept;
    for (const NODESEL &node : std::as_const(nodes)) {
        if (incoming.contains(node.shape))
            kept.append(node);
    }
    const bool anchorKept = lastNodeIsAnchor && kept.size() == nodes.size();

    if (m_type == CopyBuffer) {
        // Shapes that stay must not be deleted with the old contents.
        QList<Shape *> leaving;
        for (Shape *shape : std::as_const(m_shapes)) {
            if (!incoming.contains(shape))
                leaving.append(shape);
        }
        m_shapes = leaving;
    }
    Clear();

    nodes = kept;
    lastNodeIsAnchor = anchorKept;
    for (Shape *shape : list) {
        if (!shape)
            continue;
        AppendShape(shape);
        if (m_type == Main)
            MarkSelected(shape, true);
    }
}

Rect2 Selection::GetBounds() const
{
    Rect2 result;
    bool started = false;
    for (Shape *shape : m_shapes) {
        if (!shape)
            continue;
        const Rect2 &b = *shape->GetBounds();
        if (started) {
            result.Include(b);
        } else {
            result = b;
            started = true;
        }
    }
    return result;
}

void Selection::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                             bool includeDisabled) const
{
    for (Shape *shape : m_shapes) {
        if (shape)
            shape->UpdateTransformedFrameBounds(matrix, rect, initialised, includeDisabled, false);
    }
}

QList<Shape *> Selection::SelectionWithArrays() const
{
    QList<Shape *> result;
    result.reserve(m_shapes.size());
    QSet<const Shape *> listed;
    for (Shape *shape : m_shapes) {
        result.append(shape);
        listed.insert(shape);
        if (shape && shape->array && !listed.contains(shape->array)) {
            result.append(shape->array);
            listed.insert(shape->array);
        }
    }
    return result;
}
