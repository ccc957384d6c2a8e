#include "BooleanOperator.h"

#include "geometry/Core_Clipper.h"

#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"
#include "core/GeometryTolerances.h"
#include "core/ProgressReporter.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace {

// Arcs refitted into results follow them within this share of the output
// tolerance.
constexpr float BooleanArcFitShareOfOutputTolerance = 0.25f;

ClipperLib::ClipType booleanClipType(BoolOpType op)
{
    switch (op) {
    case BoolOp_Intersect:
        return ClipperLib::ctIntersection;
    case BoolOp_Union:
        return ClipperLib::ctUnion;
    case BoolOp_Xor:
        return ClipperLib::ctXor;
    default:
        return ClipperLib::ctDifference;
    }
}

// The polygon as a closed path, merging runs of near-coincident points.
PathShape *booleanResultPath(const ClipperLib::Path &polygon, Layer *layer)
{
    auto *path = new PathShape;
    const double inverse = 1.0 / BooleanUnitsPerMm;
    QList<VERT> verts;
    QList<PRIM> prims;
    verts.reserve(qsizetype(polygon.size()));
    prims.reserve(qsizetype(polygon.size()));
    double lastX = 0.0;
    double lastY = 0.0;
    for (const ClipperLib::IntPoint &point : polygon) {
        const double x = double(point.X) * inverse;
        const double y = double(point.Y) * inverse;
        if (verts.isEmpty()) {
            verts.append(VERT(float(x), float(y)));
        } else if (std::fabs(x - lastX) < BooleanMergeDistanceMm
                   && std::fabs(y - lastY) < BooleanMergeDistanceMm) {
            const double midX = 0.5 * (x + lastX);
            const double midY = 0.5 * (y + lastY);
            verts.last().SetPos(Point2(float(midX), float(midY)));
            lastX = midX;
            lastY = midY;
            continue;
        } else {
            verts.append(VERT(float(x), float(y)));
            prims.append(PRIM(PRIM_LINE, int(verts.size()) - 2, int(verts.size()) - 1));
        }
        lastX = x;
        lastY = y;
    }
    if (verts.isEmpty()) {
        delete path;
        return nullptr;
    }
    if (!prims.isEmpty())
        prims.append(PRIM(PRIM_LINE, int(verts.size()) - 1, 0));
    path->verts = std::move(verts);
    path->prims = std::move(prims);
    if (layer && layer->perShape)
        path->SetLayer(new Layer(*layer));
    else
        path->SetLayer(layer);
    return path;
}

} // namespace

BooleanOperator::BooleanOperator() = default;

BooleanOperator::~BooleanOperator() { Release(); }

void BooleanOperator::Release()
{
    if (!pathsSupplied) {
        qDeleteAll(subjectPaths);
        qDeleteAll(clipPaths);
    }
    subjectPaths.clear();
    clipPaths.clear();
}

bool BooleanOperator::Compute(BoolOpType op, bool coarseRun, bool refitArcsRun)
{
    coarse = coarseRun;
    refitArcs = refitArcsRun;
    result = nullptr;
    m_errorString.clear();

    const float tolerance
        = coarse ? BooleanCoarseFlattenToleranceMm : BooleanFineFlattenToleranceMm;
    if (!pathsSupplied) {
        Release();
        if (!Core_Clipper::CheckFiniteBounds({ subjectShape, clipShape }, &m_errorString)) {
            qWarning("BooleanOperator::Compute: %s", qPrintable(m_errorString));
            return false;
        }
        if (subjectShape)
            subjectShape->Flatten(subjectPaths, tolerance);
        if (clipShape)
            clipShape->Flatten(clipPaths, tolerance);
    }

    const qsizetype total = subjectPaths.size() + clipPaths.size();
    std::unique_ptr<ProgressReporter> modal;
    ProgressReporter *reporter = progress;
    if (!reporter && !quiet && total > 0) {
        modal = ProgressReporter::CreateModal(QString(), 0, int(total));
        reporter = modal.get();
    }
    if (reporter) {
        reporter->SetRange(0, int(total));
        reporter->SetValue(0);
    }

    // Every line run goes in as a closed polygon: an open operand counts as
    // closed by the segment back to its start.
    std::vector<Core_Clipper::SourcePath> subject;
    std::vector<Core_Clipper::SourcePath> clip;
    const double limit = ClipperMaxCoordinateUnits;
    for (int i = 0; i < subjectPaths.size(); ++i) {
        if (!Core_Clipper::AppendScaledRuns(subjectPaths[i], BooleanUnitsPerMm, limit, i, subject,
                                            &m_errorString)) {
            qWarning("BooleanOperator::Compute: %s", qPrintable(m_errorString));
            return false;
        }
    }
    if (reporter) {
        reporter->SetValue(int(subjectPaths.size()));
        if (reporter->IsCancelled()) {
            m_errorString
                = QCoreApplication::translate("BooleanOperator", "The operation was cancelled.");
            return false;
        }
    }
    for (int i = 0; i < clipPaths.size(); ++i) {
        if (!Core_Clipper::AppendScaledRuns(clipPaths[i], BooleanUnitsPerMm, limit, i, clip,
                                            &m_errorString)) {
            qWarning("BooleanOperator::Compute: %s", qPrintable(m_errorString));
            return false;
        }
    }
    if (reporter) {
        reporter->SetValue(int(total));
        if (reporter->IsCancelled()) {
            m_errorString
                = QCoreApplication::translate("BooleanOperator", "The operation was cancelled.");
            return false;
        }
    }

    ClipperLib::Paths solution;
    const bool ran = Core_Clipper::Guarded(
        "BooleanOperator::Compute",
        [&]() {
            ClipperLib::Clipper clipper;
            for (const Core_Clipper::SourcePath &path : subject)
                clipper.AddPath(path.points, ClipperLib::ptSubject, true);
            for (const Core_Clipper::SourcePath &path : clip)
                clipper.AddPath(path.points, ClipperLib::ptClip, true);
            clipper.Execute(booleanClipType(op), solution, ClipperLib::pftEvenOdd,
                            ClipperLib::pftEvenOdd);
        },
        &m_errorString);
    if (!ran)
        return false;

    QList<PathShape *> operands = subjectPaths;
    operands += clipPaths;
    Layer *layer = Core_Clipper::MostUsedLayer(operands);

    QList<PathShape *> outputs;
    outputs.reserve(qsizetype(solution.size()));
    for (const ClipperLib::Path &polygon : solution) {
        if (PathShape *path = booleanResultPath(polygon, layer)) {
            if (!coarse && refitArcs)
                path->ArcFit(BooleanArcFitShareOfOutputTolerance * OutputToleranceMm());
            outputs.append(path);
        }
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
