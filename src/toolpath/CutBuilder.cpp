#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "core/ProgressReporter.h"
#include "operations/Cut_Kinds.h"
#include "shapes/ArrayShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMap>

#include <atomic>
#include <cmath>

namespace {

// Generations run on worker threads, often several at once.
std::atomic<int> s_generating { 0 };

QString tr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("CutBuilder", text, comment);
}

// Marks the process as generating for the lifetime of one Generate.
class GeneratingScope {
public:
    GeneratingScope() { ++s_generating; }
    ~GeneratingScope() { --s_generating; }
    GeneratingScope(const GeneratingScope &) = delete;
    GeneratingScope &operator=(const GeneratingScope &) = delete;
};

bool IsCircleShape(Shape *shape)
{
    if (shape->GetType() == ShapeType::Ellipse)
        return static_cast<EllipseShape *>(shape)->IsCircle();
    PathShape *path = shape->GetPath();
    return !path || path->IsCircle();
}

int TabCount(const QList<Shape *> &shapes)
{
    int count = 0;
    for (Shape *shape : shapes)
        count += int(shape->Tabs(true, false).size());
    return count;
}

QString MessageBlock(const QList<std::shared_ptr<OP_INFO>> &records, bool errors)
{
    QString text;
    for (const auto &record : records) {
        const QStringList &messages = errors ? record->op->errors : record->op->warnings;
        if (messages.isEmpty())
            continue;
        // The description holds the user's operation name: outside text in a rich box.
        text += QStringLiteral("<em>") + Core_Message::Escaped(record->op->description)
            + QStringLiteral("</em><ul>");
        for (const QString &message : messages)
            text += QStringLiteral("<li>") + message + QStringLiteral("<br/></li>");
        text += QStringLiteral("</ul>");
    }
    return text;
}

} // namespace

CutBuilder::CutBuilder() = default;

CutBuilder::~CutBuilder() { Release(); }

void CutBuilder::Release()
{
    HandleDeleteLater();
    opInfos.clear();
    flatSources.clear();
    depGraph.Reset();
}

void CutBuilder::SetFlag(FLAG flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~uint32_t(flag);
}

void CutBuilder::HandleDeleteLater()
{
    qDeleteAll(deleteLater);
    deleteLater.clear();
}

bool CutBuilder::IsGenerating() { return s_generating > 0; }

QString CutBuilder::BusyMessage()
{
    return tr("Toolpaths are being generated. Wait until they are finished, then try again.");
}

bool CutBuilder::RefuseWhileGenerating(QString *message)
{
    if (!IsGenerating())
        return false;
    if (message)
        *message = BusyMessage();
    else
        Core_Message::ShowError(tr("Generating Toolpaths"), BusyMessage());
    return true;
}

bool CutBuilder::WasCancelled() const { return ProgressReporter::IsCancelled(progress); }

bool CutBuilder::PumpAndCheckCancel() const
{
    QCoreApplication::processEvents();
    return WasCancelled();
}

void CutBuilder::SetProgressValue(int value)
{
    progressValue = value;
    if (progress)
        progress->SetValue(value);
}

QList<Shape *> CutBuilder::GatherShapes(OperationsManager *operations, Cut_Cnc *op) const
{
    QList<Shape *> shapes = operations->GetShapesForOperation(op);
    AddAutoLayerShapesFor(shapes, op);
    if (currentPageOnly) {
        shapes.removeIf([this](Shape *shape) { return !IsShapeAllowedForCurrentPage(shape); });
    }
    return shapes;
}

void CutBuilder::Generate(OperationsManager *operations, Point2 &start, CNCProjectSetup &setup,
                          const DeviceCapabilities &device)
{
    if (RefuseWhileGenerating()) {
        aborted = true;
        return;
    }
    GeneratingScope generating;

    // 1. Reset.
    PathOutputHelper::ResetStats();
    HandleDeleteLater();
    bakedShapes.clear();
    flatSources.clear();
    aborted = false;
    runTroubleshooter = false;
    computedCount = 0;
    QElapsedTimer clock;
    clock.start();

    // 2. Project heights.
    setup.UpdateComputedValues();
    toolPos = start;
    projectSetup = &setup;

    // 3. A copy of the list, so the run sees one list whatever happens to it.
    QList<Cut_Cnc *> ops;
    if (operations) {
        for (CutSetting *setting : operations->GetOperations()) {
            if (auto *op = dynamic_cast<Cut_Cnc *>(setting))
                ops.append(op);
        }
    }

    // 4. Arrays: baked once, before the records, so their copies are linked.
    QSet<ArrayShape *> arrays;
    QList<ArrayShape *> arrayOrder;
    for (Cut_Cnc *op : std::as_const(ops)) {
        if (!op->doOutput)
            continue;
        for (Shape *shape : GatherShapes(operations, op)) {
            QSet<ArrayShape *> found;
            RecursivelyFindUsedArrays(shape, found, true);
            for (ArrayShape *array : std::as_const(found)) {
                if (!arrays.contains(array)) {
                    arrays.insert(array);
                    arrayOrder.append(array);
                }
            }
        }
    }
    for (ArrayShape *array : std::as_const(arrayOrder))
        BakeArrayShapes(array, operations);

    // 5. Tool numbers on a machine with an automatic tool changer.
    if (device.hasAtc) {
        QMap<int, QByteArray> hashes;
        for (Cut_Cnc *op : std::as_const(ops)) {
            if (!op->doOutput)
                continue;
            op->tool.CalculateHash();
            const auto found = hashes.constFind(op->tool.index);
            if (found == hashes.cend()) {
                hashes.insert(op->tool.index, op->tool.hash);
            } else if (*found != op->tool.hash) {
                Core_Message::ShowError(
                    tr("Automatic Tool Changer Issue"),
                    tr("Your device has an ATC enabled but at least 2 tools use the same tool "
                       "number. Unable to proceed.",
                       "ATC means automatic tool changer."));
                aborted = true;
                return;
            }
        }
    }

    // 6. Records.
    bool errorsThisRun = false;
    int toCompute = 0;
    for (int i = 0; i < ops.size(); ++i) {
        Cut_Cnc *op = ops.at(i);
        op->opIndex = i;
        auto record = std::make_shared<OP_INFO>();
        record->op = op;
        record->opIndex = i;
        record->opType = op->GetCutType();
        record->shapes = GatherShapes(operations, op);
        record->shapes.removeIf([](Shape *shape) {
            return shape->GetLayer() && shape->GetLayer()->kind == Layer::ToolKind;
        });
        SetOpInfoZValues(record, setup);

        record = ValidateCachedOp(record);
        op->description = GetOperationDescription(op);
        if (!op->doOutput)
            continue;

        if (record->opType == CutSetting::Bore && !record->cached) {
            const qsizetype before = record->shapes.size();
            record->shapes.removeIf([](Shape *shape) { return !IsCircleShape(shape); });
            if (record->shapes.isEmpty() && before > 0) {
                AddOpWarning(op, tr("contains no circle shapes and will be skipped"), false);
            } else if (record->shapes.size() < before) {
                AddOpWarning(op, tr("contains one or more non-circle shapes that will be skipped."),
                             false);
            }
        }
        if (record->shapes.isEmpty())
            continue;

        if (record->opType == CutSetting::Profile) {
            const CNCTabs &tabs = static_cast<Cut_Profile *>(op)->Tabs;
            if (tabs.enabled) {
                if (TabCount(record->shapes) == 0) {
                    AddOpWarning(op,
                                 tr("Tabs are enabled, but no tabs were created.<br>%1%1 - This "
                                    "generally indicates you did not define tabs on any shape.")
                                     .arg(descIndent),
                                 false);
                } else if (tabs.tabType != CNCTabs::FullRetract && tabs.thickness < 0.01f) {
                    AddOpError(op,
                               tr("Tabs are enabled on this operation but your tabs are not set "
                                  "to Full Retract<br/>%1%1 and you have not specified a Tab "
                                  "Height.")
                                   .arg(descIndent));
                    errorsThisRun = true;
                }
            }
        }
        opInfos.append(record);
        if (!record->cached)
            ++toCompute;
    }

    // 7. Progress.
    std::unique_ptr<ProgressReporter> modal;
    if (m_externalProgress) {
        progress = m_externalProgress;
        progress->SetRange(0, 2000 * toCompute);
        progress->SetValue(0);
    } else {
        modal = ProgressReporter::CreateModal(tr("Computing operation paths..."), 0,
                                              2000 * toCompute);
        progress = modal.get();
    }
    QCoreApplication::processEvents();

    // 8. Validation and generation.
    int generated = 0;
    for (const auto &record : std::as_const(opInfos)) {
        Cut_Cnc *op = record->op;
        if (!op->doOutput)
            continue;
        if (Validate(record, setup))
            errorsThisRun = true;
        bool anyErrors = errorsThisRun;
        for (const auto &other : std::as_const(opInfos))
            anyErrors = anyErrors || !other->op->errors.isEmpty();
        if (anyErrors)
            continue;
        for (Shape *shape : std::as_const(record->shapes)) {
            if (!usedShapes.contains(shape))
                usedShapes.append(shape);
        }
        if (record->cached)
            continue;

        for (Shape *shape : std::as_const(record->shapes))
            RecursivelyFlattenShapes(shape, record->flatShapes);
        opProgressBase = 2000 * generated;
        if (progress) {
            SetProgressValue(opProgressBase);
            progress->SetText(tr("Computing operation paths..."));
        }
        GenerateRecord(record);
        if (WasCancelled()) {
            aborted = true;
            break;
        }
        PrependFirstSafeZ(setup, record);
        PromoteToCachedOp(record);
        ++generated;
    }
    computedCount = generated;

    // 9. Wrap-up.
    if (progress)
        progress->SetValue(2000 * toCompute);
    progress = nullptr;
    modal.reset();
    QCoreApplication::processEvents();
    qDebug().noquote() << "CutBuilder took:" << clock.elapsed() << "ms";

    // 10. Summary.
    ShowSummary(errorsThisRun);
}

void CutBuilder::GenerateRecord(const std::shared_ptr<OP_INFO> &record)
{
    auto label = [this](const char *text) {
        if (progress)
            progress->SetText(tr(text));
    };
    switch (record->opType) {
    case CutSetting::Drill:
        label("Computing Drill...");
        GenerateDrillOp(record);
        break;
    case CutSetting::DogBoneSlot:
        label("Computing Dogbone...");
        GenerateDogBoneSlotOp(record);
        break;
    case CutSetting::ThreadMilling:
        label("Computing Thread Milling...");
        GenerateThreadMillingOp(record);
        break;
    case CutSetting::Profile:
        if (static_cast<Cut_Profile *>(record->op)->useTrochoidal) {
            label("Computing Trochoidal Profile...");
            AddOpWarning(record->op,
                         tr("Toolpaths for this kind of operation can't be generated by this "
                            "version; it will be skipped."),
                         false);
            break;
        }
        label("Computing Profile...");
        GenerateProfileOp(record, false);
        break;
    case CutSetting::Bore:
        label("Computing Bore...");
        GenerateProfileOp(record, true);
        break;
    case CutSetting::Chamfer:
        label("Computing Chamfer Profile...");
        GenerateChamferOp(record);
        break;
    case CutSetting::Flute:
        label("Computing Flute op...");
        GenerateFluteOp(record);
        break;
    case CutSetting::VCarve:
        label("Computing V-Carving...");
        GenerateVCarveOp(record);
        break;
    case CutSetting::VCarveClear:
        label("Computing V-Carve Clearing...");
        GenerateVCarveClearOp(record);
        break;
    case CutSetting::VCarveInlayPlug:
        label("Computing V-Carve Inlay Plug...");
        GenerateVCarveInlayPlugOp(record);
        break;
    case CutSetting::VCarveInlayPocket:
        label("Computing V-Carve Inlay Pocket...");
        GenerateVCarveInlayPocketOp(record);
        break;
    case CutSetting::Pocket:
        label("Computing Pocket...");
        GeneratePocketOp(record, false, nullptr);
        break;
    case CutSetting::RestPocket:
        label("Computing Rest Pocket...");
        GenerateRestPocketOp(record);
        break;
    case CutSetting::Surfacing:
        label("Computing Surfacing op...");
        GenerateSurfacingOp(record);
        break;
    case CutSetting::Face:
        label("Computing Face op...");
        GenerateFaceOp(record);
        break;
    case CutSetting::FemalePocket:
        // An inlay half that cut nothing would pass for a finished job.
        GenerateFemalePocketOp(record);
        break;
    case CutSetting::MaleInlay:
        GenerateMaleInlayOp(record);
        break;
    case CutSetting::Image:
        // No toolpath of its own; the empty record is still cached.
        break;
    default:
        // A kind whose generator this build lacks must not pass as an empty
        // success: the user sees why nothing is cut.
        AddOpWarning(record->op,
                     tr("Toolpaths for this kind of operation can't be generated by this "
                        "version; it will be skipped."),
                     false);
        break;
    }
}

bool CutBuilder::Validate(const std::shared_ptr<OP_INFO> &record, const CNCProjectSetup &setup)
{
    Cut_Cnc *op = record->op;
    const int kind = op->GetCutType();
    const float thickness = setup.maxDepth;
    const int errorsBefore = int(op->errors.size());
    auto warn = [op](const QString &text) { AddOpWarning(op, text, false); };
    auto error = [op](const QString &text) { AddOpError(op, text); };
    const auto *drill = dynamic_cast<const Cut_Drill *>(op);
    const bool spotOrSink = drill
        && (drill->drillEntryType == Cut_Drill::Spot
            || drill->drillEntryType == Cut_Drill::Countersink);

    if (kind != CutSetting::Drill && kind != CutSetting::Relief && kind != CutSetting::Texturing
        && op->passDepth >= op->tool.lengthMm)
        warn(tr("Has the Pass Depth set greater than the flute length of the tool"));
    if (kind == CutSetting::Chamfer && static_cast<Cut_Chamfer *>(op)->chamferWidth <= 0.0f)
        warn(tr("Has zero chamfer width"));
    const bool depthOrderExempt = kind == CutSetting::Chamfer || kind == CutSetting::Texturing
        || kind == CutSetting::VCarve || kind == CutSetting::VCarveClear
        || kind == CutSetting::VCarveInlayPlug || kind == CutSetting::VCarveInlayPocket
        || kind == CutSetting::ThreadMilling || spotOrSink;
    if (!depthOrderExempt && op->startDepth >= op->finalDepth)
        warn(tr("Has the Final Depth set less than or equal to Start Depth"));
    if (const auto *texturing = dynamic_cast<const Cut_Texturing *>(op)) {
        if (texturing->maxLength <= 0.0f)
            error(tr("Has a zero Max Length"));
        else if (texturing->maxLength < texturing->minLength)
            warn(tr("Has the Max Length set less than the Min Length"));
    }
    if (kind == CutSetting::VCarve) {
        const auto *carve = static_cast<const Cut_VCarve *>(op);
        if (carve->useMaxDepth && carve->maxDepth <= 0.0f)
            error(tr("Is set to limit the maximum depth, but has a zero Max Depth"));
    }
    if (op->startDepth > thickness)
        warn(tr("Has the Start Depth set below the bottom of the workpiece"));
    if (op->tool.type != cncToolDef::Scribe && op->spindleSpeed < 1.0f)
        error(tr("Has a spindle speed set below 1 RPM<br>%1%1 - 0 RPM is only allowed for a SCRIBE "
                 "tool")
                  .arg(descIndent));
    if (drill && drill->drillEntryType == Cut_Drill::Peck && op->passDepth == 0.0f)
        error(tr("Is set to Peck drilling, but has a zero Peck Depth"));
    if (kind != CutSetting::Drill && kind != CutSetting::Texturing
        && kind != CutSetting::ThreadMilling && op->passDepth == 0.0f)
        error(tr("Has a zero Pass Depth"));
    if (const auto *pocket = dynamic_cast<const Cut_Pocket *>(op)) {
        if (pocket->stepOver <= 0.001f)
            error(tr("Has a zero Stepover"));
    }
    if (drill
        && Cut_Drill::getCutDepth(op->tool, op->finalDepth, drill->useBitTip) - thickness > 0.01f)
        warn(QCoreApplication::translate("QObject",
                                         "Will drill so the tip of the bit will pierce into the "
                                         "bed."));
    if (const auto *thread = dynamic_cast<const Cut_ThreadMilling *>(op)) {
        const auto result = Cut_ThreadMilling::ValidateInputs(
            thread->majorDiameter, thread->minorDiameter, thread->threadDepth,
            Cut_ThreadMilling::ThreadType(thread->threadType), op->tool);
        if (result.depthExceedsToolLength)
            error(Cut_ThreadMilling::MsgDepthExceedsToolLength());
        if (result.deltaExceedsTool)
            error(Cut_ThreadMilling::MsgDeltaExceedsTool());
        if (result.internalBoreTooNarrow)
            error(Cut_ThreadMilling::MsgInternalBoreTooNarrow());
    }
    // Settings that would hang or exhaust generation (non-finite numbers, a
    // step that never advances) stop the operation too; the table above
    // already names the common ones, so these are only added when it did not.
    if (int(op->errors.size()) == errorsBefore) {
        for (const QString &message : op->ValidateForGeneration())
            error(message);
    }
    return int(op->errors.size()) > errorsBefore;
}

void CutBuilder::ShowSummary(bool errorsThisRun)
{
    int warningCount = 0;
    int errorCount = 0;
    bool troubleshoot = false;
    for (const auto &record : std::as_const(opInfos)) {
        warningCount += int(record->op->warnings.size());
        errorCount += int(record->op->errors.size());
        troubleshoot = troubleshoot || record->op->troubleshoot;
    }
    troubleshoot = troubleshoot && offerTroubleshooter;

    if (errorsThisRun || errorCount > 0) {
        QString text = MessageBlock(opInfos, true);
        const QString title = tr("Error while generating cuts");
        if (troubleshoot) {
            text += QStringLiteral("<em>") + tr("Would you like to run the troubleshooter?")
                + QStringLiteral("</em><ul>");
            runTroubleshooter = Core_Message::ShowError(title, text, true, true);
        } else {
            Core_Message::ShowError(title, text);
        }
        aborted = true;
        return;
    }
    if (warningCount == 0)
        return;

    const QString text = MessageBlock(opInfos, false);
    const QString title = tr("Troubleshooting");
    const QString pad8(8, QLatin1Char(' '));
    const QString pad24(24, QLatin1Char(' '));
    const QString ignore = pad8 + tr("Ignore Warnings and Continue") + pad8;
    const QString cancel = pad24 + tr("Cancel") + pad24;
    if (troubleshoot) {
        const QString trouble = pad24 + tr("Troubleshoot") + pad24;
        const int choice
            = Core_Message::ShowWarnThreeChoices(title, text, ignore, trouble, cancel, 2);
        if (choice == 1) {
            aborted = true;
            runTroubleshooter = true;
        } else if (choice != 0) {
            aborted = true;
        }
    } else if (!Core_Message::ShowWarnTwoChoices(title, text, ignore, cancel, false)) {
        aborted = true;
    }
}

Rect2 CutBuilder::GetOutputBounds() const
{
    Rect2 bounds;
    bool first = true;
    for (const auto &record : opInfos) {
        for (int i = 0; i < record->paths.size(); ++i) {
            Shape *shape = record->paths.at(i);
            if (i == 0 && shape->GetType() == ShapeType::Path) {
                auto *path = static_cast<PathShape *>(shape);
                if (path->verts.size() == 2 && path->prims.size() == 1
                    && path->verts.at(0).vx == ToolpathNoXY)
                    continue;
            }
            const Rect2 pathBounds = *shape->GetBounds();
            if (first)
                bounds = pathBounds;
            else
                bounds.Include(pathBounds);
            first = false;
        }
    }
    return bounds;
}
