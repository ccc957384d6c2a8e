#pragma once

#include "core/NODESEL.h"

#include "core/Matrix2.h"
#include "core/Rect2.h"

#include <QHash>
#include <QList>

class Shape;

// An ordered set of shapes plus the picked path nodes. The main window owns
// two: the main selection, which marks its members with their `selected`
// flag, and the copy buffer, which owns the shapes it holds and deletes them
// when they leave it. GUI thread only.
class Selection {
public:
    enum SelType : int {
        Main = 0, // what the user selected in the design view
        CopyBuffer = 1, // owns its shapes
    };
    static constexpr int MaxTypes = 8;
    // Set while a selection of that type exists.
    static bool IsUsed[MaxTypes];

    explicit Selection(SelType selectionType);
    ~Selection();

    Selection(const Selection &) = delete;
    Selection &operator=(const Selection &) = delete;

    // Copy buffer: deletes its shapes; others clear their selected flags.
    // Empties the shapes and nodes.
    void Clear();
    // False for null or a member; the main selection marks the shape.
    bool Add(Shape *shape);
    // Inserts without a duplicate check and marks the shape, whatever the
    // type; false when index is outside 0 to count.
    bool Insert(int index, Shape *shape);
    // Drops the shape with its nodes; the copy buffer deletes it, the others
    // clear its flag. False when it is not a member.
    bool Remove(Shape *shape);
    // Drops the entry with its nodes and clears the shape's flag; never deletes.
    bool RemoveAt(int index);
    // Puts shape in old's place (when old is a member), moving the flag.
    void Exchange(Shape *old, Shape *shape);
    bool Contains(const Shape *shape) const;
    void RemoveNodesFor(const Shape *shape);
    // The new members replace the old ones; node picks of shapes that stay
    // are kept in their order.
    void Replace(const QList<Shape *> &list);

    // The union of the members' world bounds; the zero rectangle at the
    // origin for none.
    Rect2 GetBounds() const;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled) const;
    // Every member, each followed by the virtual array it feeds when that
    // array is not listed yet.
    QList<Shape *> SelectionWithArrays() const;

    const QList<Shape *> &Shapes() const { return m_shapes; }
    int Count() const { return int(m_shapes.size()); }
    bool IsEmpty() const { return m_shapes.isEmpty(); }
    SelType Type() const { return m_type; }

    QList<NODESEL> nodes;
    // Node alignment takes the last node of `nodes` rather than the first.
    bool lastNodeIsAnchor = false;

private:
    void AppendShape(Shape *shape);
    void RemoveEntry(qsizetype index);
    void MarkSelected(Shape *shape, bool selected) const;

    QList<Shape *> m_shapes;
    // Entries per shape, so membership tests do not scan the list.
    QHash<const Shape *, int> m_entryCount;
    SelType m_type;
};
