#include "VertList.h"

#include "shapes/PathShape.h"

bool VertList::BuildFrom(const PathShape *path)
{
    if (!path)
        return false;
    const auto &prims = path->prims;
    const auto &verts = path->verts;
    const qsizetype n = prims.size();
    if (n == 0)
        return true;
    const qsizetype vertexCount = verts.size();
    for (qsizetype i = 0; i < n; ++i) {
        const PRIM &prim = prims.at(i);
        if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
            return false;
        if (i + 1 < n && prim.p1 != prims.at(i + 1).p0)
            return false;
    }
    for (const PRIM &prim : prims)
        Append(verts.at(prim.p0), prim.T);
    const PRIM &last = prims.at(n - 1);
    closed = last.p1 == prims.at(0).p0;
    if (!closed)
        Append(verts.at(last.p1), PRIM_LINE);
    return true;
}

void VertList::Delete(int index, int count)
{
    if (count <= 0 || index < 0)
        return;
    MinNode *node = GetNode(unsigned(index));
    for (int removed = 0; node && removed < count; ++removed) {
        MinNode *following = node->next;
        delete RemNode(node);
        node = following;
    }
}

void VertList::Append(const VERT &vertex, PRIMTYPE type)
{
    AddNode(tail, new VertNode(vertex, type));
}

void VertList::Prepend(const VERT &vertex, PRIMTYPE type)
{
    AddNode(nullptr, new VertNode(vertex, type));
}

VertNode *VertList::InsertAfter(VertNode *node, const VERT &vertex, PRIMTYPE type)
{
    auto *inserted = new VertNode(vertex, type);
    AddNode(node, inserted);
    return inserted;
}

void VertList::AssignTo(PathShape *path) const
{
    if (!path)
        return;
    AssignTo(path->prims, path->verts);
}

void VertList::AssignTo(QSVector<PRIM> &prims, QSVector<VERT> &verts) const
{
    // Fresh lists, so a list registered in a project's share cache leaves it.
    prims = QSVector<PRIM>();
    verts = QSVector<VERT>();
    verts.reserve(count);
    prims.reserve(count);
    int k = 0;
    for (const VertNode *node = First(); node; node = Next(node), ++k) {
        verts.append(node->v);
        if (node->next)
            prims.append(PRIM(node->type, k, k + 1));
    }
    if (closed && tail)
        prims.append(PRIM(Last()->type, k - 1, 0));
}
