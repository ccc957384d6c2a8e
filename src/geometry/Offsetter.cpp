#include "Offsetter.h"

#include "geometry/Core_Clipper.h"
#include "geometry/PathTree.h"

#include "core/Logging.h"
#include "core/GeometryTolerances.h"
#include "core/ProgressReporter.h"
#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <thread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

// Offsets below this (mm) take the small automatic arc tolerance.
constexpr float OffsetSmallDistanceMm = 0.2f;
// Arcs refitted into results follow them within this share of the output
// tolerance.
constexpr float OffsetArcFitShareOfOutputTolerance = 0.25f;
// The build loop looks at the cancel button once per this many paths.
constexpr int OffsetProgressStridePaths = 256;
// Repeat mode updates the progress at most this often (ms).
constexpr qint64 OffsetRepeatProgressIntervalMs = 200;
// Cells per side of the tag index at most.
constexpr int OffsetTagGridCells = 512;
// An open path's end stretch: the magnitude above which the angle means none.
constexpr float OffsetNoEndAngleDegrees = 180.0f;

int offsetTag(int ordinal, int vertex) { return (ordinal << 16) | (vertex & 0xFFFF); }

struct OffsetPointHash {
    size_t operator()(const ClipperLib::IntPoint &p) const
    {
        return std::hash<long long>()(p.X * 0x9E3779B97F4A7C15LL ^ p.Y);
    }
};

} // namespace

// The paths the engine holds, with the tag of every point, and an index of
// their edges (built when tags are first asked for).
struct Offsetter::EngineInput {
    struct Source {
        ClipperLib::Path points;
        QList<int> tags;
        bool closed = true;
    };
    struct Edge {
        ClipperLib::IntPoint a, b;
        int tagA = 0, tagB = 0;
        int id = 0; // running number, so a query tests each edge once
    };
    std::vector<Source> paths;
    double maxMagnitudeUnits = 0.0;
    bool rangeError = false;

    // The tag index: a uniform grid of edge numbers in engine units.
    std::vector<Edge> edges;
    std::vector<std::vector<int>> cells;
    double cellSize = 1.0;
    double originX = 0.0, originY = 0.0;
    int columns = 0, rows = 0;
    bool indexed = false;

    void BuildIndex();
    int CellColumn(double x) const
    {
        return std::clamp(int(std::floor((x - originX) / cellSize)), 0, columns - 1);
    }
    int CellRow(double y) const
    {
        return std::clamp(int(std::floor((y - originY) / cellSize)), 0, rows - 1);
    }
    int TagOf(const ClipperLib::IntPoint &p, double delta) const;
};

void Offsetter::EngineInput::BuildIndex()
{
    indexed = true;
    edges.clear();
    double minX = std::numeric_limits<double>::max(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Source &source : paths) {
        const size_t n = source.points.size();
        for (size_t i = 0; i < n; ++i) {
            const bool last = i + 1 == n;
            if (last && !source.closed && n > 1)
                break;
            const size_t j = last ? 0 : i + 1;
            Edge edge { source.points[i], source.points[j], source.tags[qsizetype(i)],
                        source.tags[qsizetype(j)], int(edges.size()) };
            edges.push_back(edge);
            minX = std::min({ minX, double(edge.a.X), double(edge.b.X) });
            minY = std::min({ minY, double(edge.a.Y), double(edge.b.Y) });
            maxX = std::max({ maxX, double(edge.a.X), double(edge.b.X) });
            maxY = std::max({ maxY, double(edge.a.Y), double(edge.b.Y) });
        }
    }
    if (edges.empty())
        return;
    const double extent = std::max({ maxX - minX, maxY - minY, 1.0 });
    // About as many cells as edges, but never finer than one unit.
    const double perSide
        = std::clamp(std::sqrt(double(edges.size())), 1.0, double(OffsetTagGridCells));
    cellSize = std::max(1.0, extent / perSide);
    originX = minX;
    originY = minY;
    columns = std::max(1, int(std::ceil((maxX - minX) / cellSize)) + 1);
    rows = std::max(1, int(std::ceil((maxY - minY) / cellSize)) + 1);
    cells.assign(size_t(columns) * size_t(rows), {});
    for (const Edge &edge : edges) {
        const int c0 = CellColumn(std::min(edge.a.X, edge.b.X));
        const int c1 = CellColumn(std::max(edge.a.X, edge.b.X));
        const int r0 = CellRow(std::min(edge.a.Y, edge.b.Y));
        const int r1 = CellRow(std::max(edge.a.Y, edge.b.Y));
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                cells[size_t(c) + size_t(r) * size_t(columns)].push_back(edge.id);
        }
    }
}

// The source vertex an output point came from: the point lies at the offset
// distance from its source (farther for square and mitred joins). Nearest
// to a segment end: that end's corner; nearest to segment interiors only
// (a crossing): the corner two such segments share, else the lower end of
// the first.
int Offsetter::EngineInput::TagOf(const ClipperLib::IntPoint &p, double delta) const
{
    if (edges.empty())
        return -1;
    struct Near {
        int edge;
        double distance;
        double t;
    };
    std::vector<Near> near;
    std::vector<char> seen(edges.size(), 0);
    double radius = std::fabs(delta) + cellSize;
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < 64; ++round) {
        const int c0 = CellColumn(double(p.X) - radius), c1 = CellColumn(double(p.X) + radius);
        const int r0 = CellRow(double(p.Y) - radius), r1 = CellRow(double(p.Y) + radius);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (int id : cells[size_t(c) + size_t(r) * size_t(columns)]) {
                    if (seen[size_t(id)])
                        continue;
                    seen[size_t(id)] = 1;
                    const Edge &e = edges[size_t(id)];
                    const double dx = double(e.b.X) - double(e.a.X);
                    const double dy = double(e.b.Y) - double(e.a.Y);
                    const double length2 = dx * dx + dy * dy;
                    double t = length2 > 0.0
                        ? ((double(p.X) - e.a.X) * dx + (double(p.Y) - e.a.Y) * dy) / length2
                        : 0.0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double distance
                        = std::hypot(e.a.X + t * dx - double(p.X), e.a.Y + t * dy - double(p.Y));
                    near.push_back({ id, distance, t });
                    best = std::min(best, distance);
                }
            }
        }
        const bool wholeGrid = c0 == 0 && r0 == 0 && c1 == columns - 1 && r1 == rows - 1;
        if (best <= radius || wholeGrid)
            break;
        radius = std::max(best, 2.0 * radius);
    }
    int endTag = -1;
    std::vector<const Edge *> interior;
    for (const Near &n : near) {
        if (n.distance > best + OffsetTagSlackUnits)
            continue;
        const Edge &e = edges[size_t(n.edge)];
        if (n.t <= OffsetTagEndShare || n.t >= 1.0 - OffsetTagEndShare) {
            const int tag = n.t <= OffsetTagEndShare ? e.tagA : e.tagB;
            endTag = endTag < 0 ? tag : std::min(endTag, tag);
        } else {
            interior.push_back(&e);
        }
    }
    if (endTag >= 0)
        return endTag;
    if (interior.empty())
        return -1;
    std::sort(interior.begin(), interior.end(),
              [](const Edge *a, const Edge *b) { return a->id < b->id; });
    for (size_t i = 0; i < interior.size(); ++i) {
        for (size_t j = i + 1; j < interior.size(); ++j) {
            if (interior[i]->tagB == interior[j]->tagA)
                return interior[i]->tagB;
            if (interior[j]->tagB == interior[i]->tagA)
                return interior[j]->tagB;
        }
    }
    const Edge &e = *interior.front();
    if (e.a.Y != e.b.Y)
        return e.a.Y < e.b.Y ? e.tagA : e.tagB;
    return std::min(e.tagA, e.tagB);
}

Offsetter::Offsetter()
    : m_engine(2.0, 0.25)
{
}

Offsetter::~Offsetter()
{
    Release();
    delete result;
}

void Offsetter::Release()
{
    qDeleteAll(prepared);
    prepared.clear();
    delete tree;
    tree = nullptr;
    preparedTolerance = -1.0f;
    preparedJoinType = -1;
    m_input.reset();
    m_engine.Clear();
}

double Offsetter::EffectiveArcTolerance() const
{
    if (arcTolerance != 0.0)
        return arcTolerance;
    return offset < OffsetSmallDistanceMm ? OffsetSmallArcToleranceUnits
                                          : OffsetLargeArcToleranceUnits;
}

float Offsetter::GetAreaFor(Shape *shape)
{
    if (!shape)
        return 0.0f;
    if (shape->GetType() == ShapeType::Group) {
        float sum = 0.0f;
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            sum += GetAreaFor(child);
        return sum;
    }
    PathShape *path = shape->GetPath();
    return path ? path->ComputeArea(&Matrix2::ident) : 0.0f;
}

Layer *Offsetter::GetMostUsedLayerSetting() const
{
    int best = -1;
    for (int i = 0; i < layerCounts.size(); ++i) {
        if (layerCounts[i] > 0 && (best < 0 || layerCounts[i] > layerCounts[best]))
            best = i;
    }
    if (best >= 0 && best < layers.size())
        return layers[best];
    for (Layer *layer : layers) {
        if (layer)
            return layer;
    }
    return nullptr;
}

void Offsetter::AddLayerIndex(Layer *layer)
{
    if (!layer)
        return;
    const int index = std::max(0, int(layer->index));
    while (layerCounts.size() <= index)
        layerCounts.append(0);
    while (layers.size() <= index)
        layers.append(nullptr);
    ++layerCounts[index];
    layers[index] = layer;
}

bool Offsetter::ReportProgress(double fraction)
{
    return ProgressReporter::Report(progress, fraction, progressMin, progressMax);
}

bool Offsetter::ProgressCancelled() const { return ProgressReporter::IsCancelled(progress); }

void Offsetter::SetProgressValue(int value)
{
    if (progress)
        progress->SetValue(value);
}

void Offsetter::PrepareShape(int ordinal, Shape *shape)
{
    if (!shape)
        return;
    if (shape->GetType() == ShapeType::Group) {
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            PrepareShape(ordinal, child);
        return;
    }
    PathShape *path = shape->GetPath();
    if (!path)
        return;
    AddLayerIndex(path->GetLayer());
    const bool closed = path->IsClosed();
    const qsizetype vertexCount = path->verts.size();
    EngineInput::Source run;
    int lastVertex = -1;
    const auto scalePoint = [&](int vertex, ClipperLib::IntPoint &out) {
        const Point2 p = path->verts[vertex].Pos();
        const double x = double(p.x) * scale;
        const double y = double(p.y) * scale;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= ClipperMaxCoordinateUnits
            || std::fabs(y) >= ClipperMaxCoordinateUnits) {
            m_input->rangeError = true;
            return false;
        }
        out.X = ClipperLib::cInt(std::llround(x));
        out.Y = ClipperLib::cInt(std::llround(y));
        m_input->maxMagnitudeUnits
            = std::max({ m_input->maxMagnitudeUnits, std::fabs(x), std::fabs(y) });
        return true;
    };
    const auto finishRun = [&]() {
        if (run.points.empty())
            return;
        // The engine drops repeated points; so do we, so that a path of
        // one distinct point is known as a single point.
        EngineInput::Source clean;
        for (size_t i = 0; i < run.points.size(); ++i) {
            if (!clean.points.empty() && clean.points.back() == run.points[i])
                continue;
            clean.points.push_back(run.points[i]);
            clean.tags.append(run.tags[qsizetype(i)]);
        }
        while (closed && clean.points.size() > 1 && clean.points.back() == clean.points.front()) {
            clean.points.pop_back();
            clean.tags.removeLast();
        }
        run = std::move(clean);
        run.closed = closed;
        const ClipperLib::EndType end
            = closed ? ClipperLib::etClosedPolygon : ClipperLib::EndType(endType);
        m_engine.AddPath(run.points, ClipperLib::JoinType(joinType), end);
        m_input->paths.push_back(std::move(run));
        run = EngineInput::Source();
    };
    for (const PRIM &prim : path->prims) {
        if (prim.T != PRIM_LINE || prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount
            || prim.p1 >= vertexCount)
            continue;
        ClipperLib::IntPoint point;
        if (prim.p0 != lastVertex) {
            finishRun();
            if (!scalePoint(prim.p0, point))
                return;
            run.points.push_back(point);
            run.tags.append(offsetTag(ordinal, prim.p0));
        }
        if (!scalePoint(prim.p1, point))
            return;
        run.points.push_back(point);
        run.tags.append(offsetTag(ordinal, prim.p1));
        lastVertex = prim.p1;
    }
    finishRun();
}

bool Offsetter::Prepare()
{
    const float tolerance = fast ? OffsetFastFlattenToleranceMm
                                 : std::min(OffsetFineFlattenToleranceMm, OutputToleranceMm());
    bool reflattened = false;
    if (prepared.isEmpty() || preparedTolerance != tolerance || !m_input) {
        layerCounts.clear();
        qDeleteAll(prepared);
        prepared.clear();
        delete tree;
        tree = nullptr;
        if (!Core_Clipper::CheckFiniteBounds(shapes, &m_errorString))
            return false;
        for (Shape *shape : std::as_const(shapes)) {
            if (shape)
                shape->Flatten(prepared, tolerance);
        }
        initialArea = 0.0f;
        if (!noTree) {
            // Outlines turn counter-clockwise and holes clockwise by how
            // deeply other outlines contain them, whatever way they were
            // drawn: the engine fills by positive winding.
            tree = new PathTree;
            tree->markHoles = true;
            tree->BuildFrom(QList<Shape *>(prepared.begin(), prepared.end()), false, false, false,
                            progress, progressMin, progressMin);
            for (PathShape *path : std::as_const(prepared)) {
                const PathTree::INFO *entry = tree->Find(path);
                if (!entry)
                    continue;
                const bool odd = entry->depth % 2 == 1;
                if ((entry->area >= 0.0f && odd) || (entry->area < 0.0f && !odd))
                    path->Reverse();
                initialArea += odd ? -std::fabs(entry->area) : std::fabs(entry->area);
            }
        }
        preparedTolerance = tolerance;
        reflattened = true;
    }
    initialArea = std::max(initialArea, 0.01f);
    if (!reflattened && joinType == preparedJoinType && outerOnly == preparedOuterOnly)
        return true;

    preparedJoinType = joinType;
    preparedOuterOnly = outerOnly;
    m_engine.Clear();
    layerCounts.clear();
    m_input = std::make_unique<EngineInput>();
    int ordinal = 0;
    for (PathShape *path : std::as_const(prepared)) {
        const PathTree::INFO *entry = tree ? tree->Find(path) : nullptr;
        if (entry && outerOnly && entry->depth > 0)
            continue;
        if (entry && dropVanishing && entry->children.isEmpty()) {
            const bool odd = entry->depth % 2 == 1;
            if ((odd && offset > 0.0f) || (!odd && offset < 0.0f)) {
                const float e = 2.0f * std::fabs(offset);
                const Rect2 *bounds = path->GetBounds();
                if (e * e > std::fabs(entry->area) || e > bounds->w || e > bounds->h) {
                    ++ordinal;
                    continue;
                }
            }
        }
        PrepareShape(ordinal, path);
        ++ordinal;
    }
    if (m_input->rangeError) {
        m_errorString = QCoreApplication::translate(
            "Core_Clipper",
            "A coordinate is too large for the geometry engine or is not a number.");
        Release();
        return false;
    }
    return true;
}

// The caps of single points and the butt ends of open paths, stretched per
// axis: the engine makes them round or square; we move their corners.
void Offsetter::StretchEnds(ClipperLib::Paths &solution, double delta) const
{
    if (!(std::fabs(endAngle) <= OffsetNoEndAngleDegrees) || delta <= 0.0)
        return;
    const double t = double(endAngle) * M_PI / 90.0;
    const double sx = std::sin(t);
    const double sy = std::cos(t);
    std::unordered_map<ClipperLib::IntPoint, ClipperLib::IntPoint, OffsetPointHash> moves;
    std::vector<ClipperLib::IntPoint> singles;
    const auto stretchedEnd
        = [&](const ClipperLib::IntPoint &from, const ClipperLib::IntPoint &to) {
              const double dx = double(to.X - from.X);
              const double dy = double(to.Y - from.Y);
              const double length = std::hypot(dx, dy);
              if (length <= 0.0)
                  return;
              // Clipper's unit normal of an edge, and the two butt corners.
              const double nx = dy / length;
              const double ny = -dx / length;
              for (int side : { 1, -1 }) {
                  const ClipperLib::IntPoint corner {
                      ClipperLib::cInt(std::llround(from.X + side * nx * delta)),
                      ClipperLib::cInt(std::llround(from.Y + side * ny * delta))
                  };
                  const ClipperLib::IntPoint moved {
                      ClipperLib::cInt(std::llround(from.X + side * nx * delta * sx)),
                      ClipperLib::cInt(std::llround(from.Y + side * ny * delta * sy))
                  };
                  moves.emplace(corner, moved);
              }
          };
    for (const EngineInput::Source &source : m_input->paths) {
        if (source.points.size() == 1) {
            singles.push_back(source.points.front());
        } else if (!source.closed && endType == ClipperLib::etOpenButt) {
            stretchedEnd(source.points.front(), source.points[1]);
            const size_t n = source.points.size();
            stretchedEnd(source.points[n - 1], source.points[n - 2]);
        }
    }
    const double reach = std::fabs(delta) * std::sqrt(2.0) + OffsetTagSlackUnits;
    for (ClipperLib::Path &path : solution) {
        for (ClipperLib::IntPoint &p : path) {
            const auto found = moves.find(p);
            if (found != moves.end()) {
                p = found->second;
                continue;
            }
            for (const ClipperLib::IntPoint &s : singles) {
                const double dx = double(p.X - s.X);
                const double dy = double(p.Y - s.Y);
                if (std::hypot(dx, dy) <= reach) {
                    p.X = s.X + ClipperLib::cInt(std::llround(dx * sx));
                    p.Y = s.Y + ClipperLib::cInt(std::llround(dy * sy));
                    break;
                }
            }
        }
    }
}

void Offsetter::CollectVertexTags(const ClipperLib::Paths &solution, double delta,
                                  QList<QList<int>> &tags) const
{
    if (!m_input->indexed)
        m_input->BuildIndex();
    for (const ClipperLib::Path &polygon : solution) {
        QList<int> pathTags;
        pathTags.reserve(qsizetype(polygon.size()));
        for (const ClipperLib::IntPoint &p : polygon)
            pathTags.append(m_input->TagOf(p, delta));
        tags.append(pathTags);
    }
}

bool Offsetter::CheckReach(double delta)
{
    if (m_input->maxMagnitudeUnits + std::fabs(delta) < ClipperMaxCoordinateUnits)
        return true;
    m_errorString = QCoreApplication::translate(
        "Offsetter", "The offset reaches too far for the geometry engine.");
    qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
    return false;
}

bool Offsetter::RunOnce(double delta, QList<QList<int>> *vertexTags)
{
    if (!CheckReach(delta))
        return false;
    m_engine.ArcTolerance = EffectiveArcTolerance();
    m_engine.MiterLimit = OffsetMiterLimit;
    ClipperLib::Paths solution;
    if (!Core_Clipper::Guarded(
            "Offsetter::Compute", [&]() { m_engine.Execute(solution, delta); }, &m_errorString))
        return false;
    return BuildResult(solution, delta, vertexTags);
}

bool Offsetter::BuildResult(ClipperLib::Paths &solution, double delta,
                            QList<QList<int>> *vertexTags)
{
    StretchEnds(solution, delta);
    // Paths of fewer than two points make no path: drop them with their tags.
    solution.erase(std::remove_if(solution.begin(), solution.end(),
                                  [](const ClipperLib::Path &p) { return p.size() < 2; }),
                   solution.end());

    Layer *layer = GetMostUsedLayerSetting();
    QList<PathShape *> outputs;
    outputs.reserve(qsizetype(solution.size()));
    for (size_t i = 0; i < solution.size(); ++i) {
        PathShape *path = Core_Clipper::MakePath(solution[i], scale, layer);
        if (!fast && arcFit)
            path->ArcFit(OffsetArcFitShareOfOutputTolerance * OutputToleranceMm());
        outputs.append(path);
        if (!repeat && progress && (i + 1) % OffsetProgressStridePaths == 0
            && ReportProgress(0.7 + 0.3 * double(i) / double(solution.size()))) {
            qDeleteAll(outputs);
            m_errorString = QCoreApplication::translate("Offsetter", "The offset was cancelled.");
            return false;
        }
    }
    if (vertexTags) {
        vertexTags->reserve(vertexTags->size() + outputs.size());
        CollectVertexTags(solution, delta, *vertexTags);
    }
    if (outputs.size() == 1) {
        result = outputs.first();
    } else if (outputs.size() > 1) {
        auto *group = new GroupShape;
        for (PathShape *path : std::as_const(outputs))
            group->AddShape(path, false);
        result = group;
    }
    return true;
}

bool Offsetter::Compute(bool fastRun, bool arcFitRun, QList<QList<int>> *vertexTags)
{
    fast = fastRun;
    arcFit = arcFitRun;
    m_errorString.clear();
    delete result;
    result = nullptr;

    if (!std::isfinite(offset)) {
        m_errorString
            = QCoreApplication::translate("Offsetter", "The offset distance is not a number.");
        qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
        return false;
    }
    // Rings grow without end unless each one shrinks by at least one unit.
    if (repeat && !(double(offset) * scale <= -1.0)) {
        m_errorString = QCoreApplication::translate(
            "Offsetter", "Concentric offsets need a negative distance of at least 1/2048 mm.");
        qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
        return false;
    }
    if (corner <= CornerMiter) {
        static const int joins[]
            = { ClipperLib::jtRound, ClipperLib::jtSquare, ClipperLib::jtMiter };
        joinType = joins[corner];
        endType = 4 - int(corner);
    }
    if (joinType < 0 || endType < 0) {
        m_errorString = QCoreApplication::translate("Offsetter", "The corner style is not known.");
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    if (!Prepare()) {
        qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
        return false;
    }
    const qint64 prepareMs = timer.restart();
    qint64 computeMs = 0;

    if (!repeat) {
        if (ReportProgress(0.1)) {
            m_errorString = QCoreApplication::translate("Offsetter", "The offset was cancelled.");
            return false;
        }
        if (m_input->paths.empty())
            return true;
        if (!RunOnce(double(offset) * scale, vertexTags))
            return false;
        computeMs = timer.elapsed();
        ReportProgress(1.0);
    } else if (!m_input->paths.empty()) {
        QList<Shape *> rings;
        QElapsedTimer update;
        update.start();
        float currentArea = initialArea;
        bool ok = true;
        // Rings are independent offsets of the same input: a batch of them
        // runs on several threads, each with its own engine, and the batch
        // is used in order up to the first empty ring.
        // With round joins, shrinking the last ring by the distance is the
        // same region as shrinking the input by k distances (disks add up),
        // and far cheaper on dense outlines: each ring is chained from the
        // one before. Other joins offset the input itself, a batch at a time.
        const bool chained = joinType == ClipperLib::jtRound;
        ClipperLib::Paths previous;
        const int threads = chained
            ? 1
            : std::max(1, repeatThreads > 0 ? repeatThreads : QThread::idealThreadCount());
        for (int k = 0; ok;) {
            if (progress && update.elapsed() > OffsetRepeatProgressIntervalMs) {
                if (progressMax > progressMin) {
                    const double share = 1.0 - std::sqrt(std::max(0.0f, currentArea / initialArea));
                    SetProgressValue(progressMin + int(share * double(progressMax - progressMin)));
                } else {
                    SetProgressValue(progressMin + (k & 3));
                }
                update.restart();
            }
            std::vector<double> deltas;
            for (int i = 0; i < threads; ++i)
                deltas.push_back(double(float(double(k + i) * double(offset))) * scale);
            if (!CheckReach(deltas.back())) {
                ok = false;
                break;
            }
            std::vector<ClipperLib::Paths> solutions(deltas.size());
            std::vector<QString> errors(deltas.size());
            const auto runRing = [&](size_t i) {
                ClipperLib::ClipperOffset engine(OffsetMiterLimit, EffectiveArcTolerance());
                if (chained && k > 0) {
                    engine.AddPaths(previous, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
                    Core_Clipper::Guarded(
                        "Offsetter::Compute",
                        [&]() { engine.Execute(solutions[i], double(offset) * scale); },
                        &errors[i]);
                    return;
                }
                for (const EngineInput::Source &source : m_input->paths)
                    engine.AddPath(source.points, ClipperLib::JoinType(joinType),
                                   source.closed ? ClipperLib::etClosedPolygon
                                                 : ClipperLib::EndType(endType));
                Core_Clipper::Guarded(
                    "Offsetter::Compute", [&]() { engine.Execute(solutions[i], deltas[i]); },
                    &errors[i]);
            };
            if (deltas.size() == 1) {
                runRing(0);
            } else {
                std::vector<std::thread> workers;
                for (size_t i = 0; i < deltas.size(); ++i)
                    workers.emplace_back(runRing, i);
                for (std::thread &worker : workers)
                    worker.join();
            }
            bool finished = false;
            for (size_t i = 0; i < deltas.size() && !finished; ++i) {
                if (!errors[i].isEmpty()) {
                    m_errorString = errors[i];
                    ok = false;
                    break;
                }
                if (chained) {
                    // The next ring starts from this one, thinned within the
                    // arc tolerance: dense arcs would otherwise multiply.
                    ClipperLib::CleanPolygons(solutions[i], previous,
                                              std::max(1.415, EffectiveArcTolerance()));
                }
                if (!BuildResult(solutions[i], deltas[i], vertexTags)) {
                    ok = false;
                    break;
                }
                if (!result) {
                    finished = true;
                    break;
                }
                currentArea = GetAreaFor(result);
                rings.append(std::exchange(result, nullptr));
            }
            if (finished || ProgressCancelled())
                break;
            k += int(deltas.size());
        }
        computeMs = timer.restart();
        if (!rings.isEmpty()) {
            GroupShape group;
            for (qsizetype i = rings.size() - 1; i >= 0; --i)
                group.AddShape(rings[i], false);
            SortInnerToOuter(&group);
        }
        if (!ok)
            return false;
    }
    if (DoLogging)
        qDebug("Offset prep: %lld compute: %lld build: %lld", prepareMs, computeMs,
               qint64(timer.elapsed()));
    return true;
}

bool Offsetter::ComputeIndividually(bool fastRun, bool arcFitRun)
{
    const QList<Shape *> all = shapes;
    QList<Shape *> collected;
    bool ok = true;
    for (Shape *shape : all) {
        shapes = { shape };
        Release();
        if (!Compute(fastRun, arcFitRun, nullptr)) {
            ok = false;
            break;
        }
        TransferResultsTo(collected);
    }
    shapes = all;
    delete result;
    result = nullptr;
    if (!ok) {
        qDeleteAll(collected);
        return false;
    }
    if (!collected.isEmpty()) {
        auto *group = new GroupShape;
        for (Shape *path : std::as_const(collected))
            group->AddShape(path, false);
        result = group;
    }
    return true;
}

void Offsetter::TransferResultsTo(QList<Shape *> &list)
{
    Shape *taken = std::exchange(result, nullptr);
    if (!taken)
        return;
    if (taken->GetType() == ShapeType::Path) {
        list.append(taken);
        return;
    }
    if (taken->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(taken);
        while (Shape *child = group->FirstChild()) {
            group->RemoveShape(child, false);
            if (child->GetType() == ShapeType::Path)
                list.append(child);
            else
                delete child;
        }
    }
    delete taken;
}

void Offsetter::SortInnerToOuter(GroupShape *rings)
{
    QList<Shape *> flat;
    QList<GroupShape *> queue { rings };
    while (!queue.isEmpty()) {
        GroupShape *group = queue.takeFirst();
        while (Shape *child = group->FirstChild()) {
            group->RemoveShape(child, true);
            if (child->GetType() == ShapeType::Group)
                queue.append(static_cast<GroupShape *>(child));
            else
                flat.append(child);
        }
        if (group != rings)
            delete group;
    }
    auto *sorted = new PathTree;
    sorted->markHoles = true;
    sorted->openContainers = true;
    sorted->quickContains = true;
    const int from = progressMax < progressMin ? progressMin : progressMax - 3;
    const int to = progressMax < progressMin ? progressMin + 3 : progressMax;
    sorted->BuildFrom(flat, false, false, false, progress, from, to);
    sortedTree = sorted;
    sortedResults = flat;
}

QPainterPath SimplifyWithClipper(const QPainterPath &path)
{
    constexpr double simplifyScale = 64.0;
    const ClipperLib::PolyFillType fill
        = path.fillRule() == Qt::OddEvenFill ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
    ClipperLib::Paths polygons;
    ClipperLib::Path current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            if (!current.empty())
                polygons.push_back(std::move(current));
            current.clear();
        } else if (e.type != QPainterPath::LineToElement) {
            continue;
        }
        const double x = e.x * simplifyScale;
        const double y = e.y * simplifyScale;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= ClipperMaxCoordinateUnits
            || std::fabs(y) >= ClipperMaxCoordinateUnits)
            continue;
        current.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(x)),
                                               ClipperLib::cInt(std::llround(y))));
    }
    if (!current.empty())
        polygons.push_back(std::move(current));
    QPainterPath out;
    out.setFillRule(path.fillRule());
    ClipperLib::Paths simple;
    if (!Core_Clipper::Guarded(
            "SimplifyWithClipper", [&]() { ClipperLib::SimplifyPolygons(polygons, simple, fill); },
            nullptr))
        return out;
    for (const ClipperLib::Path &polygon : simple) {
        if (polygon.empty())
            continue;
        out.moveTo(double(polygon[0].X) / simplifyScale, double(polygon[0].Y) / simplifyScale);
        for (size_t k = 1; k <= polygon.size(); ++k) {
            const ClipperLib::IntPoint &p = polygon[k % polygon.size()];
            out.lineTo(double(p.X) / simplifyScale, double(p.Y) / simplifyScale);
        }
        out.closeSubpath();
    }
    return out;
}
