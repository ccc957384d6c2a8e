// Topology of a path: subpaths, closedness, free ends, and the edits that
// rearrange primitives (bake, join, rotate, reverse, renumber, sort, split).

#include "PathShape.h"

#include "core/GeometryTolerances.h"
#include "core/Layer.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Where a join or split needs a primitive after a renumbering that may have
// rotated the list: its new index, found through the parallel list.
int topologyTrackedIndex(const QList<int> &order, int oldIndex)
{
    const int found = int(order.indexOf(oldIndex));
    return found < 0 ? oldIndex : found;
}

// A well-mixed hash of a vertex for renumbering. qHash(VERT) is a plain
// exclusive-or, which collides massively (the unused control points of
// line vertices cancel out), turning the lookup quadratic.
struct TopologyVertexHash {
    size_t operator()(const VERT &v) const
    {
        auto bits = [](float f) {
            f += 0.0f; // -0 equals 0, so it must hash alike
            uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            return uint64_t(u);
        };
        uint64_t h = uint64_t(v.sm) + 0x9E3779B97F4A7C15ull;
        for (const float f : { v.vx, v.vy, v.c0x, v.c0y, v.c1x, v.c1y }) {
            h ^= bits(f) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 33;
        }
        return size_t(h);
    }
};

QList<int> topologyIdentityOrder(int count)
{
    QList<int> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i)
        order.append(i);
    return order;
}

} // namespace

bool PathShape::ContinuesFromPrevious(int prim) const
{
    const int n = int(prims.size());
    const int previous = prim == 0 ? n - 1 : prim - 1;
    return prims[prim].p0 == prims[previous].p1;
}

bool PathShape::IsClosed()
{
    if (!HasFlag(ShapeFlag::closedDirty))
        return HasFlag(ShapeFlag::closed);

    const int n = int(prims.size());
    if (n == 0 || (n == 1 && prims[0].T == PRIM_LINE)) {
        ClearFlags(ShapeFlag::closed | ShapeFlag::closedDirty | ShapeFlag::sealed
                   | ShapeFlag::sealedDirty);
        return false;
    }
    if (n == 1) {
        const VERT &a = verts[prims[0].p0];
        const VERT &b = verts[prims[0].p1];
        const bool closedLoop = a.vx == b.vx && a.vy == b.vy;
        SetFlagTo(ShapeFlag::closed | ShapeFlag::sealed, closedLoop);
        ClearFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty);
        return closedLoop;
    }

    int start = prims[0].p0;
    bool closedAnswer = true;
    for (int i = 1; i < n; ++i) {
        if (prims[i].p0 == prims[i - 1].p1)
            continue;
        if (prims[i - 1].p1 != start) {
            closedAnswer = false;
            break;
        }
        start = prims[i].p0;
    }
    if (closedAnswer && prims[n - 1].p1 != start)
        closedAnswer = false;

    if (closedAnswer) {
        SetFlags(ShapeFlag::closed | ShapeFlag::sealed);
        ClearFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty);
    } else {
        // An open path may still be sealed by value: that cache stays.
        ClearFlags(ShapeFlag::closed | ShapeFlag::closedDirty);
    }
    return closedAnswer;
}

bool PathShape::IsSealed()
{
    if (!HasFlag(ShapeFlag::sealedDirty))
        return HasFlag(ShapeFlag::sealed);

    const int n = int(prims.size());
    if (n <= 1) {
        SetFlags(ShapeFlag::closedDirty);
        return IsClosed();
    }

    int start = prims[0].p0;
    for (int i = 1; i < n; ++i) {
        const VERT &previousEnd = verts[prims[i - 1].p1];
        if (verts[prims[i].p0] == previousEnd)
            continue;
        if (!(previousEnd == verts[start]))
            return false;
        start = prims[i].p0;
    }
    const VERT &last = verts[prims[n - 1].p1];
    const VERT &first = verts[start];
    SetFlagTo(ShapeFlag::sealed, last.vx == first.vx && last.vy == first.vy);
    ClearFlags(ShapeFlag::sealedDirty);
    return HasFlag(ShapeFlag::sealed);
}

bool PathShape::IsCompound() const
{
    const int n = int(prims.size());
    for (int i = 1; i < n; ++i) {
        if (prims[i].p0 != prims[i - 1].p1 && !(verts[prims[i].p0] == verts[prims[i - 1].p1]))
            return true;
    }
    return false;
}

bool PathShape::GetEndIndices(int &startPrim, int &endPrim) const
{
    const int n = int(prims.size());
    for (int i = 0; i < n; ++i) {
        const int previous = i == 0 ? n - 1 : i - 1;
        if (prims[previous].p1 != prims[i].p0) {
            startPrim = i;
            endPrim = previous;
            return true;
        }
    }
    return false;
}

bool PathShape::IsVertDisconnected(int vertex, int &prim) const
{
    prim = -1;
    const int n = int(prims.size());
    if (n <= 1) {
        prim = 0;
        return true;
    }
    int first = 0;
    for (int i = 1; i <= n; ++i) {
        if (i < n && prims[i].p0 == prims[i - 1].p1)
            continue;
        // Subpath [first, i - 1] ends here.
        const int last = i - 1;
        if (prims[last].p1 != prims[first].p0) {
            if (prims[last].p1 == vertex) {
                prim = last;
                return true;
            }
            if (prims[first].p0 == vertex) {
                prim = first;
                return true;
            }
        }
        first = i;
    }
    return false;
}

int PathShape::CountVertIndexUsage(int vertex) const
{
    int count = 0;
    for (const PRIM &prim : std::as_const(prims)) {
        if (prim.p0 == vertex)
            ++count;
        if (prim.p1 == vertex)
            ++count;
    }
    return count;
}

void PathShape::BakeTransform(BAKE_TYPE type)
{
    const Matrix2 m = XForm;
    if (type == BAKE_ALWAYS ? m.IsIdentity() : m.IsTranslationOnly())
        return;
    for (VERT &v : verts) {
        v.SetPos(m.Map(v.Pos()));
        v.SetOut(m.Map(v.Out()));
        v.SetIn(m.Map(v.In()));
    }
    for (Point2 &tab : tabs)
        tab = m.Map(tab);
    SetXForm(Matrix2::ident);
}

PathShape *PathShape::JoinWith(PathShape *other, float joinTolerance, float closeTolerance)
{
    if (!other || other == this || prims.isEmpty() || other->prims.isEmpty())
        return nullptr;
    const Rect2 thisBounds = *GetBounds();
    const Rect2 otherBounds = *other->GetBounds();
    if (!thisBounds.Intersects(otherBounds, joinTolerance + JoinBoundsMarginMm))
        return nullptr;

    int thisStart = 0, thisEnd = 0, otherStart = 0, otherEnd = 0;
    if (!GetEndIndices(thisStart, thisEnd) || !other->GetEndIndices(otherStart, otherEnd))
        return nullptr;

    const Matrix2 thisWorld = WorldTransform();
    const Matrix2 otherWorld = other->WorldTransform();
    const Point2 thisEnds[2] = { thisWorld.Map(verts[prims[thisStart].p0].Pos()),
                                 thisWorld.Map(verts[prims[thisEnd].p1].Pos()) };
    const Point2 otherEnds[2] = { otherWorld.Map(other->verts[other->prims[otherStart].p0].Pos()),
                                  otherWorld.Map(other->verts[other->prims[otherEnd].p1].Pos()) };
    const int thisPrims[2] = { thisStart, thisEnd };
    const int otherPrims[2] = { otherStart, otherEnd };

    // Pairings in order: start-start, start-end, end-start, end-end; ties keep the earlier.
    float best = JoinSearchStartDistanceMm;
    int bestThis = -1;
    int bestOther = -1;
    for (int thisSide = 0; thisSide < 2; ++thisSide) {
        for (int otherSide = 0; otherSide < 2; ++otherSide) {
            const float distance = (thisEnds[thisSide] - otherEnds[otherSide]).Length();
            if (distance <= joinTolerance && distance < best) {
                best = distance;
                bestThis = thisSide;
                bestOther = otherSide;
            }
        }
    }
    if (bestThis < 0)
        return nullptr;
    return JoinAt(other, thisPrims[bestThis], bestThis, otherPrims[bestOther], bestOther,
                  closeTolerance);
}

PathShape *PathShape::JoinAt(PathShape *other, int thisPrim, int thisEnd, int otherPrim,
                             int otherEnd, float closeTolerance)
{
    PathShape *result = CopyPath();
    // The copy has no parent, so it takes the whole world transform (not only
    // XForm) into its vertices: other's vertices are mapped to world as well.
    result->XForm = WorldTransform();
    result->BakeTransform(BAKE_ALWAYS);

    const int count = int(result->prims.size());
    int f = thisPrim;
    if (thisEnd == 1) {
        if (thisPrim != 0 && thisPrim != count - 1) {
            result->Shift((thisPrim + 1) % count);
            f = count - 1;
        }
    } else {
        result->Reverse();
        QList<int> order = topologyIdentityOrder(count);
        result->ReindexVerts(&order);
        f = topologyTrackedIndex(order, count - 1 - thisPrim);
    }

    PathShape *temporary = nullptr;
    const PathShape *o = other;
    int g = otherPrim;
    if (otherEnd == 1) {
        temporary = other->CopyPath();
        temporary->Reverse();
        const int otherCount = int(temporary->prims.size());
        QList<int> order = topologyIdentityOrder(otherCount);
        temporary->ReindexVerts(&order);
        g = topologyTrackedIndex(order, otherCount - 1 - otherPrim);
        o = temporary;
    }

    const Matrix2 otherWorld = other->WorldTransform();
    const int k = int(result->verts.size());
    const int e = int(result->prims.size());
    result->verts.reserve(k + o->verts.size());
    for (const VERT &v : std::as_const(o->verts)) {
        VERT mapped = v;
        mapped.SetPos(otherWorld.Map(v.Pos()));
        mapped.SetOut(otherWorld.Map(v.Out()));
        mapped.SetIn(otherWorld.Map(v.In()));
        result->verts.append(mapped);
    }
    const int otherCount = int(o->prims.size());
    result->prims.reserve(e + otherCount);
    for (int i = 0; i < otherCount; ++i) {
        PRIM prim = o->prims[(g + i) % otherCount];
        prim.p0 += k;
        prim.p1 += k;
        result->prims.append(prim);
    }
    // The other path continues from this path's end vertex, leaving it with
    // the outgoing control point of the other's join vertex.
    const int joinVertex = result->prims[f].p1;
    result->prims[e].p0 = joinVertex;
    result->verts[joinVertex].SetOut(otherWorld.Map(o->verts[o->prims[g].p0].Out()));

    for (const Point2 &tab : std::as_const(other->tabs))
        result->tabs.append(otherWorld.Map(tab));
    delete temporary;

    result->ReindexVerts();

    const PRIM &first = result->prims.first();
    const PRIM &last = result->prims.last();
    const Point2 startPos = result->verts[first.p0].Pos();
    const Point2 endPos = result->verts[last.p1].Pos();
    if (last.p1 != first.p0 && (startPos - endPos).Length() <= closeTolerance) {
        const Point2 incoming = result->verts[last.p1].In();
        const int firstVertex = first.p0;
        result->prims.last().p1 = firstVertex;
        result->verts[firstVertex].SetIn(incoming);
        result->ReindexVerts();
    }

    result->ValidateTabs(false, JoinTabToleranceMm);
    result->MarkTransformChanged();
    return result;
}

void PathShape::Shift(int count, QList<int> *perPrim)
{
    const int n = int(prims.size());
    if (count <= 0 || count >= n)
        return;
    std::rotate(prims.begin(), prims.begin() + count, prims.end());
    if (perPrim && perPrim->size() == n)
        std::rotate(perPrim->begin(), perPrim->begin() + count, perPrim->end());
}

void PathShape::Reverse()
{
    for (VERT &v : verts) {
        std::swap(v.c0x, v.c1x);
        std::swap(v.c0y, v.c1y);
    }
    std::reverse(prims.begin(), prims.end());
    for (PRIM &prim : prims)
        std::swap(prim.p0, prim.p1);
}

void PathShape::ReindexVerts(QList<int> *perPrim)
{
    const int n = int(prims.size());
    int breaks = 0;
    int firstBreak = 0;
    for (int i = 0; i < n; ++i) {
        if (!ContinuesFromPrevious(i)) {
            if (breaks == 0)
                firstBreak = i;
            ++breaks;
        }
    }
    // The head of a single open chain stored rotated comes first.
    const int begin = breaks == 1 ? firstBreak : 0;
    const bool withPerPrim = perPrim && perPrim->size() == n;

    QList<VERT> newVerts;
    QList<PRIM> newPrims;
    QList<int> newPerPrim;
    newPrims.reserve(n);
    std::unordered_map<VERT, int, TopologyVertexHash> emitted;
    emitted.reserve(size_t(verts.size()));
    std::vector<int> oldToNew(size_t(verts.size()), -1);
    auto mapVertex = [&](int oldIndex) {
        const VERT &v = verts[oldIndex];
        const auto [found, inserted] = emitted.try_emplace(v, int(newVerts.size()));
        if (inserted)
            newVerts.append(v);
        const int newIndex = found->second;
        oldToNew[size_t(oldIndex)] = newIndex;
        return newIndex;
    };
    for (int step = 0; step < n; ++step) {
        const int i = (begin + step) % n;
        PRIM prim = prims[i];
        prim.p0 = mapVertex(prim.p0);
        prim.p1 = mapVertex(prim.p1);
        newPrims.append(prim);
        if (withPerPrim)
            newPerPrim.append(perPrim->at(i));
    }
    if (StartV >= 0 && StartV < int(oldToNew.size()) && oldToNew[size_t(StartV)] >= 0)
        StartV = oldToNew[size_t(StartV)];
    verts = std::move(newVerts);
    prims = std::move(newPrims);
    if (withPerPrim)
        *perPrim = std::move(newPerPrim);
}

bool PathShape::SortPrimsIntoSequence()
{
    const int n = int(prims.size());
    if (n < 2)
        return true;
    const int vertexCount = int(verts.size());
    std::vector<int> startsAt(size_t(vertexCount), -1);
    std::vector<int> endsAt(size_t(vertexCount), -1);
    for (int i = 0; i < n; ++i) {
        int &s = startsAt[size_t(prims[i].p0)];
        int &e = endsAt[size_t(prims[i].p1)];
        if (s >= 0 || e >= 0)
            return false; // a branch: two primitives leave or enter one vertex
        s = i;
        e = i;
    }

    std::vector<bool> placed(size_t(n), false);
    QList<PRIM> sorted;
    sorted.reserve(n);
    int nextUnplaced = 0;
    while (sorted.size() < n) {
        while (nextUnplaced < n && placed[size_t(nextUnplaced)])
            ++nextUnplaced;
        if (nextUnplaced >= n)
            return false;
        const int taken = nextUnplaced;
        // Back to the head of an open chain, or once round a loop.
        int head = taken;
        for (int guard = 0; guard < n; ++guard) {
            const int previous = endsAt[size_t(prims[head].p0)];
            if (previous < 0)
                break;
            if (previous == taken) {
                head = taken;
                break;
            }
            head = previous;
        }
        int current = head;
        for (int guard = 0; guard < n; ++guard) {
            if (placed[size_t(current)])
                return false;
            placed[size_t(current)] = true;
            sorted.append(prims[current]);
            const int following = startsAt[size_t(prims[current].p1)];
            if (following < 0 || following == head)
                break;
            current = following;
        }
    }
    if (sorted.size() != n)
        return false;
    prims = std::move(sorted);
    return true;
}

void PathShape::CompoundToPaths(QList<PathShape *> &out)
{
    const int n = int(prims.size());
    if (n == 0)
        return;
    const qsizetype firstNew = out.size();

    // Start at the head of a subpath, so a subpath that runs through the
    // wrap of the list is split off once, whole.
    int begin = 0;
    for (int i = 0; i < n; ++i) {
        if (!ContinuesFromPrevious(i)) {
            begin = i;
            break;
        }
    }

    PathShape *newPath = nullptr;
    int end = 0;
    auto startNewPath = [&](int primIndex) {
        const PRIM &prim = prims[primIndex];
        newPath = new PathShape;
        // A shape's private layer record is owned by it: each newPath gets its own.
        newPath->layer = layer && layer->perShape ? new Layer(*layer) : layer;
        newPath->CutOrder = CutOrder;
        newPath->PowerScale = PowerScale;
        newPath->flatParent = flatParent;
        newPath->XForm = XForm;
        newPath->verts.append(verts[prim.p0]);
        newPath->verts.append(verts[prim.p1]);
        newPath->prims.append(PRIM(prim.T, 0, 1));
        out.append(newPath);
        end = 1;
    };

    startNewPath(begin);
    for (int step = 1; step < n; ++step) {
        const int c = (begin + step) % n;
        const int previous = (c + n - 1) % n;
        const PRIM &prim = prims[c];
        if (prim.p0 != prims[previous].p1) {
            startNewPath(c);
            continue;
        }
        const VERT &endVertex = verts[prim.p1];
        if (endVertex == newPath->verts.first()) {
            newPath->prims.append(PRIM(prim.T, end, 0));
            end = 0;
        } else {
            newPath->verts.append(endVertex);
            const int newIndex = int(newPath->verts.size()) - 1;
            newPath->prims.append(PRIM(prim.T, end, newIndex));
            end = newIndex;
        }
    }

    const bool userTabs = HasFlag(ShapeFlag::customTabs)
        || (HasFlag(ShapeFlag::tabsPreview) && HasFlag(ShapeFlag::previewCustomTabs));
    for (qsizetype i = firstNew; i < out.size(); ++i) {
        PathShape *path = out[i];
        if (userTabs) {
            path->SetTabs(tabs, true);
            path->ValidateTabs(true, 0.0f);
        } else {
            path->SetTabsDirty();
        }
    }
}

std::vector<std::unique_ptr<PathShape>> PathShape::CompoundToPaths2()
{
    std::vector<std::unique_ptr<PathShape>> result;
    if (!IsCompound())
        return result;
    QList<PathShape *> splits;
    CompoundToPaths(splits);
    result.reserve(size_t(splits.size()));
    for (PathShape *newPath : std::as_const(splits))
        result.emplace_back(newPath);
    return result;
}
