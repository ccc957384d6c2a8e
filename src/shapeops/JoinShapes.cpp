#include "JoinShapes.h"

#include "shapes/PathShape.h"

#include <QHash>

#include <algorithm>

#include <cmath>
#include <deque>
#include <utility>

namespace {

// An open path read as one run: vertices in travel order and the type of
// each primitive between consecutive ones.
struct Run {
    QList<VERT> verts;
    QList<PRIMTYPE> types;
};

bool isSingleOpenRun(PathShape *path)
{
    if (path->prims.isEmpty() || path->IsClosed())
        return false;
    for (qsizetype i = 1; i < path->prims.size(); ++i)
        if (path->prims[i].p0 != path->prims[i - 1].p1)
            return false;
    return true;
}

Run readRun(const PathShape *path, bool reversed)
{
    Run run;
    const auto &prims = path->prims;
    run.verts.reserve(prims.size() + 1);
    run.verts.append(path->verts[prims.first().p0]);
    for (const PRIM &prim : prims) {
        run.verts.append(path->verts[prim.p1]);
        run.types.append(prim.T);
    }
    if (reversed) {
        std::reverse(run.verts.begin(), run.verts.end());
        std::reverse(run.types.begin(), run.types.end());
        for (VERT &v : run.verts) {
            std::swap(v.c0x, v.c1x);
            std::swap(v.c0y, v.c1y);
        }
    }
    return run;
}

class EndGrid {
public:
    explicit EndGrid(float cell)
        : m_cell(cell)
    {
    }
    void Insert(const Point2 &p, int id) { m_cells[Key(Cell(p.x), Cell(p.y))].append(id); }
    // The nearest stored end within tolerance, -1 for none; ids for which
    // skip() holds are passed over.
    template<class Skip>
    int Nearest(const Point2 &p, float tolerance, const QList<Point2> &ends, Skip skip) const
    {
        const qint64 cx = Cell(p.x);
        const qint64 cy = Cell(p.y);
        int best = -1;
        float bestDistance = tolerance * tolerance;
        for (qint64 dx = -1; dx <= 1; ++dx) {
            for (qint64 dy = -1; dy <= 1; ++dy) {
                const auto found = m_cells.constFind(Key(cx + dx, cy + dy));
                if (found == m_cells.constEnd())
                    continue;
                for (int id : *found) {
                    if (skip(id))
                        continue;
                    const Point2 d = ends[id] - p;
                    const float distance = d.x * d.x + d.y * d.y;
                    if (distance <= bestDistance) {
                        bestDistance = distance;
                        best = id;
                    }
                }
            }
        }
        return best;
    }

private:
    qint64 Cell(float v) const { return qint64(std::floor(double(v) / double(m_cell))); }
    static quint64 Key(qint64 x, qint64 y) { return (quint64(x) << 32) ^ quint64(y & 0xffffffff); }
    float m_cell;
    QHash<quint64, QList<int>> m_cells;
};

} // namespace

bool JoinShapes::Execute()
{
    m_results.clear();
    const float tolerance
        = std::isfinite(m_tolerance) ? std::max(m_tolerance, MinToleranceMm) : MinToleranceMm;
    const int count = int(m_paths.size());
    QList<bool> eligible(count, false);
    QList<Point2> ends(2 * count); // 2i start of path i, 2i + 1 its end
    EndGrid grid(tolerance);
    for (int i = 0; i < count; ++i) {
        PathShape *path = m_paths[i];
        if (!path || !isSingleOpenRun(path) || !std::isfinite(path->XForm.dx))
            continue;
        path->BakeTransform(PathShape::BAKE_ALWAYS);
        eligible[i] = true;
        ends[2 * i] = path->verts[path->prims.first().p0].Pos();
        ends[2 * i + 1] = path->verts[path->prims.last().p1].Pos();
        grid.Insert(ends[2 * i], 2 * i);
        grid.Insert(ends[2 * i + 1], 2 * i + 1);
    }

    // Used paths stay in the grid and are skipped, which costs less than removing them.
    QList<bool> used(count, false);
    QList<const Layer *> layers(count, nullptr);
    for (int i = 0; i < count; ++i)
        if (m_paths[i])
            layers[i] = m_paths[i]->GetLayer();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (!eligible[i]) {
            if (m_paths[i])
                m_results.append(m_paths[i]);
            continue;
        }
        if (used[i])
            continue;
        used[i] = true;
        const Layer *layer = layers[i];
        auto skip = [&](int id) { return used[id / 2] || layers[id / 2] != layer; };
        std::deque<std::pair<int, bool>> chain { { i, false } }; // path, reversed
        Point2 tail = ends[2 * i + 1];
        Point2 head = ends[2 * i];
        for (;;) {
            const int id = grid.Nearest(tail, tolerance, ends, skip);
            if (id < 0)
                break;
            const int j = id / 2;
            const bool reversed = (id & 1) != 0; // met at its end: travel it backwards
            used[j] = true;
            chain.emplace_back(j, reversed);
            tail = ends[reversed ? 2 * j : 2 * j + 1];
        }
        for (;;) {
            const int id = grid.Nearest(head, tolerance, ends, skip);
            if (id < 0)
                break;
            const int j = id / 2;
            const bool reversed = (id & 1) == 0; // met at its start: it must end here
            used[j] = true;
            chain.emplace_front(j, reversed);
            head = ends[reversed ? 2 * j + 1 : 2 * j];
        }
        const Point2 gap = tail - head;
        qsizetype primCount = 0;
        for (const auto &[index, reversed] : chain)
            primCount += m_paths[index]->prims.size();
        const bool closes = gap.x * gap.x + gap.y * gap.y <= tolerance * tolerance
            && (primCount > 1 || chain.size() > 1);
        if (chain.size() == 1 && !closes) {
            m_results.append(m_paths[i]);
            continue;
        }

        auto *joined = new PathShape();
        m_paths[chain.front().first]->CopyPropertiesTo(joined);
        joined->SetXForm(Matrix2::ident);
        joined->verts.reserve(primCount + 1);
        joined->prims.reserve(primCount);
        for (const auto &[index, reversed] : chain) {
            const Run run = readRun(m_paths[index], reversed);
            if (joined->verts.isEmpty()) {
                joined->verts.append(run.verts.first());
            } else {
                joined->verts.last().SetOut(run.verts.first().Out());
            }
            for (qsizetype k = 1; k < run.verts.size(); ++k) {
                const int start = int(joined->verts.size()) - 1;
                joined->verts.append(run.verts[k]);
                joined->prims.append(PRIM(run.types[k - 1], start, start + 1));
            }
        }
        if (closes) {
            joined->verts.first().SetIn(joined->verts.last().In());
            joined->verts.removeLast();
            joined->prims.last().p1 = 0;
        }
        joined->MarkContentChanged();
        joined->MarkTransformChanged();
        m_results.append(joined);
        changed = true;
    }
    return changed;
}
