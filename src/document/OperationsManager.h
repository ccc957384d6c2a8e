#pragma once

#include "operations/cncToolDef.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

class CutSetting;
class Shape;

// Owns the operations of the open document in their user-visible order and
// holds the many-to-many links between shapes and operations; shapes do not
// store their operations. Only non-group shapes carry links: linking a group
// links every non-group shape inside it. Links in one direction always have
// their twin in the other, and empty entries are dropped.
//
// Lookups run per shape (bounds, tabs and dirty marks ask for a shape's
// operation constantly), so they cost O(operations) and allocate nothing
// beyond the result; nothing walks every linked shape unless asked to.
// GUI thread only.
class OperationsManager {
public:
    OperationsManager();
    // Releases the containers; the operations are not deleted here (Reset does).
    ~OperationsManager();

    OperationsManager(const OperationsManager &) = delete;
    OperationsManager &operator=(const OperationsManager &) = delete;

    // Drops every link and deletes every operation of the list.
    void Reset();

    // Appends op unless it is already a member.
    void AddOperation(CutSetting *op);
    // Inserts op at index (0 to the list's length) unless it is a member.
    void AddOperation(CutSetting *op, int index);
    // Unlinks op and takes it out of the list; the caller keeps it.
    void RemoveOperation(CutSetting *op);
    // Moves the operation at from to position to; the ones between shift by one.
    void MoveOperation(int from, int to);
    // Puts ops[i] at list position positions[i] (an order an undo record saved).
    void ReorderAt(const QList<int> &positions, const QList<CutSetting *> &ops);

    const QList<CutSetting *> &GetOperations() const { return m_operations; }
    bool IsMember(const CutSetting *op) const;

    // Links every non-group shape under each of shapes with every op; new
    // operations are appended to the list. Every op is uncached.
    void Link(const QList<Shape *> &shapes, const QList<CutSetting *> &ops);
    void Link(Shape *shape, CutSetting *op);
    void Link(const QList<Shape *> &shapes, CutSetting *op);
    void Link(Shape *shape, const QList<CutSetting *> &ops);

    // Removes the links between op and the shapes under shape; all of op's
    // links when shape is null. op is uncached in every case.
    void Unlink(CutSetting *op, Shape *shape);
    // Removes the links between the shapes under shape and op; every
    // operation when op is null.
    void Unlink(Shape *shape, CutSetting *op);
    // Removes every link of shape itself (groups are not expanded).
    void Unlink_Direct(Shape *shape);
    // Called by the shape destructor, so a destroyed shape keeps no links.
    void RemoveShape(Shape *shape);
    // Moves all links of from to to (undo of a shape replacement); to's
    // former links are dropped.
    void Exchange(Shape *from, Shape *to);

    // Drops the cached toolpath of every operation, in list order.
    void UncacheAll();

    // The shape's operations (with byLayer, also those taking the shape's
    // layer automatically), in list order with the output-off ones first.
    QList<CutSetting *> GetOperationsForShape(const Shape *shape, bool byLayer) const;
    // The operation Shape::GetCut answers: among the shape's operations
    // (layer ones included) the first output one in list order, else the
    // first one; null for none.
    CutSetting *GetCutForShape(const Shape *shape) const;
    // The shapes linked to op, in no defined order.
    QList<Shape *> GetShapesForOperation(const CutSetting *op) const;
    bool HasLinks(const Shape *shape) const;

    // A copy of the tool of every operation keyed by its content hash
    // (recomputed first); identical tools give one entry.
    QMap<QByteArray, cncToolDef> GetTools();

private:
    static bool TakesLayer(const CutSetting *op, const Shape *shape);
    QList<CutSetting *> ShapeOperationsInListOrder(const Shape *shape, bool byLayer) const;
    void RefreshPositions();
    void UncacheInListOrder(const QSet<CutSetting *> &ops);

    QHash<const Shape *, QSet<CutSetting *>> m_shapeLinks;
    QHash<const CutSetting *, QSet<Shape *>> m_operationLinks;
    QList<CutSetting *> m_operations;
    QSet<const CutSetting *> m_members;
    // Each member's index in m_operations, so a shape's few operations are
    // ordered without walking the list.
    QHash<const CutSetting *, int> m_positions;
};
