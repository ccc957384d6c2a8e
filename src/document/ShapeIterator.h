#pragma once

#include "shapes/GroupShape.h"

#include <QList>

// Depth-first walk over a chain of sibling shapes, from a first shape to the
// end of its list, entering groups when asked. Iterative, so deeply nested
// groups cannot exhaust the stack. The walk never climbs above the list it
// started in.
//
//   ShapeIterator it(group->FirstChild());
//   for (bool more = *it != nullptr; more; more = it.Next(true)) ...
class ShapeIterator {
public:
    explicit ShapeIterator(Shape *first)
        : m_current(first)
    {
    }

    // The current shape; null once the walk has ended (or when it started at null).
    Shape *operator*() const { return m_current; }

    // Moves on: into the current group's members when descend is true and
    // the group has any, else to the next sibling, climbing out of finished
    // groups. False at the end.
    bool Next(bool descend)
    {
        if (!m_current)
            return false;
        if (descend && m_current->GetType() == ShapeType::Group) {
            Shape *first = static_cast<GroupShape *>(m_current)->FirstChild();
            if (first) {
                m_current = first;
                ++m_depth;
                return true;
            }
        }
        Shape *shape = m_current;
        for (;;) {
            if (shape->next) {
                m_current = static_cast<Shape *>(shape->next);
                return true;
            }
            if (m_depth == 0 || !shape->parent) {
                m_current = nullptr;
                return false;
            }
            shape = shape->parent;
            --m_depth;
        }
    }

    // Every non-group shape under shape: the shape itself when it is not a
    // group, else the members of the group depth first in child order.
    // Nothing for null.
    static QList<Shape *> GetUngroupedShapes(Shape *shape)
    {
        QList<Shape *> result;
        AppendUngroupedShapes(shape, result);
        return result;
    }
    static QList<Shape *> GetUngroupedShapes(const QList<Shape *> &shapes)
    {
        QList<Shape *> result;
        for (Shape *shape : shapes)
            AppendUngroupedShapes(shape, result);
        return result;
    }

private:
    static void AppendUngroupedShapes(Shape *shape, QList<Shape *> &out)
    {
        if (!shape)
            return;
        if (shape->GetType() != ShapeType::Group) {
            out.append(shape);
            return;
        }
        ShapeIterator it(static_cast<GroupShape *>(shape)->FirstChild());
        for (bool more = *it != nullptr; more; more = it.Next(true)) {
            if ((*it)->GetType() != ShapeType::Group)
                out.append(*it);
        }
    }

    Shape *m_current = nullptr;
    int m_depth = 0; // groups entered below the starting list
};
