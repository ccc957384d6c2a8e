// The operation records: heights, the operation cache, descriptions,
// messages and the first safe move.
#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "operations/Cut_Cnc.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

void CutBuilder::SetOpInfoZValues(const std::shared_ptr<OP_INFO> &record,
                                  const CNCProjectSetup &setup)
{
    record->stockTopZ = setup.stockTopZ;
    record->stockBottomZ = setup.stockBottomZ;
    record->retractZ = setup.retractHeightZ;
    record->safeZ = setup.safeHeightZ;
    record->plungeClearance = 0.2f * (setup.useRetractZ ? setup.retractZ : setup.safeZ);
}

std::shared_ptr<OP_INFO> CutBuilder::ValidateCachedOp(const std::shared_ptr<OP_INFO> &record)
{
    Cut_Cnc *op = record->op;
    const std::shared_ptr<OP_INFO> cached = op->opCache;
    bool reuse = bool(cached);
    reuse = reuse && cached->retractZ == record->retractZ && cached->safeZ == record->safeZ
        && cached->stockBottomZ == record->stockBottomZ
        && cached->plungeClearance == record->plungeClearance
        && cached->stockTopZ == record->stockTopZ;
    // The same shapes in the same order, not merely as many: another page or
    // a swapped shape must never reuse toolpaths made for different shapes.
    reuse = reuse && cached->shapes == record->shapes;
    if (reuse) {
        for (Shape *shape : std::as_const(record->shapes)) {
            if (shape->HasFlag(ShapeFlag::toolpathDirty)) {
                reuse = false;
                break;
            }
        }
    }
    if (reuse)
        return cached;
    op->Uncache();
    return record;
}

void CutBuilder::PromoteToCachedOp(const std::shared_ptr<OP_INFO> &record)
{
    if (record->cached)
        return;
    for (Shape *shape : std::as_const(record->shapes))
        shape->ClearFlags(ShapeFlag::toolpathDirty);
    record->op->opCache = record;
    record->cached = true;
    for (qsizetype i = record->paths.size() - 1; i >= 0; --i) {
        Shape *shape = record->paths.at(i);
        if (shape->GetType() != ShapeType::Path)
            continue;
        const auto *path = static_cast<const PathShape *>(shape);
        for (qsizetype v = path->verts.size() - 1; v >= 0; --v) {
            const VERT &vertex = path->verts.at(v);
            if (vertex.vx != ToolpathNoXY && vertex.vy != ToolpathNoXY) {
                toolPos = vertex.Pos();
                return;
            }
        }
    }
}

QString CutBuilder::GetOperationDescription(const CutSetting *op)
{
    if (!op)
        return QString();
    const QString typeText = op->GetTypeAsText();
    const auto *cnc = dynamic_cast<const Cut_Cnc *>(op);
    const int index = cnc ? cnc->opIndex : 0;
    const QString toolName = op->tool.GetDisplayName();
    if (op->name.contains(typeText, Qt::CaseInsensitive)) {
        // One pass, so a "%1" inside a name is never substituted again.
        return QCoreApplication::translate("CutBuilder", "Operation #%1 (%2) -> %3")
            .arg(QString::number(index + 1), op->name, toolName);
    }
    return QCoreApplication::translate("CutBuilder", "Operation #%1 (%3 %2) -> %4")
        .arg(QString::number(index + 1), op->name, typeText, toolName);
}

void CutBuilder::AddOpWarning(Cut_Cnc *op, const QString &text, bool troubleshoot)
{
    if (!op->warnings.contains(text))
        op->warnings.append(text);
    if (troubleshoot)
        op->troubleshoot = true;
}

void CutBuilder::AddOpError(Cut_Cnc *op, const QString &text)
{
    if (!op->errors.contains(text))
        op->errors.append(text);
}

void CutBuilder::PrependFirstSafeZ(const CNCProjectSetup &setup,
                                   const std::shared_ptr<OP_INFO> &record)
{
    if (record->paths.isEmpty())
        return;
    PathOutputHelper out;
    out.SetOperation(record);
    auto *path = new PathShape;
    record->paths.insert(0, path);
    out.path = path;
    out.SetXY(ToolpathNoXY, ToolpathNoXY);
    out.SetSpindle(0.0f);
    out.SetZ(setup.safeHeightZ);
    out.SetFeed(0.0f);
    out.AppendMove(false);
    out.AppendMove(true);
    out.EndPath();
}
