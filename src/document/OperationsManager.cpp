#include "OperationsManager.h"

#include "shapes/ShapeRefCounts.h"

#include "core/Check.h"

#include "document/ShapeIterator.h"
#include "operations/CutSetting.h"
#include "shapes/Shape.h"
#include "core/Layer.h"

#include <QDebug>

#include <algorithm>
#include <limits>

OperationsManager::OperationsManager() = default;

OperationsManager::~OperationsManager() = default;

namespace {

// Shapes on a page hold a use count on their operation (the one
// GetCutForShape names). A link change can change which operation that is:
// the count moves with it when the change is done, so deleting the shape
// later lowers the right count.
class OperationCountMove {
public:
    OperationCountMove(const OperationsManager &manager, const QList<Shape *> &targets)
        : m_manager(manager)
    {
        for (Shape *target : targets) {
            if (ShapeRefCounts::IsCounted(target))
                m_before.append({ target, manager.GetCutForShape(target) });
        }
    }
    ~OperationCountMove()
    {
        for (const auto &[shape, before] : std::as_const(m_before))
            ShapeRefCounts::Move(before, m_manager.GetCutForShape(shape));
    }
    OperationCountMove(const OperationCountMove &) = delete;
    OperationCountMove &operator=(const OperationCountMove &) = delete;

private:
    const OperationsManager &m_manager;
    QList<std::pair<Shape *, CutSetting *>> m_before;
};

} // namespace

void OperationsManager::Reset()
{
    m_shapeLinks.clear();
    m_operationLinks.clear();
    const QList<CutSetting *> operations = m_operations;
    m_operations.clear();
    m_members.clear();
    m_positions.clear();
    qDeleteAll(operations);
}

void OperationsManager::AddOperation(CutSetting *op)
{
    if (!op || m_members.contains(op))
        return;
    m_operations.append(op);
    m_members.insert(op);
    m_positions.insert(op, int(m_operations.size()) - 1);
}

void OperationsManager::AddOperation(CutSetting *op, int index)
{
    if (!op || m_members.contains(op))
        return;
    CORE_CHECK(!(index < 0 || index > m_operations.size()),
               qWarning("OperationsManager::AddOperation: position %d outside 0..%d", index,
                        int(m_operations.size()));
               return);
    m_operations.insert(index, op);
    m_members.insert(op);
    RefreshPositions();
}

void OperationsManager::RemoveOperation(CutSetting *op)
{
    if (!op || !m_members.contains(op))
        return;
    Unlink(op, nullptr);
    m_operations.removeOne(op);
    m_members.remove(op);
    RefreshPositions();
}

void OperationsManager::MoveOperation(int from, int to)
{
    const int count = int(m_operations.size());
    CORE_CHECK(
        !(from < 0 || from >= count || to < 0 || to >= count),
        qWarning("OperationsManager::MoveOperation: %d -> %d outside 0..%d", from, to, count - 1);
        return);
    if (from != to) {
        m_operations.move(from, to);
        RefreshPositions();
    }
}

void OperationsManager::ReorderAt(const QList<int> &positions, const QList<CutSetting *> &ops)
{
    // The result must hold the same operations, each once; anything else
    // would lose an operation or list one twice.
    QList<CutSetting *> reordered = m_operations;
    bool valid = ops.size() >= positions.size();
    for (qsizetype i = 0; valid && i < positions.size(); ++i) {
        const int position = positions.at(i);
        valid = position >= 0 && position < reordered.size();
        if (valid)
            reordered[position] = ops.at(i);
    }
    if (valid) {
        QSet<const CutSetting *> seen;
        for (CutSetting *op : std::as_const(reordered)) {
            if (!m_members.contains(op) || seen.contains(op)) {
                valid = false;
                break;
            }
            seen.insert(op);
        }
    }
    CORE_CHECK(
        valid,
        qWarning("OperationsManager::ReorderAt: the order is not a permutation of the list ");
        return);
    m_operations = reordered;
    RefreshPositions();
}

bool OperationsManager::IsMember(const CutSetting *op) const { return m_members.contains(op); }

void OperationsManager::Link(const QList<Shape *> &shapes, const QList<CutSetting *> &ops)
{
    const QList<Shape *> targets = ShapeIterator::GetUngroupedShapes(shapes);
    const OperationCountMove counts(*this, targets);
    QList<CutSetting *> operations;
    operations.reserve(ops.size());
    for (CutSetting *op : ops) {
        if (op)
            operations.append(op);
    }
    if (!targets.isEmpty() && !operations.isEmpty()) {
        for (Shape *target : targets) {
            QSet<CutSetting *> &linked = m_shapeLinks[target];
            for (CutSetting *op : std::as_const(operations))
                linked.insert(op);
        }
    }
    for (CutSetting *op : std::as_const(operations)) {
        AddOperation(op);
        op->Uncache();
        if (targets.isEmpty())
            continue;
        QSet<Shape *> &linked = m_operationLinks[op];
        for (Shape *target : targets)
            linked.insert(target);
    }
}

void OperationsManager::Link(Shape *shape, CutSetting *op)
{
    Link(QList<Shape *> { shape }, QList<CutSetting *> { op });
}

void OperationsManager::Link(const QList<Shape *> &shapes, CutSetting *op)
{
    Link(shapes, QList<CutSetting *> { op });
}

void OperationsManager::Link(Shape *shape, const QList<CutSetting *> &ops)
{
    Link(QList<Shape *> { shape }, ops);
}

void OperationsManager::Unlink(CutSetting *op, Shape *shape)
{
    if (!op)
        return;
    // A group without members names no shapes: it unlinks nothing, rather
    // than everything as a null shape does.
    const bool allShapes = shape == nullptr;
    const QList<Shape *> targets = allShapes ? m_operationLinks.value(op).values()
                                             : ShapeIterator::GetUngroupedShapes(shape);
    const OperationCountMove counts(*this, targets);

    for (Shape *target : targets) {
        auto entry = m_shapeLinks.find(target);
        if (entry == m_shapeLinks.end())
            continue;
        entry->remove(op);
        if (entry->isEmpty())
            m_shapeLinks.erase(entry);
    }
    auto opEntry = m_operationLinks.find(op);
    if (opEntry != m_operationLinks.end()) {
        if (allShapes) {
            opEntry->clear();
        } else {
            for (Shape *target : targets)
                opEntry->remove(target);
        }
        if (opEntry->isEmpty())
            m_operationLinks.erase(opEntry);
    }
    op->Uncache();
}

void OperationsManager::Unlink(Shape *shape, CutSetting *op)
{
    const QList<Shape *> targets = ShapeIterator::GetUngroupedShapes(shape);
    if (targets.isEmpty())
        return;
    const OperationCountMove counts(*this, targets);

    // The operations whose sets can hold the targets (or the shape itself):
    // op alone, or every operation linked to one of them.
    QSet<CutSetting *> candidates;
    if (op) {
        candidates.insert(op);
    } else {
        candidates = m_shapeLinks.value(shape);
        for (Shape *target : targets)
            candidates.unite(m_shapeLinks.value(target));
    }

    QSet<CutSetting *> changed;
    for (CutSetting *candidate : std::as_const(candidates)) {
        auto entry = m_operationLinks.find(candidate);
        if (entry == m_operationLinks.end())
            continue;
        bool removed = entry->remove(shape);
        for (Shape *target : targets)
            removed = entry->remove(target) || removed;
        if (entry->isEmpty())
            m_operationLinks.erase(entry);
        if (removed)
            changed.insert(candidate);
    }

    for (Shape *target : targets) {
        auto entry = m_shapeLinks.find(target);
        if (entry == m_shapeLinks.end())
            continue;
        if (op)
            entry->remove(op);
        else
            entry->clear();
        if (entry->isEmpty())
            m_shapeLinks.erase(entry);
    }
    UncacheInListOrder(changed);
}

void OperationsManager::Unlink_Direct(Shape *shape)
{
    auto entry = m_shapeLinks.find(shape);
    if (entry == m_shapeLinks.end())
        return;
    const QSet<CutSetting *> linked = *entry;
    m_shapeLinks.erase(entry);

    QSet<CutSetting *> changed;
    for (CutSetting *op : linked) {
        auto opEntry = m_operationLinks.find(op);
        if (opEntry == m_operationLinks.end() || !opEntry->remove(shape))
            continue;
        if (opEntry->isEmpty())
            m_operationLinks.erase(opEntry);
        changed.insert(op);
    }
    UncacheInListOrder(changed);
}

void OperationsManager::RemoveShape(Shape *shape) { Unlink_Direct(shape); }

void OperationsManager::Exchange(Shape *from, Shape *to)
{
    if (from == to)
        return;
    auto entry = m_shapeLinks.find(from);
    if (entry == m_shapeLinks.end() || entry->isEmpty())
        return;
    const QSet<CutSetting *> moved = *entry;
    m_shapeLinks.erase(entry);

    // to's own links are replaced; drop their twins too, so no operation
    // keeps listing a shape that no longer lists it.
    const QSet<CutSetting *> former = m_shapeLinks.value(to);
    for (CutSetting *op : former) {
        if (moved.contains(op))
            continue;
        auto opEntry = m_operationLinks.find(op);
        if (opEntry == m_operationLinks.end())
            continue;
        opEntry->remove(to);
        if (opEntry->isEmpty())
            m_operationLinks.erase(opEntry);
    }

    m_shapeLinks.insert(to, moved);
    for (CutSetting *op : moved) {
        QSet<Shape *> &linked = m_operationLinks[op];
        linked.remove(from);
        linked.insert(to);
    }
}

void OperationsManager::UncacheAll()
{
    for (CutSetting *op : std::as_const(m_operations)) {
        if (op)
            op->Uncache();
    }
}

bool OperationsManager::TakesLayer(const CutSetting *op, const Shape *shape)
{
    const Layer *layer = shape->GetLayer();
    return layer && op->doAutoUseLayer && layer->index == int(op->autoUseLayer);
}

QList<CutSetting *> OperationsManager::ShapeOperationsInListOrder(const Shape *shape,
                                                                  bool byLayer) const
{
    QList<CutSetting *> found;
    if (!shape)
        return found;
    const auto entry = m_shapeLinks.constFind(shape);
    if (entry != m_shapeLinks.cend())
        found = entry->values();
    const qsizetype linkedCount = found.size();
    if (byLayer && shape->GetLayer()) {
        for (CutSetting *op : m_operations) {
            if (TakesLayer(op, shape) && !(linkedCount && entry->contains(op)))
                found.append(op);
        }
    }
    // List order, whatever the hash order of the sets; links to operations
    // outside the list (Link never makes them) go last.
    const auto position
        = [this](const CutSetting *op) { return m_positions.value(op, int(m_operations.size())); };
    std::stable_sort(found.begin(), found.end(),
                     [&position](const CutSetting *a, const CutSetting *b) {
                         return position(a) < position(b);
                     });
    return found;
}

QList<CutSetting *> OperationsManager::GetOperationsForShape(const Shape *shape, bool byLayer) const
{
    QList<CutSetting *> ordered = ShapeOperationsInListOrder(shape, byLayer);
    // Output-off operations in front, each group keeping list order.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const CutSetting *op) { return !op->doOutput; });
    return ordered;
}

CutSetting *OperationsManager::GetCutForShape(const Shape *shape) const
{
    if (!shape)
        return nullptr;
    const auto entry = m_shapeLinks.constFind(shape);
    const Layer *layer = shape->GetLayer();
    if (entry == m_shapeLinks.cend() && !layer)
        return nullptr;

    // The first output operation in list order, else the first one at all;
    // ranked by list position so only the shape's own links are looked up.
    CutSetting *best = nullptr;
    int bestRank = std::numeric_limits<int>::max();
    const int outside = int(m_operations.size());
    const auto consider = [&best, &bestRank, outside](CutSetting *op, int position) {
        const int rank = (op->doOutput ? 0 : 2 * (outside + 1)) + position;
        if (rank < bestRank) {
            bestRank = rank;
            best = op;
        }
    };
    if (entry != m_shapeLinks.cend()) {
        for (CutSetting *op : *entry)
            consider(op, m_positions.value(op, outside));
    }
    if (layer) {
        for (int i = 0; i < outside; ++i) {
            CutSetting *op = m_operations.at(i);
            if (TakesLayer(op, shape))
                consider(op, i);
        }
    }
    return best;
}

QList<Shape *> OperationsManager::GetShapesForOperation(const CutSetting *op) const
{
    return m_operationLinks.value(op).values();
}

bool OperationsManager::HasLinks(const Shape *shape) const { return m_shapeLinks.contains(shape); }

QMap<QByteArray, cncToolDef> OperationsManager::GetTools()
{
    QMap<QByteArray, cncToolDef> tools;
    for (CutSetting *op : std::as_const(m_operations)) {
        if (!op)
            continue;
        op->tool.CalculateHash();
        tools.insert(op->tool.hash, op->tool);
    }
    return tools;
}

void OperationsManager::RefreshPositions()
{
    m_positions.clear();
    m_positions.reserve(m_operations.size());
    for (int i = 0; i < int(m_operations.size()); ++i)
        m_positions.insert(m_operations.at(i), i);
}

void OperationsManager::UncacheInListOrder(const QSet<CutSetting *> &ops)
{
    if (ops.isEmpty())
        return;
    qsizetype done = 0;
    for (CutSetting *op : std::as_const(m_operations)) {
        if (ops.contains(op)) {
            op->Uncache();
            ++done;
        }
    }
    if (done == ops.size())
        return;
    for (CutSetting *op : ops) {
        if (!m_members.contains(op))
            op->Uncache();
    }
}
