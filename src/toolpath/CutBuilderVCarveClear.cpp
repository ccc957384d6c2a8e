// V-carve clearing: a second, usually flat tool removes what the V-bit of
// the linked carve, inlay pocket or inlay plug would otherwise have to clear.
#include "toolpath/CutBuilder.h"

#include "geometry/MedialOffsetter.h"
#include "operations/Cut_VCarve.h"
#include "operations/ToolMap.h"
#include "shapeops/FindNestedShapes.h"
#include "shapes/EasyShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double VCarveClearDirectLinkMm = 25.0;
// Just past the plug's full width, so the first level clears round the outline.
constexpr double VCarveClearPlugMarginMm = 0.001953125;

QString VCarveClearText(const char *text)
{
    return QCoreApplication::translate("CutBuilder", text);
}

} // namespace

void CutBuilder::GenerateVCarveClearOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *clear = record->SettingsAs<Cut_VCarveClear>();
    const CutSetting *linked = record->op->GetNextLink();
    if (!clear || !linked)
        return;
    const int kind = linked->GetCutType();
    if (kind != CutSetting::VCarve && kind != CutSetting::VCarveInlayPlug
        && kind != CutSetting::VCarveInlayPocket)
        return;
    // A private copy: the linked operation's tool map is rebuilt here, and
    // nothing of it may change under the user.
    std::unique_ptr<Cut_VCarve> carve(static_cast<Cut_VCarve *>(linked->Copy()));
    if (kind == CutSetting::VCarve) {
        GenerateVCarveClearCommon(record, clear, carve.get(), carve->maxDepth, carve->useMaxDepth);
    } else if (kind == CutSetting::VCarveInlayPocket) {
        GenerateVCarveClearCommon(record, clear, carve.get(),
                                  static_cast<Cut_VCarveInlayPocket *>(carve.get())->inlayDepth,
                                  true);
    } else {
        GenerateVCarvePlugClear(record, clear, static_cast<Cut_VCarveInlayPlug *>(carve.get()));
    }
}

void CutBuilder::GenerateVCarveClearCommon(const std::shared_ptr<OP_INFO> &record,
                                           Cut_VCarveClear *clear, Cut_VCarve *carve,
                                           float maxDepth, bool useMaxDepth)
{
    Cut_Cnc *owner = record->op;
    const float savedPassDepth = clear->passDepth;
    const int base = opProgressBase;
    cncToolDef &vtool = carve->tool;
    VCarveToolInfo info;
    FindNestedShapes nested;
    if (!VCarve_CommonSetup(record, vtool, info, &nested))
        return;
    const int total = std::max(VCarvePrimCount(record->flatShapes), 1);
    vtool.profileChanged = true;
    if (useMaxDepth && maxDepth <= 0.0f) {
        AddOpWarning(owner,
                     VCarveClearText("The V-Carving operation '%1' (#%2) is set to limit the "
                                     "maximum depth, but has a zero Max Depth")
                         .arg(owner->name)
                         .arg(owner->opIndex + 1),
                     false);
        return;
    }
    const float coneHeight = vtool.toolMap()->tAt(1.0f) * float(info.toolLength);
    const float passDepth = std::min(clear->passDepth, coneHeight);
    clear->passDepth = passDepth;
    const double clearRadius = clear->tool.GetToolRadiusMm();
    const double maxOffset = useMaxDepth && maxDepth != 0.0f
        ? double(vtool.GetVOffsetAtHeight(maxDepth)) + clearRadius
        : 0.0;
    const float flatDepth = useMaxDepth ? maxDepth : 0.0f;

    QList<OFFSET_PASS> passes;
    bool cancelled = false;
    int done = 0;
    for (const FindNestedShapes::RESULT *area : std::as_const(nested.results)) {
        if (WasCancelled()) {
            cancelled = true;
            break;
        }
        QList<PathShape *> paths;
        for (Shape *shape : area->shapes) {
            if (PathShape *path = shape->GetPath())
                paths.append(path);
        }
        MedialOffsetter offsetter;
        const int weight = offsetter.Init(paths);
        if (WasCancelled()) {
            cancelled = true;
            break;
        }
        const int start = base + int(double(done) / total * 2000.0);
        const int span = int(double(weight) / total * 2000.0);
        done += weight;
        SetProgressValue(start + span * 3 / 4);
        bool produced = false;
        BuildVCarveOffsetPasses(record, carve, offsetter, maxOffset, clearRadius, passDepth,
                                flatDepth, false, produced, start, span, passes);
        SetProgressValue(start + span);
    }
    if (!cancelled && !WasCancelled())
        EmitOffsetPasses(record, passes, DepthOrderOf(clear));
    FreeOffsetPasses(passes);
    clear->passDepth = savedPassDepth;
}

void CutBuilder::GenerateVCarvePlugClear(const std::shared_ptr<OP_INFO> &record,
                                         Cut_VCarveClear *clear, Cut_VCarveInlayPlug *plug)
{
    cncToolDef &ptool = plug->tool;
    const double plugStart = plug->startDepth;
    const float savedPassDepth = clear->passDepth;
    VCarveToolInfo info;
    if (!VCarve_CommonSetup(record, ptool, info, nullptr))
        return;
    const VCarvePlugLevels levels = VCarvePlugLevelsFor(*plug, ptool, clear->passDepth);
    const double outer0
        = ptool.GetVOffsetAtHeight(float(levels.fitDepth + VCarveClearPlugMarginMm));
    clear->passDepth = float(levels.step);

    // Each level: round the plug's outline there, as far as the clearing
    // tool's centre may go.
    auto region = [&](double outOffset) {
        const EasyShape shapes(record->flatShapes, false);
        return (shapes + float(outOffset)) + -clear->tool.GetToolRadiusMm();
    };
    auto clearLevel = [&](const VCarvePlugLevel &level, QList<Shape *> &paths) {
        clear->finalDepth = float(level.depth + plugStart);
        OFFSET_PASS pass = VCarveLevelPass(*record, paths, plugStart, level.depth,
                                           level.previousDepth, VCarveClearDirectLinkMm);
        QList<QList<GroupShape *>> groups;
        BuildOffsetGroupsFor(record, paths, paths, 0.0, clear->stepOver, true, progressValue,
                             level.progressSpan, groups);
        for (const QList<GroupShape *> &list : std::as_const(groups))
            pass.groups.append(list);
        return pass;
    };
    QList<OFFSET_PASS> passes;
    const bool cancelled
        = !WalkVCarvePlugLevels(record, ptool, levels, outer0, 0.0, region, clearLevel, passes);
    if (!cancelled)
        EmitOffsetPasses(record, passes, DepthOrderOf(clear));
    FreeOffsetPasses(passes);
    clear->passDepth = savedPassDepth;
}
