#include "Offsetter.h"

#include "geometry/Core_Clipper.h"
#include "geometry/PathTree.h"
#include "geometry/SpatialPrimQuery.h"

#include "app/DebugLog.h"
#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Flattening of the input (mm): coarse for quick previews, else fine, or the
// output tolerance when that is finer still.
constexpr float OffsetFastFlattenToleranceMm = 0.125f;
constexpr float OffsetFineFlattenToleranceMm = 0.03125f;
// Automatic arc tolerance (engine units) below and from this offset (mm).
constexpr float OffsetSmallDistanceMm = 0.2f;
constexpr double OffsetSmallArcToleranceUnits = 0.8;
constexpr double OffsetLargeArcToleranceUnits = 2.0;
// Arcs refitted into results follow them within this share of the output
// tolerance.
constexpr float OffsetArcFitShareOfOutputTolerance = 0.25f;
// The build loop looks at the cancel button once per this many paths.
constexpr int OffsetProgressStridePaths = 256;

} // namespace

struct Offsetter::EngineInput {
    std::vector<Core_Clipper::SourcePath> paths;
    double maxMagnitudeUnits = 0.0; // largest |coordinate| of the input
};

Offsetter::Offsetter() = default;

Offsetter::~Offsetter()
{
    Release();
    delete result;
}

void Offsetter::Release()
{
    qDeleteAll(prepared);
    prepared.clear();
    preparedTolerance = -1.0f;
    m_input.reset();
}

double Offsetter::EffectiveArcTolerance() const
{
    if (arcTolerance != 0.0)
        return arcTolerance;
    return offset < OffsetSmallDistanceMm ? OffsetSmallArcToleranceUnits
                                          : OffsetLargeArcToleranceUnits;
}

bool Offsetter::ReportProgress(double fraction)
{
    if (!progress)
        return false;
    progress->setValue(progressMin + int(fraction * double(progressMax - progressMin)));
    return progress->wasCanceled();
}

bool Offsetter::Prepare()
{
    const float tolerance = fast ? OffsetFastFlattenToleranceMm
                                 : std::min(OffsetFineFlattenToleranceMm, OutputToleranceMm());
    if (m_input && !prepared.isEmpty() && preparedTolerance == tolerance)
        return true;

    Release();
    if (!Core_Clipper::CheckFiniteBounds(shapes, &m_errorString))
        return false;
    for (Shape *shape : std::as_const(shapes)) {
        if (shape)
            shape->Flatten(prepared, tolerance);
    }
    preparedTolerance = tolerance;

    // Outlines turn counter-clockwise and holes clockwise by how deeply
    // other outlines contain them, whatever way they were drawn: the engine
    // fills by positive winding.
    {
        PathTree tree;
        tree.markHoles = true;
        tree.BuildFrom(QList<Shape *>(prepared.begin(), prepared.end()), false, false, false,
                       progress, progressMin, progressMin);
        for (PathShape *path : std::as_const(prepared)) {
            const PathTree::INFO *entry = tree.Find(path);
            if (!entry || !entry->closed)
                continue;
            const bool odd = entry->depth % 2 == 1;
            if ((entry->area >= 0.0f && odd) || (entry->area < 0.0f && !odd))
                path->Reverse();
        }
    }

    auto input = std::make_unique<EngineInput>();
    for (int i = 0; i < prepared.size(); ++i) {
        if (!Core_Clipper::AppendScaledRuns(prepared[i], OffsetUnitsPerMm,
                                            ClipperMaxCoordinateUnits, i, input->paths,
                                            &m_errorString))
            return false;
    }
    for (const Core_Clipper::SourcePath &path : input->paths) {
        for (const ClipperLib::IntPoint &p : path.points)
            input->maxMagnitudeUnits = std::max(
                { input->maxMagnitudeUnits, std::fabs(double(p.X)), std::fabs(double(p.Y)) });
    }
    m_input = std::move(input);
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

    QElapsedTimer timer;
    timer.start();
    if (!Prepare()) {
        qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
        return false;
    }
    const qint64 prepareMs = timer.restart();
    if (ReportProgress(0.1)) {
        m_errorString = QCoreApplication::translate("Offsetter", "The offset was cancelled.");
        return false;
    }
    if (m_input->paths.empty())
        return true;

    const double delta = double(offset) * OffsetUnitsPerMm;
    if (m_input->maxMagnitudeUnits + std::fabs(delta) >= ClipperMaxCoordinateUnits) {
        m_errorString = QCoreApplication::translate(
            "Offsetter", "The offset reaches too far for the geometry engine.");
        qWarning("Offsetter::Compute: %s", qPrintable(m_errorString));
        return false;
    }

    ClipperLib::JoinType joinType = ClipperLib::jtRound;
    ClipperLib::EndType openEndType = ClipperLib::etOpenRound;
    switch (corner) {
    case CornerSquare:
        joinType = ClipperLib::jtSquare;
        openEndType = ClipperLib::etOpenSquare;
        break;
    case CornerMiter:
        joinType = ClipperLib::jtMiter;
        openEndType = ClipperLib::etOpenButt;
        break;
    default:
        break;
    }

    ClipperLib::Paths solution;
    const bool ran = Core_Clipper::Guarded(
        "Offsetter::Compute",
        [&]() {
            ClipperLib::ClipperOffset engine(OffsetMiterLimit, EffectiveArcTolerance());
            for (const Core_Clipper::SourcePath &path : m_input->paths)
                engine.AddPath(path.points, joinType,
                               path.closed ? ClipperLib::etClosedPolygon : openEndType);
            engine.Execute(solution, delta);
        },
        &m_errorString);
    if (!ran)
        return false;
    const qint64 computeMs = timer.restart();
    if (ReportProgress(0.7)) {
        m_errorString = QCoreApplication::translate("Offsetter", "The offset was cancelled.");
        return false;
    }

    Layer *layer = Core_Clipper::MostUsedLayer(prepared);
    QList<PathShape *> outputs;
    outputs.reserve(qsizetype(solution.size()));
    for (size_t i = 0; i < solution.size(); ++i) {
        if (PathShape *path = Core_Clipper::MakePath(solution[i], OffsetUnitsPerMm, layer)) {
            if (!fast && arcFit)
                path->ArcFit(OffsetArcFitShareOfOutputTolerance * OutputToleranceMm());
            outputs.append(path);
        }
        if (progress && (i + 1) % OffsetProgressStridePaths == 0
            && ReportProgress(0.7 + 0.3 * double(i) / double(solution.size()))) {
            qDeleteAll(outputs);
            m_errorString = QCoreApplication::translate("Offsetter", "The offset was cancelled.");
            return false;
        }
    }
    if (vertexTags)
        CollectVertexTags(outputs, *vertexTags);

    if (outputs.size() == 1) {
        result = outputs.first();
    } else if (outputs.size() > 1) {
        auto *group = new GroupShape;
        for (PathShape *path : std::as_const(outputs))
            group->AddShape(path, false);
        result = group;
    }
    const qint64 buildMs = timer.elapsed();
    ReportProgress(1.0);
    if (DoLogging)
        qDebug("Offset prep: %lld compute: %lld build: %lld", prepareMs, computeMs, buildMs);
    return true;
}

// Each output vertex takes the tag of the nearest prepared vertex: a join
// lies at the offset distance from the corner it rounds, nearer to it than
// to any other vertex.
void Offsetter::CollectVertexTags(const QList<PathShape *> &outputs, QList<QList<int>> &tags) const
{
    SpatialPrimQuery index(64);
    index.SetShapes(prepared, SpatialPrimQuery::VertexAll, false);
    QHash<const PathShape *, int> ordinals;
    for (int i = 0; i < prepared.size(); ++i)
        ordinals.insert(prepared[i], i);

    const float startRadius = std::fabs(offset) + 2.0f / float(OffsetUnitsPerMm);
    QSet<SpatialPrimEntry> near;
    tags.reserve(tags.size() + outputs.size());
    for (const PathShape *path : outputs) {
        QList<int> pathTags;
        pathTags.reserve(path->verts.size());
        for (const VERT &vertex : path->verts) {
            const Point2 p = vertex.Pos();
            float radius = startRadius;
            bool searchedAll = false;
            while (!searchedAll) {
                searchedAll = !index.ShapesNear(p, radius, near);
                if (!near.isEmpty())
                    break;
                radius *= 2.0f;
                if (!std::isfinite(radius))
                    break;
            }
            int tag = -1;
            double best = std::numeric_limits<double>::infinity();
            for (const SpatialPrimEntry &entry : std::as_const(near)) {
                const Point2 d = entry.path->verts[entry.index].Pos() - p;
                const double distance = double(d.x) * d.x + double(d.y) * d.y;
                const int candidate = (ordinals.value(entry.path) << 16) | (entry.index & 0xFFFF);
                if (distance < best || (distance == best && candidate < tag)) {
                    best = distance;
                    tag = candidate;
                }
            }
            pathTags.append(tag);
        }
        tags.append(pathTags);
    }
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
