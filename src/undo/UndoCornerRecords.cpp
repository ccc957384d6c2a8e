#include "UndoCornerRecords.h"

#include "core/DMatrix2.h"
#include "core/DPoint2.h"
#include "core/LaserEvent.h"
#include "core/LineGeometry.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/VertList.h"
#include "undo/UndoPathRecords.h"
#include "undo/UndoShapeLinks.h"

#include <functional>
#include <utility>

namespace {

// The start of a corner splice: the vertices after the corner c make room
// for n new ones, the incoming primitive a still ends at c and the outgoing
// b starts after the new ones.
void cornerOpenSplice(PathShape *path, int a, int b, int c, int n)
{
    UndoPathEdit::ShiftIndicesAbove(path, c, n);
    path->prims[a].p1 = c;
    path->prims[b].p0 = c + n;
}

// Takes the n primitives from b on and the n vertices after the corner c
// out again and puts the kept corner vertex and primitives back.
void cornerCloseSplice(PathShape *path, int a, int b, int c, int n, const PRIM &primA,
                       const PRIM &primB, const VERT &corner)
{
    path->prims.remove(b, n);
    path->verts.remove(c + 1, n);
    path->verts[c] = corner;
    UndoPathEdit::ShiftIndicesAbove(path, c, -n);
    path->prims[a] = primA;
    path->prims[b] = primB;
}

// A vertex at p whose control points are those given: the corner tools
// place positions, and the neighbours keep the controls they use.
VERT cornerVertex(const Point2 &p, const Point2 &out, const Point2 &in)
{
    return VERT(p, out, in, 0);
}

void cornerFinishBounds(PathShape *path)
{
    path->ComputeBounds();
    SendLaserEvent(LE_SHAPES_EDITED);
}

// Drops vertices that no primitive uses, keeping the others in their order.
void cornerCompact(QList<PRIM> &prims, QList<VERT> &verts)
{
    QList<int> newIndex(verts.size(), -1);
    for (const PRIM &prim : std::as_const(prims)) {
        newIndex[prim.p0] = 0;
        newIndex[prim.p1] = 0;
    }
    QList<VERT> kept;
    for (int i = 0; i < verts.size(); ++i) {
        if (newIndex[i] >= 0) {
            newIndex[i] = int(kept.size());
            kept.append(verts[i]);
        }
    }
    for (PRIM &prim : prims) {
        prim.p0 = newIndex[prim.p0];
        prim.p1 = newIndex[prim.p1];
    }
    verts = std::move(kept);
}

// The run of primitives, in list order, each starting where the one before
// it ends, that holds primitive prim: one sub-path of the path.
std::pair<int, int> cornerRunOf(const PathShape *path, int prim)
{
    const auto &prims = path->prims;
    const int m = int(prims.size());
    int start = 0;
    for (int i = 0; i < m; ++i) {
        // A sub-path ends where the next primitive does not continue it, or
        // where it returns to its own start.
        const bool ends
            = i + 1 == m || prims[i + 1].p0 != prims[i].p1 || prims[i].p1 == prims[start].p0;
        if (!ends)
            continue;
        if (prim >= start && prim <= i)
            return { start, i - start + 1 };
        start = i + 1;
    }
    return { prim, 1 };
}

using CornerChainEdit = std::function<void(VertList &chain, int runCount)>;

// Runs edit on the vertex chain of the sub-path holding primitive prim
// (its primitives renumbered from 0) and splices the result into copies of
// the path's lists in place of that sub-path; the rest of the path keeps
// its primitives and vertices. False when the sub-path holds no primitive
// other, or is no chain.
bool cornerEditSubPath(const PathShape *path, int prim, int other, const CornerChainEdit &edit,
                       QSVector<PRIM> &primsOut, QSVector<VERT> &vertsOut, int &runFirst)
{
    if (prim < 0 || prim >= path->prims.size())
        return false;
    const auto [first, count] = cornerRunOf(path, prim);
    if (other < first || other >= first + count)
        return false;
    PathShape run;
    run.verts = QList<VERT>(path->verts);
    run.prims = QList<PRIM>(path->prims.mid(first, count));
    VertList chain;
    if (!chain.BuildFrom(&run))
        return false;
    edit(chain, count);
    QSVector<PRIM> runPrims;
    QSVector<VERT> runVerts;
    chain.AssignTo(runPrims, runVerts);

    QList<VERT> verts = path->verts;
    const int offset = int(verts.size());
    verts.append(runVerts);
    QList<PRIM> prims = path->prims.mid(0, first);
    for (PRIM p : std::as_const(runPrims)) {
        p.p0 += offset;
        p.p1 += offset;
        prims.append(p);
    }
    prims.append(path->prims.mid(first + count));
    cornerCompact(prims, verts);
    primsOut = std::move(prims);
    vertsOut = std::move(verts);
    runFirst = first;
    return true;
}

// Inserts the arc pieces after node: the first piece's start leaving with
// a Bézier, then each piece's end (smooth, leaving with a Bézier, except
// the last end, which is a corner leaving with a line). Returns the last node.
VertNode *cornerInsertArc(VertList &chain, VertNode *after, const QList<Point2> &points, int from)
{
    const int pieces = (int(points.size()) - from) / 4;
    VertNode *node = chain.InsertAfter(after, VERT(points[from]), PRIM_BEZIER);
    for (int j = 0; j < pieces; ++j) {
        const int base = from + 4 * j;
        node->v.SetOut(points[base + 1]);
        const bool lastPiece = j == pieces - 1;
        VERT end(points[base + 3]);
        end.SetIn(points[base + 2]);
        end.sm = lastPiece ? 0 : 1;
        node = chain.InsertAfter(node, end, lastPiece ? PRIM_LINE : PRIM_BEZIER);
    }
    return node;
}

void cornerInstall(PathShape *path, const QSVector<VERT> &verts, const QSVector<PRIM> &prims)
{
    path->verts = verts;
    path->prims = prims;
}

} // namespace

// --- UndoDogboneCorner --------------------------------------------------------------

UndoDogboneCorner::UndoDogboneCorner(PathShape *path, int incoming, int outgoing,
                                     const QList<Point2> &points)
    : m_path(path)
    , m_a(incoming)
    , m_b(outgoing)
    , m_points(points)
{
    const int m = int(path->prims.size());
    m_consecutive = m > 0 && outgoing == (incoming + 1) % m
        && path->prims[incoming].p1 == path->prims[outgoing].p0;
    const int pieces = (int(points.size()) - 2) / 4;
    if (pieces < 1) {
        m_applied = false;
        return;
    }
    if (m_consecutive) {
        m_primA = path->prims[m_a];
        m_primB = path->prims[m_b];
        m_corner = m_primA.p1;
        m_cornerVertex = path->verts[m_corner];
        m_grown = pieces + 2;
        Redo();
        return;
    }
    m_vertsBefore = path->verts;
    m_primsBefore = path->prims;
    int first = cornerRunOf(path, m_a).first;
    // In the sub-path's own numbering.
    auto edit = [&](VertList &chain, int runCount) {
        Q_UNUSED(runCount);
        const int a = m_a - first;
        const int b = m_b - first;
        VertNode *anchor;
        if (b >= a) {
            chain.Delete(a + 1, b - a);
            anchor = static_cast<VertNode *>(chain.GetNode(unsigned(a)));
        } else {
            chain.Delete(a + 1, chain.count - (a + 1));
            chain.Delete(0, b + 1);
            anchor = chain.Last();
        }
        VertNode *node = chain.InsertAfter(anchor, VERT(points[0]), PRIM_LINE);
        node = cornerInsertArc(chain, node, points, 1);
        chain.InsertAfter(node, VERT(points.last()), PRIM_LINE);
    };
    m_applied = cornerEditSubPath(path, m_a, m_b, edit, m_primsAfter, m_vertsAfter, first);
    if (m_applied)
        Redo();
}

void UndoDogboneCorner::Redo()
{
    if (!m_applied)
        return;
    if (!m_consecutive) {
        cornerInstall(m_path, m_vertsAfter, m_primsAfter);
        Finish();
        return;
    }
    const QList<Point2> &p = m_points;
    const int k = m_grown - 2;
    const int c = m_corner;
    const int n = m_grown;
    cornerOpenSplice(m_path, m_a, m_b, c, n);
    m_path->verts[c] = cornerVertex(p[0], Point2(1, 0), m_cornerVertex.In());
    m_path->verts.insert(c + 1, VERT(p[1]));
    m_path->prims.insert(m_b, PRIM(PRIM_LINE, c, c + 1));
    // Inserting at m_b moved B (and A, when it came after B) one place on.
    for (int j = 0; j < k; ++j) {
        VERT &start = m_path->verts[c + 1 + j];
        start.SetOut(p[4 * j + 2]);
        if (j >= 1)
            start.sm = 1;
        VERT end(p[4 * j + 4]);
        end.SetIn(p[4 * j + 3]);
        m_path->verts.insert(c + 2 + j, end);
        m_path->prims.insert(m_b + 1 + j, PRIM(PRIM_BEZIER, c + 1 + j, c + 2 + j));
    }
    m_path->verts.insert(c + n, cornerVertex(p[4 * k + 1], m_cornerVertex.Out(), Point2(1, 0)));
    m_path->prims.insert(m_b + k + 1, PRIM(PRIM_LINE, c + n - 1, c + n));
    Finish();
}

void UndoDogboneCorner::Undo()
{
    if (!m_applied)
        return;
    if (!m_consecutive) {
        cornerInstall(m_path, m_vertsBefore, m_primsBefore);
        Finish();
        return;
    }
    cornerCloseSplice(m_path, m_a, m_b, m_corner, m_grown, m_primA, m_primB, m_cornerVertex);
    Finish();
}

void UndoDogboneCorner::Finish() { cornerFinishBounds(m_path); }

// --- UndoTboneCorner ----------------------------------------------------------------

UndoTboneCorner::UndoTboneCorner(PathShape *path, int prim, int side, const QList<Point2> &arc,
                                 bool withExtraPoint, const Point2 &extraPoint)
    : m_path(path)
{
    if (arc.size() < 4)
        return;
    m_vertsBefore = path->verts;
    m_primsBefore = path->prims;
    int first = cornerRunOf(path, prim).first;
    auto edit = [&](VertList &chain, int m) {
        const int i = prim - first;
        int anchorIndex;
        if (side == 1) {
            chain.Delete((i + 1) % m, 1);
            anchorIndex = i;
        } else {
            chain.Delete(i, 1);
            anchorIndex = (i - 1 + m) % m;
        }
        // A missing node (the corner was node 0) means the front of the
        // chain, which in a closed chain follows the last node.
        VertNode *node = static_cast<VertNode *>(chain.GetNode(unsigned(anchorIndex)));
        if (side == 1 && withExtraPoint)
            node = chain.InsertAfter(node, VERT(extraPoint), PRIM_LINE);
        node = cornerInsertArc(chain, node, arc, 0);
        if (side == 0 && withExtraPoint)
            chain.InsertAfter(node, VERT(extraPoint), PRIM_LINE);
    };
    m_applied = cornerEditSubPath(path, prim, prim, edit, m_primsAfter, m_vertsAfter, first);
    if (m_applied)
        Redo();
}

void UndoTboneCorner::Redo()
{
    if (!m_applied)
        return;
    cornerInstall(m_path, m_vertsAfter, m_primsAfter);
    cornerFinishBounds(m_path);
}

void UndoTboneCorner::Undo()
{
    if (!m_applied)
        return;
    cornerInstall(m_path, m_vertsBefore, m_primsBefore);
    cornerFinishBounds(m_path);
}

// --- UndoFilletCorner ---------------------------------------------------------------

UndoFilletCorner::UndoFilletCorner(PathShape *path, int incoming, const QList<Point2> &points)
    : m_path(path)
    , m_a(incoming)
    , m_b(path->prims.isEmpty() ? 0 : (incoming + 1) % int(path->prims.size()))
    , m_points(points)
    , m_corner(path->prims.isEmpty() ? -1 : path->prims[incoming].p1)
    , m_pieces(int(points.size()) / 4)
{
    if (m_corner < 0 || m_pieces < 1) {
        m_pieces = 0;
        return;
    }
    m_primA = path->prims[m_a];
    m_primB = path->prims[m_b];
    m_cornerVertex = path->verts[m_corner];
    Redo();
}

void UndoFilletCorner::Redo()
{
    if (m_pieces == 0)
        return;
    const QList<Point2> &q = m_points;
    const int c = m_corner;
    const int n = m_pieces;
    cornerOpenSplice(m_path, m_a, m_b, c, n);
    m_path->verts[c] = cornerVertex(q[0], Point2(1, 0), m_cornerVertex.In());
    for (int j = 0; j < n; ++j) {
        VERT &start = m_path->verts[c + j];
        start.SetOut(q[4 * j + 1]);
        if (j >= 1)
            start.sm = 1;
        const bool lastPiece = j == n - 1;
        VERT end(q[4 * j + 3]);
        end.SetIn(q[4 * j + 2]);
        if (lastPiece) // the outgoing primitive starts here
            end.SetOut(m_cornerVertex.Out());
        m_path->verts.insert(c + 1 + j, end);
        m_path->prims.insert(m_b + j, PRIM(PRIM_BEZIER, c + j, c + 1 + j));
    }
    cornerFinishBounds(m_path);
}

void UndoFilletCorner::Undo()
{
    if (m_pieces == 0)
        return;
    cornerCloseSplice(m_path, m_a, m_b, m_corner, m_pieces, m_primA, m_primB, m_cornerVertex);
    cornerFinishBounds(m_path);
}

// --- UndoRemoveFillet ---------------------------------------------------------------

UndoRemoveFillet::UndoRemoveFillet(PathShape *path, int before, int after)
    : m_path(path)
    , m_vertsBefore(path->verts)
    , m_primsBefore(path->prims)
    , m_vertsAfter(path->verts)
    , m_primsAfter(path->prims)
{
    const int m = int(path->prims.size());
    if (before < 0 || before >= m || after < 0 || after >= m || before == after)
        return;
    const PRIM in = path->prims[before];
    const PRIM out = path->prims[after];
    const DMatrix2 world(GetShapeWorldTransform(path));
    auto mapped = [&](int vertex) { return world.Map(DPoint2(path->verts[vertex].Pos())); };
    DPoint2 corner;
    if (!LinesIntersect(mapped(in.p0), mapped(in.p1), mapped(out.p0), mapped(out.p1), corner))
        return;
    const Point2 local = world.Inverse().Map(corner).ToPoint2();

    QList<VERT> verts = path->verts;
    verts[in.p1] = cornerVertex(local, path->verts[out.p0].Out(), path->verts[in.p1].In());
    QList<PRIM> prims;
    prims.reserve(m);
    for (int i = 0; i < m; ++i) {
        // Drop what lies strictly between the two, walking forward from before.
        const int fromBefore = (i - before + m) % m;
        const int toAfter = (after - before + m) % m;
        if (fromBefore > 0 && fromBefore < toAfter)
            continue;
        PRIM prim = path->prims[i];
        if (i == after)
            prim.p0 = in.p1;
        prims.append(prim);
    }
    PathShape result;
    result.verts = verts;
    result.prims = prims;
    result.ReindexVerts();
    m_vertsAfter = QList<VERT>(result.verts);
    m_primsAfter = QList<PRIM>(result.prims);
    m_changed = true;
    Redo();
}

void UndoRemoveFillet::Redo()
{
    cornerInstall(m_path, m_vertsAfter, m_primsAfter);
    UndoShapeLinks::ShapeRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoRemoveFillet::Undo()
{
    cornerInstall(m_path, m_vertsBefore, m_primsBefore);
    UndoShapeLinks::ShapeRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}
