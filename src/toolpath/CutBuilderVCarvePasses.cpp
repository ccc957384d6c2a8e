// Depth passes of a V-carve: at each pass depth the tool can stand anywhere
// a V offset inside the outline, so each pass traces that contour and clears
// what lies inside it.
#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "core/Logging.h"
#include "geometry/MedialOffsetter.h"
#include "operations/Cut_VCarve.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QDebug>

#include <algorithm>

namespace {

constexpr int VCarveMaxPassEstimate = 10000;
constexpr float VCarveSortLinkLimitMm = 0.01f;
constexpr double VCarveClearingDirectLinkMm = 25.0;

} // namespace

void CutBuilder::ResizeOffsetPassList(QList<OFFSET_PASS> &passes, int count)
{
    while (passes.size() < count) {
        OFFSET_PASS pass;
        pass.emission.retractAtEnd = true;
        pass.emission.reverseForConventional = true;
        pass.emission.firstLoopFeedScale = 1.0f;
        pass.emission.dupPointDistSq = VCarveSamePointSquaredMm2;
        passes.append(pass);
    }
}

void CutBuilder::BuildVCarveOffsetPasses(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                                         MedialOffsetter &offsetter, double maxOffset,
                                         double extraOffset, double passDepth, float flatDepth,
                                         bool clearLinked, bool &produced, int progressBase,
                                         int progressSpan, QList<OFFSET_PASS> &passes)
{
    produced = false;
    Cut_Cnc *cut = record->Settings();
    const bool clearing = record->opType == CutSetting::VCarveClear;
    const cncToolDef &vtool = carve->tool;
    if (DoLogging)
        qDebug() << "Starting offsets";
    const double maxR = offsetter.walker.GetMaxRadius(nullptr);

    int estimate = 1;
    if (passDepth > 0.0 && maxR > 0.0) {
        double previous = -1.0;
        for (;;) {
            if (estimate > VCarveMaxPassEstimate - 1) {
                estimate = VCarveMaxPassEstimate;
                break;
            }
            const double v = vtool.GetVOffsetAtHeight(float(estimate * passDepth));
            if (previous >= v)
                break;
            ++estimate;
            if (maxR < extraOffset + v) {
                --estimate;
                break;
            }
            previous = v;
        }
    }
    if (DoLogging)
        qDebug() << "Max offset:" << maxR << "Max passes:" << estimate;

    auto report = [&](double fraction) {
        if (progress && progressSpan > 0)
            SetProgressValue(progressBase + int(std::clamp(fraction, 0.0, 1.0) * progressSpan));
        return PumpAndCheckCancel();
    };

    double prevOffset = -1.0;
    double prevDepth = 0.0;
    for (int k = 1;; ++k) {
        bool more = maxOffset <= 0.0;
        double G = k * passDepth;
        if (flatDepth > 0.0f && G > flatDepth)
            G = flatDepth;
        cut->finalDepth = float(cut->startDepth + G);
        double H = vtool.GetVOffsetAtHeight(float(G)) + extraOffset;
        bool lastPass = false;
        if (maxOffset > 0.0) {
            if (maxOffset > H) {
                more = true;
            } else {
                H = maxOffset;
                lastPass = true;
            }
        }
        if (H <= prevOffset) {
            qWarning() << "VCarve: depth pass made no progress (offset" << H << ") - stopping";
            break;
        }
        if (DoLogging)
            qDebug() << cut->GetTypeAsText() << " pass:" << k << "passOffset =" << H;
        if (progress && report(double(k - 1) / estimate))
            return;

        offsetter.Reset();
        if (!offsetter.DoStep(H, 0.0, 0.0))
            break;
        const QList<Shape *> outline = offsetter.results;

        double s = 0.0;
        double rho = 0.0;
        if (clearing) {
            s = static_cast<Cut_Pocket *>(cut)->stepOver;
            rho = cut->tool.GetToolRadiusMm();
        } else {
            s = carve->stepOver;
            rho = vtool.GetToolRadiusMm();
            if (lastPass) {
                if (carve->useFinishStepover)
                    s = carve->finishStepOver;
                // The finishing walk cuts the flat-bottom outline itself.
                offsetter.Reset();
            }
        }

        int loops = 0;
        if (!clearLinked && s > 0.0) {
            for (int i = 0;; ++i) {
                const double offset = (i + 1) * s + H;
                const bool ok = offsetter.DoStep(offset, s, rho);
                if (maxR > 0.0 && offset > maxR && ok) {
                    qWarning() << "VCarve: offset" << offset << "exceeds max radius" << maxR
                               << "- stopping stepover loop";
                    break;
                }
                if (progress && progressSpan > 0)
                    SetProgressValue(
                        progressBase
                        + int(std::clamp((k - 1 + 0.5) / estimate, 0.0, 1.0) * progressSpan));
                if (PumpAndCheckCancel()) {
                    if (lastPass)
                        qDeleteAll(outline);
                    qDeleteAll(offsetter.results);
                    offsetter.Reset();
                    return;
                }
                if (!ok)
                    break;
                ++loops;
            }
            if (s > rho)
                offsetter.DoFinalLargeOffsetStep(H, s, rho);
        }
        if (DoLogging)
            qDebug() << "Built" << loops << "offsets for depth pass" << k;

        offsetter.FinalizePass();
        QList<Shape *> loopsList;
        offsetter.CopyResultsTo(loopsList, true);
        QList<GroupShape *> sorted;
        SortOffsets(offsetter.tree, sorted, VCarveSortLinkLimitMm, loopsList, true);

        ResizeOffsetPassList(passes, k);
        OFFSET_PASS &pass = passes[k - 1];
        const float T = record->stockTopZ - cut->startDepth;
        OFFSET_EMIT &emission = pass.emission;
        emission.rapidZ
            = k == 1 ? record->stockTopZ + record->plungeClearance : T + record->plungeClearance;
        emission.cutZ = float(T - G);
        emission.rampTopZ = float(T - prevDepth);
        emission.linkBaseZ = emission.rampTopZ;
        emission.maxDirectLink = clearing ? VCarveClearingDirectLinkMm : 1.5 * s;
        emission.linkLift
            = !clearLinked && !clearing ? DepthRegionCuspHeight(vtool, carve->stepOver) : 0.0f;
        emission.regions = nullptr;
        emission.region = nullptr;
        emission.noLiftLinkHalf = 0.0f;
        emission.retractAtEnd = true;
        emission.endRetractZ = 0.0f;
        emission.useEndRetractZ = false;
        emission.reverseForConventional = true;
        emission.firstLoopFeedScale = 1.0f;
        emission.dupPointDistSq = VCarveSamePointSquaredMm2;
        emission.rasterLinks = false;
        emission.restDescentAreas = nullptr;
        emission.restBoundary = nullptr;
        pass.finalDepth = float(cut->startDepth + G);
        pass.areas.append(outline);
        pass.groups.append(sorted);
        if (lastPass && !clearing)
            pass.ownedShapes.append(outline);
        offsetter.Reset();
        produced = true;

        prevDepth = G;
        prevOffset = H;
        if (lastPass || !more)
            break;
    }
}
