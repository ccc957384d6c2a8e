#include "PathRTree.h"

#include "shapes/PathShape.h"

#include <QDebug>

#include <limits>

namespace {

float rtreeArea(const Rect2 &r) { return r.w * r.h; }

Rect2 rtreeUnion(Rect2 a, const Rect2 &b)
{
    a.Include(b);
    return a;
}

} // namespace

PathRTree::PathRTree(int maxEntriesPerNode)
    : maxEntries(maxEntriesPerNode)
    , root(std::make_shared<Node>())
{
}

PathRTree::PathRTree(const PathShape *path, int maxEntriesPerNode)
    : PathRTree(maxEntriesPerNode)
{
    if (!path)
        return;
    const qsizetype vertexCount = path->verts.size();
    int ordinal = 0;
    for (const PRIM &prim : path->prims) {
        if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
            continue;
        if (prim.p0 >= 0 && prim.p1 >= 0 && prim.p0 < vertexCount && prim.p1 < vertexCount) {
            const VERT &a = path->verts[prim.p0];
            const VERT &b = path->verts[prim.p1];
            if (prim.T == PRIM_LINE) {
                insert(a.Pos(), b.Pos(), ordinal);
            } else {
                insert(a.Pos(), a.Out(), ordinal);
                insert(a.Out(), b.In(), ordinal);
                insert(b.In(), b.Pos(), ordinal);
            }
        }
        ++ordinal;
    }
}

Rect2 PathRTree::computeNodeBox(const std::shared_ptr<Node> &node)
{
    Rect2 box;
    bool first = true;
    for (const Entry &entry : node->entries) {
        box = first ? entry.box : rtreeUnion(box, entry.box);
        first = false;
    }
    return box;
}

std::shared_ptr<PathRTree::Node> PathRTree::splitNode(const std::shared_ptr<Node> &node)
{
    auto sibling = std::make_shared<Node>();
    sibling->isLeaf = node->isLeaf;
    const qsizetype half = node->entries.size() / 2;
    sibling->entries = node->entries.mid(half);
    node->entries.resize(half);
    if (!node->isLeaf) {
        sibling->children = node->children.mid(half);
        node->children.resize(half);
    }
    return sibling;
}

void PathRTree::insert(const Point2 &a, const Point2 &b, int id)
{
    insert(root, Rect2(a, b), id);
    if (root->entries.size() > maxEntries) {
        std::shared_ptr<Node> sibling = splitNode(root);
        auto newRoot = std::make_shared<Node>();
        newRoot->isLeaf = false;
        newRoot->entries.append({ computeNodeBox(root), 0 });
        newRoot->children.append(root);
        newRoot->entries.append({ computeNodeBox(sibling), 0 });
        newRoot->children.append(sibling);
        root = newRoot;
    }
}

void PathRTree::insert(const std::shared_ptr<Node> &node, const Rect2 &box, int id)
{
    if (node->isLeaf) {
        node->entries.append({ box, id });
        return;
    }
    qsizetype best = 0;
    float bestGrowth = std::numeric_limits<float>::max();
    for (qsizetype i = 0; i < node->entries.size(); ++i) {
        const Rect2 &entryBox = node->entries[i].box;
        const float growth = rtreeArea(rtreeUnion(entryBox, box)) - rtreeArea(entryBox);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    const std::shared_ptr<Node> child = node->children[best];
    insert(child, box, id);
    node->entries[best].box.Include(box);
    if (child->entries.size() > maxEntries) {
        std::shared_ptr<Node> sibling = splitNode(child);
        node->children.append(sibling);
        node->entries.append({ computeNodeBox(sibling), 0 });
    }
}

void PathRTree::query(const Rect2 &box, QList<int> &ids) const
{
    if (root)
        queryRecursive(root, box, ids);
}

void PathRTree::queryRecursive(const std::shared_ptr<Node> &node, const Rect2 &box,
                               QList<int> &ids) const
{
    for (qsizetype i = 0; i < node->entries.size(); ++i) {
        if (!node->entries[i].box.Intersects(box))
            continue;
        if (node->isLeaf)
            ids.append(node->entries[i].id);
        else if (i < node->children.size())
            queryRecursive(node->children[i], box, ids);
    }
}

void PathRTree::checkRTree() const
{
    int zeroIds = 0;
    struct Visit {
        std::shared_ptr<Node> node;
        int level;
    };
    QList<Visit> stack { { root, 0 } };
    while (!stack.isEmpty()) {
        const Visit visit = stack.takeLast();
        const Node &node = *visit.node;
        if (node.isLeaf) {
            for (const Entry &entry : node.entries)
                zeroIds += entry.id == 0 ? 1 : 0;
            if (!node.children.isEmpty())
                qDebug() << "##### Error, Leaf has children number is:" << node.children.size();
            continue;
        }
        for (const Entry &entry : node.entries) {
            if (entry.id != 0)
                qDebug() << "##### Error, none leaf node has entry:" << entry.id;
        }
        for (const Entry &entry : node.entries)
            qDebug().nospace() << "box at level " << visit.level << " (" << entry.box.x << ", "
                               << entry.box.y << ") (" << entry.box.w << ", " << entry.box.h << ")";
        if (node.children.isEmpty())
            qDebug() << "##### Error, None leaf node has NO children ! #####";
        for (qsizetype i = node.children.size() - 1; i >= 0; --i)
            stack.append({ node.children[i], visit.level + 1 });
    }
    if (zeroIds > 1)
        qDebug() << "##### Error, leaf node has more than one primId = 0 #####";
}
