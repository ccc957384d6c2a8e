#include "UndoPathRecords.h"

#include "core/BezierGeometry.h"
#include "core/Core_Clock.h"
#include "core/LaserEvent.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "undo/UndoShapeLinks.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

int pathRecordsWrap(int value, int count) { return ((value % count) + count) % count; }

// Primitive i runs from vertex i to vertex i + 1 (the last one back to 0 for
// a loop), with one vertex per primitive (a loop) or one more (a chain).
bool pathRecordsIsSimpleLoop(const PathShape *path)
{
    const int n = int(path->prims.size());
    if (n != int(path->verts.size()))
        return false;
    for (int i = 0; i < n; ++i) {
        if (path->prims[i].p0 != i || path->prims[i].p1 != (i + 1) % n)
            return false;
    }
    return true;
}

bool pathRecordsIsSimpleChain(const PathShape *path)
{
    const int n = int(path->prims.size());
    if (n == 0 || int(path->verts.size()) != n + 1)
        return false;
    for (int i = 0; i < n; ++i) {
        if (path->prims[i].p0 != i || path->prims[i].p1 != i + 1)
            return false;
    }
    return true;
}

} // namespace

void UndoPathEdit::ShiftIndicesAbove(PathShape *path, int above, int delta)
{
    for (PRIM &prim : path->prims) {
        if (prim.p0 > above)
            prim.p0 += delta;
        if (prim.p1 > above)
            prim.p1 += delta;
    }
}

// --- UndoAddLinePoint ---------------------------------------------------------------

UndoAddLinePoint::UndoAddLinePoint(PathShape *path, const VERT &vertex, PRIMTYPE type)
    : m_path(path)
    , m_vertex(vertex)
    , m_type(type)
{
    Redo();
}

QString UndoAddLinePoint::GetName() const
{
    return QCoreApplication::translate("UndoAddLinePoint", "Add line", "undo name for 'Add line'");
}

void UndoAddLinePoint::Redo()
{
    const int n = int(m_path->verts.size());
    m_path->verts.append(m_vertex);
    m_path->prims.append(PRIM(m_type, n - 1, n));
    Finish();
}

void UndoAddLinePoint::Undo()
{
    if (!m_path->prims.isEmpty())
        m_path->prims.removeLast();
    if (!m_path->verts.isEmpty())
        m_path->verts.removeLast();
    Finish();
}

void UndoAddLinePoint::Finish()
{
    m_path->ComputeBounds();
    UndoShapeLinks::PathRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoClosePath ------------------------------------------------------------------

UndoClosePath::UndoClosePath(PathShape *path, float tolerance)
    : m_path(path)
    , m_tolerance(tolerance)
    , m_startBefore(path->StartV)
{
    if (path->prims.size() < 2)
        return;
    const Matrix2 world = GetShapeWorldTransform(path);
    auto worldPos = [&](int vertex) { return world.Map(path->verts[vertex].Pos()); };

    int start = path->prims[0].p0;
    for (int j = 0; j < int(path->prims.size()); ++j) {
        const int count = int(path->prims.size());
        const int e = path->prims[j].p1;
        const int m = (j + 1) % count;
        const int n = path->prims[m].p0;
        if (e == n)
            continue;
        if (e == start) {
            start = n;
            continue;
        }
        const Point2 end = worldPos(e);
        const float toNext = (worldPos(n) - end).Length();
        const float toStart = (worldPos(start) - end).Length();
        // Merging drops vertex e, which only works when nothing else uses it.
        const bool mergeable = path->CountVertIndexUsage(e) == 1;
        if (mergeable && (toNext < MergeDistance || toStart < MergeDistance)) {
            m_merged = true;
            m_mergePrim = j;
            m_primBefore = path->prims[j];
            m_removedIndex = e;
            m_removedVertex = path->verts[e];
            m_keptIndex = toNext < MergeDistance ? n : start;
            m_keptVertex = path->verts[m_keptIndex];
            m_primJoined = m_primBefore;
            m_primJoined.p1 = m_keptIndex;
            ApplyMerge();
            break;
        }
        int target = -1;
        if (toNext <= m_tolerance)
            target = n;
        else if (toStart <= m_tolerance)
            target = start;
        if (target >= 0) {
            const PrimInsertion insertion { PRIM(PRIM_LINE, e, target), j + 1 };
            m_insertions.append(insertion);
            path->prims.insert(insertion.index, insertion.prim);
            UndoShapeLinks::PathRefresh(path);
        } else {
            // The sub-path ends open here; the next primitive starts another.
            start = n;
        }
    }
    if (Changed())
        Finish();
}

void UndoClosePath::ApplyMerge()
{
    m_path->prims[m_mergePrim] = m_primJoined;
    m_path->verts[m_keptIndex].SetIn(m_path->verts[m_removedIndex].In());
    UndoPathEdit::ShiftIndicesAbove(m_path, m_removedIndex, -1);
    m_path->verts.removeAt(m_removedIndex);
    // The start vertex stays where it was: on the vertex that absorbed the
    // merged one, else on its own vertex under its new number.
    int start = m_startBefore;
    if (start == m_removedIndex)
        start = m_keptIndex;
    if (start > m_removedIndex)
        --start;
    m_path->StartV = start;
}

void UndoClosePath::Redo()
{
    for (const PrimInsertion &insertion : std::as_const(m_insertions))
        m_path->prims.insert(insertion.index, insertion.prim);
    if (m_merged)
        ApplyMerge();
    Finish();
}

void UndoClosePath::Undo()
{
    if (m_merged) {
        UndoPathEdit::ShiftIndicesAbove(m_path, m_removedIndex - 1, +1);
        m_path->verts.insert(m_removedIndex, m_removedVertex);
        m_path->prims[m_mergePrim] = m_primBefore;
        m_path->verts[m_keptIndex] = m_keptVertex;
    }
    for (auto it = m_insertions.crbegin(); it != m_insertions.crend(); ++it)
        m_path->prims.removeAt(it->index);
    m_path->StartV = m_startBefore;
    Finish();
}

void UndoClosePath::Finish()
{
    UndoShapeLinks::PathRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoBreakPath ------------------------------------------------------------------

UndoBreakPath::UndoBreakPath(PathShape *path, int vertex)
    : m_path(path)
    , m_vertex(vertex)
{
    m_simpleLoop = pathRecordsIsSimpleLoop(path);
    if (!m_simpleLoop) {
        m_oldVerts = path->verts;
        m_oldPrims = path->prims;
    }
    Redo();
}

void UndoBreakPath::Redo()
{
    const int v = m_vertex;
    if (m_simpleLoop) {
        const int c = int(m_path->verts.size());
        const int n = int(m_path->prims.size());
        if (c == 0 || n == 0)
            return;
        QList<VERT> verts;
        verts.reserve(c + 1);
        for (int i = 0; i < c; ++i)
            verts.append(m_path->verts[(i + v) % c]);
        verts.append(m_path->verts[v]);
        QList<PRIM> prims;
        prims.reserve(n);
        for (int i = 0; i < n; ++i)
            prims.append(PRIM(m_path->prims[(i + v) % n].T, i, i + 1));
        m_path->verts = std::move(verts);
        m_path->prims = std::move(prims);
    } else {
        QList<VERT> verts = m_oldVerts;
        QList<PRIM> prims = m_oldPrims;
        const int copy = int(verts.size());
        verts.append(verts.value(v));
        for (PRIM &prim : prims) {
            if (prim.p0 == v) {
                prim.p0 = copy;
                break;
            }
            if (prim.p1 == v) {
                prim.p1 = copy;
                break;
            }
        }
        // Renumber in primitive order; vertices no primitive uses go.
        QList<int> newIndex(verts.size(), -1);
        QList<VERT> ordered;
        for (PRIM &prim : prims) {
            for (int32_t *index : { &prim.p0, &prim.p1 }) {
                if (newIndex[*index] < 0) {
                    newIndex[*index] = int(ordered.size());
                    ordered.append(verts[*index]);
                }
                *index = newIndex[*index];
            }
        }
        m_path->verts = std::move(ordered);
        m_path->prims = std::move(prims);
    }
    UndoShapeLinks::PathRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoBreakPath::Undo()
{
    const int v = m_vertex;
    if (m_simpleLoop) {
        if (m_path->verts.isEmpty() || m_path->prims.isEmpty())
            return;
        QList<VERT> broken = m_path->verts;
        broken.removeLast();
        const int c = int(broken.size());
        const int n = int(m_path->prims.size());
        QList<VERT> verts(c);
        for (int i = 0; i < c; ++i)
            verts[(v + i) % c] = broken[i];
        QList<PRIM> prims(n);
        for (int i = 0; i < n; ++i)
            prims[(v + i) % n] = PRIM(m_path->prims[i].T, (v + i) % n, (v + i + 1) % n);
        m_path->verts = std::move(verts);
        m_path->prims = std::move(prims);
    } else {
        m_path->verts = m_oldVerts;
        m_path->prims = m_oldPrims;
    }
    UndoShapeLinks::PathRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoReversePath ----------------------------------------------------------------

UndoReversePath::UndoReversePath(PathShape *path)
    : m_path(path)
{
    Reverse();
}

QString UndoReversePath::GetName() const
{
    return QCoreApplication::translate("UndoReversePath", "Reverse path",
                                       "undo name for 'Reverse path'");
}

void UndoReversePath::Reverse()
{
    PathShape *path = m_path;
    const int c = int(path->verts.size());
    const bool open = path->prims.size() < 2 || path->prims.first().p0 != path->prims.last().p1;
    path->Reverse();
    if (open) {
        std::reverse(path->verts.begin(), path->verts.end());
        for (PRIM &prim : path->prims) {
            prim.p0 = c - 1 - prim.p0;
            prim.p1 = c - 1 - prim.p1;
        }
        if (path->StartV != -1)
            path->StartV = c - 1 - path->StartV;
    } else {
        if (c > 1)
            std::reverse(path->verts.begin() + 1, path->verts.end());
        for (PRIM &prim : path->prims) {
            if (prim.p0 != 0)
                prim.p0 = c - prim.p0;
            if (prim.p1 != 0)
                prim.p1 = c - prim.p1;
        }
        if (path->StartV != -1 && path->StartV != 0)
            path->StartV = c - path->StartV;
    }
    path->Direction = -path->Direction;
    UndoShapeLinks::PathRefresh(path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoSplitPrimitive -------------------------------------------------------------

UndoSplitPrimitive::UndoSplitPrimitive(PathShape *path, int prim, float t)
    : m_path(path)
    , m_prim(prim)
    , m_t(t)
    , m_kept(path->prims[prim])
    , m_a(m_kept.p0)
    , m_b(m_kept.p1)
    , m_vertA(path->verts[m_a])
    , m_vertB(path->verts[m_b])
    , m_startBefore(path->StartV)
{
    Redo();
}

void UndoSplitPrimitive::Redo()
{
    VERT inserted;
    if (m_kept.T == PRIM_BEZIER) {
        const Point2 curve[4] = { m_vertA.Pos(), m_vertA.Out(), m_vertB.In(), m_vertB.Pos() };
        Point2 halves[7];
        SplitBezierCurve(curve, m_t, halves);
        m_path->verts[m_a].SetOut(halves[1]);
        m_path->verts[m_b].SetIn(halves[5]);
        inserted = VERT(halves[3], halves[4], halves[2], 1);
    } else {
        inserted = m_vertA;
        inserted.SetPos(m_vertA.Pos() + (m_vertB.Pos() - m_vertA.Pos()) * m_t);
    }
    m_path->InsertAndShiftVerts(inserted, m_b);
    m_path->prims.insert(m_prim + 1, PRIM(m_kept.T, m_b, m_b + 1));
    m_path->prims[m_prim].p1 = m_b;
    // The start vertex keeps pointing at the vertex it named.
    if (m_startBefore >= m_b)
        m_path->StartV = m_startBefore + 1;
    Finish();
}

void UndoSplitPrimitive::Undo()
{
    UndoPathEdit::ShiftIndicesAbove(m_path, m_b, -1);
    m_path->verts.removeAt(m_b);
    m_path->prims.removeAt(m_prim + 1);
    m_path->prims[m_prim] = m_kept;
    m_path->verts[m_a] = m_vertA;
    m_path->verts[m_b] = m_vertB;
    m_path->StartV = m_startBefore;
    Finish();
}

void UndoSplitPrimitive::Finish()
{
    UndoShapeLinks::ShapeRefresh(m_path);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoDeletePrim -----------------------------------------------------------------

UndoDeletePrim::UndoDeletePrim(PathShape *path, int prim, int startV)
    : m_path(path)
    , m_prim(prim)
    , m_startV(startV)
    , m_wasClosed(path->IsClosed())
    , m_kept(path->prims[prim])
{
    if (m_wasClosed && pathRecordsIsSimpleLoop(path)) {
        m_simple = true;
        m_vertexShift = -m_kept.p1;
    } else if (!m_wasClosed && pathRecordsIsSimpleChain(path)) {
        m_simple = true;
        auto usedElsewhere = [&](int vertex) {
            for (int i = 0; i < int(path->prims.size()); ++i) {
                if (i != prim && (path->prims[i].p0 == vertex || path->prims[i].p1 == vertex))
                    return true;
            }
            return false;
        };
        if (!usedElsewhere(m_kept.p0))
            m_removedVertex = m_kept.p0;
        else if (!usedElsewhere(m_kept.p1))
            m_removedVertex = m_kept.p1;
    } else {
        m_oldVerts = path->verts;
        m_oldPrims = path->prims;
    }
    Redo();
}

void UndoDeletePrim::ShiftVerts(int shift)
{
    const int c = int(m_path->verts.size());
    if (shift == 0 || c == 0)
        return;
    QList<VERT> verts(c);
    for (int i = 0; i < c; ++i)
        verts[pathRecordsWrap(i + shift, c)] = m_path->verts[i];
    m_path->verts = std::move(verts);
    for (PRIM &prim : m_path->prims) {
        prim.p0 = pathRecordsWrap(prim.p0 + shift, c);
        prim.p1 = pathRecordsWrap(prim.p1 + shift, c);
    }
}

void UndoDeletePrim::Redo()
{
    m_path->prims.removeAt(m_prim);
    const int count = int(m_path->prims.size());
    m_rotation = 0;
    if (m_prim != 0 && m_prim != count) {
        m_path->Shift(m_prim);
        m_rotation = count - m_prim;
    }
    if (m_removedVertex >= 0) {
        m_removedCopy = m_path->verts[m_removedVertex];
        m_path->verts.removeAt(m_removedVertex);
        UndoPathEdit::ShiftIndicesAbove(m_path, m_removedVertex, -1);
        UndoShapeLinks::ShapeRefresh(m_path);
    }
    if (m_simple)
        ShiftVerts(m_vertexShift);
    else
        m_path->ReindexVerts();
    m_path->StartV = -1;
    Finish();
}

void UndoDeletePrim::Undo()
{
    if (m_simple) {
        ShiftVerts(-m_vertexShift);
        if (m_removedVertex >= 0) {
            UndoPathEdit::ShiftIndicesAbove(m_path, m_removedVertex - 1, +1);
            m_path->verts.insert(m_removedVertex, m_removedCopy);
            UndoShapeLinks::ShapeRefresh(m_path);
        }
        if (m_rotation > 0)
            m_path->Shift(m_rotation);
        m_path->prims.insert(m_prim, m_kept);
    } else {
        m_path->verts = m_oldVerts;
        m_path->prims = m_oldPrims;
    }
    m_path->StartV = m_startV;
    Finish();
}

void UndoDeletePrim::Finish()
{
    UndoShapeLinks::PathRefresh(m_path);
    if (m_removedVertex >= 0)
        SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoDeleteVertex ---------------------------------------------------------------

UndoDeleteVertex::UndoDeleteVertex(PathShape *path, int vertex, int startV)
    : m_path(path)
    , m_vertex(vertex)
    , m_startV(startV)
{
    Redo();
}

void UndoDeleteVertex::Redo()
{
    m_removed.clear();
    m_path->RemoveVertex(m_vertex, m_inPrim, m_outPrim, m_copy, m_removed);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoDeleteVertex::Undo()
{
    m_path->RestoreVertex(m_vertex, m_inPrim, m_outPrim, m_copy, m_removed, m_startV);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// --- UndoEditPrims and UndoEditVerts ------------------------------------------------

namespace {

// Exchanges each entry with the path's element; undone from the last entry
// back, so an index listed twice comes back to its first value.
template<typename Edit, typename Swap>
void pathRecordsSwapEdits(QList<Edit> &edits, bool backwards, Swap swapOne)
{
    const int n = int(edits.size());
    for (int k = 0; k < n; ++k) {
        Edit &edit = edits[backwards ? n - 1 - k : k];
        if (!edit.path)
            continue;
        swapOne(edit);
        UndoShapeLinks::ShapeRefresh(edit.path);
    }
    SendLaserEvent(LE_SHAPES_EDITED);
}

void pathRecordsSwapPrims(QList<PRIM_EDIT> &edits, bool backwards)
{
    pathRecordsSwapEdits(edits, backwards, [](PRIM_EDIT &edit) {
        if (edit.index >= 0 && edit.index < edit.path->prims.size())
            std::swap(edit.path->prims[edit.index], edit.prim);
    });
}

void pathRecordsSwapVerts(QList<VERT_EDIT> &edits, bool backwards)
{
    pathRecordsSwapEdits(edits, backwards, [](VERT_EDIT &edit) {
        if (edit.index >= 0 && edit.index < edit.path->verts.size())
            std::swap(edit.path->verts[edit.index], edit.vert);
    });
}

} // namespace

UndoEditPrims::UndoEditPrims(const QList<PRIM_EDIT> &edits)
    : m_edits(edits)
{
    Redo();
}

void UndoEditPrims::Redo() { pathRecordsSwapPrims(m_edits, false); }

void UndoEditPrims::Undo() { pathRecordsSwapPrims(m_edits, true); }

UndoEditVerts::UndoEditVerts(const QList<VERT_EDIT> &edits)
    : m_edits(edits)
    , m_stampMs(Core_Clock::MonotonicMs())
{
    Redo();
}

void UndoEditVerts::Redo() { pathRecordsSwapVerts(m_edits, false); }

void UndoEditVerts::Undo() { pathRecordsSwapVerts(m_edits, true); }

bool UndoEditVerts::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_EditVerts)
        return false;
    auto *before = static_cast<UndoEditVerts *>(previous);
    // A monotonic clock, and never backwards: an older stamp is no drag.
    const qint64 gap = m_stampMs - before->m_stampMs;
    if (gap < 0 || gap > MergeWindowMs || before->m_edits.size() != m_edits.size())
        return false;
    for (int i = 0; i < m_edits.size(); ++i) {
        if (before->m_edits[i].path != m_edits[i].path
            || before->m_edits[i].index != m_edits[i].index)
            return false;
    }
    m_edits = before->m_edits;
    return true;
}

// --- UndoBakeTransform --------------------------------------------------------------

UndoBakeTransform::UndoBakeTransform(PathShape *path)
    : m_path(path)
    , m_xform(path->XForm)
{
    if (m_xform.IsIdentity())
        return;
    m_baked = true;
    m_oldVerts = path->verts;
    m_oldTabs = path->tabs;
    Redo();
}

QString UndoBakeTransform::GetName() const
{
    return QCoreApplication::translate("UndoBakeTransform", "Bake transform",
                                       "undo name for 'Bake vertex transforms'");
}

void UndoBakeTransform::Redo()
{
    if (!m_baked)
        return;
    m_path->BakeTransform(PathShape::BAKE_ALWAYS);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoBakeTransform::Undo()
{
    if (!m_baked)
        return;
    m_path->verts = m_oldVerts;
    // The bake moved the tabs into the baked frame; they go back with it.
    m_path->tabs = m_oldTabs;
    m_path->SetXForm(m_xform);
    m_path->SetTabsDirty();
    SendLaserEvent(LE_SHAPES_EDITED);
}
