#include "UndoOperationRecords.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "operations/Cut_Cnc.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

OperationsManager *operationRecordsManager() { return Globs::Operations(); }

// Drops the cached toolpaths of the operation and of its chain.
void operationRecordsUncacheChain(CutSetting *op)
{
    if (auto *cnc = dynamic_cast<Cut_Cnc *>(op))
        cnc->UncacheLinked();
    else if (op)
        op->Uncache();
}

int operationRecordsIndexOf(const CutSetting *op)
{
    OperationsManager *manager = operationRecordsManager();
    return manager ? int(manager->GetOperations().indexOf(const_cast<CutSetting *>(op))) : -1;
}

// The whole chain of op from its first to its last operation.
QList<CutSetting *> operationRecordsChain(CutSetting *op)
{
    QList<CutSetting *> before;
    for (CutSetting *p = op->GetPrevLink(); p && p != op && !before.contains(p);
         p = p->GetPrevLink())
        before.prepend(p);
    QList<CutSetting *> chain = before;
    chain.append(op);
    for (CutSetting *n = op->GetNextLink(); n && !chain.contains(n); n = n->GetNextLink())
        chain.append(n);
    return chain;
}

void operationRecordsRelink(const QList<CutSetting *> &order)
{
    for (int i = 0; i < order.size(); ++i) {
        order.at(i)->SetPrevLink(i > 0 ? order.at(i - 1) : nullptr);
        order.at(i)->SetNextLink(i + 1 < order.size() ? order.at(i + 1) : nullptr);
    }
}

} // namespace

// --- Adding -------------------------------------------------------------------------------

UndoAddCutOperation::UndoAddCutOperation(CutSetting *op, const QList<Shape *> &shapes, int index)
    : m_op(op)
    , m_shapes(shapes)
    , m_index(index)
{
    Redo();
}

UndoAddCutOperation::~UndoAddCutOperation()
{
    if (m_ownsOp)
        delete m_op;
}

QString UndoAddCutOperation::GetName() const
{
    return QCoreApplication::translate("UndoAddCutOperations", "Add Operation",
                                       "undo name for 'Add Operation'");
}

void UndoAddCutOperation::Redo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager)
        return;
    if (m_index < 0)
        manager->AddOperation(m_op);
    else
        manager->AddOperation(m_op, m_index);
    if (!m_shapes.isEmpty())
        manager->Link(m_shapes, m_op);
    m_ownsOp = false;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_ADDED, static_cast<void *>(m_op));
}

void UndoAddCutOperation::Undo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager)
        return;
    manager->Unlink(m_op, nullptr);
    manager->RemoveOperation(m_op);
    m_ownsOp = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_REMOVED, static_cast<void *>(m_op));
}

UndoAddLinkedCutOperation::UndoAddLinkedCutOperation(CutSetting *op, CutSetting *primary,
                                                     bool makePrimary, const QList<Shape *> &shapes)
    : m_op(op)
    , m_primary(primary)
    , m_shapes(shapes)
    , m_makePrimary(makePrimary)
    , m_oldPrimaryFlag(primary && primary->isPrimary)
{
    Redo();
}

UndoAddLinkedCutOperation::~UndoAddLinkedCutOperation()
{
    if (m_ownsOp)
        delete m_op;
}

QString UndoAddLinkedCutOperation::GetName() const
{
    return QCoreApplication::translate("UndoAddLinkedCutOperations", "Add LinkedOperation",
                                       "undo name for 'Add Linked Operation'");
}

void UndoAddLinkedCutOperation::Redo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager || !m_primary)
        return;
    if (m_makePrimary)
        m_primary->isPrimary = true;
    m_primary->LinkDependentOp(m_op);
    const QList<CutSetting *> &ops = manager->GetOperations();
    int position;
    if (CutSetting *prev = m_op->GetPrevLink()) {
        const int at = int(ops.indexOf(prev));
        position = at < 0 ? 0 : at + 1;
    } else {
        CutSetting *next = m_op->GetNextLink();
        const int at = next ? int(ops.indexOf(next)) : -1;
        position = at < 0 ? int(ops.size()) : at;
    }
    manager->AddOperation(m_op, position);
    if (!m_shapes.isEmpty())
        manager->Link(m_shapes, m_op);
    operationRecordsUncacheChain(m_op);
    m_ownsOp = false;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_ADDED, static_cast<void *>(m_op));
}

void UndoAddLinkedCutOperation::Undo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager || !m_primary)
        return;
    operationRecordsUncacheChain(m_op);
    manager->Unlink(m_op, nullptr);
    manager->RemoveOperation(m_op);
    m_op->UnlinkDependent();
    if (m_makePrimary)
        m_primary->isPrimary = m_oldPrimaryFlag;
    m_ownsOp = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_REMOVED, static_cast<void *>(m_op));
}

// --- Deleting ----------------------------------------------------------------------------

UndoDeleteCutOperation::UndoDeleteCutOperation(CutSetting *op)
    : m_op(op)
    , m_prev(op->GetPrevLink())
    , m_next(op->GetNextLink())
{
    m_primary = op->GetPrimaryLink();
    if (m_primary == op) {
        // The primary leaves its chain: undo relinks the chain as it was
        // instead of making the operation its own link.
        m_wasPrimary = true;
        m_primary = nullptr;
        m_chain = operationRecordsChain(op);
    } else {
        m_primaryWasPrevious = m_primary && m_primary == m_prev;
    }
    Redo();
}

UndoDeleteCutOperation::~UndoDeleteCutOperation()
{
    if (m_ownsOp)
        delete m_op;
}

QString UndoDeleteCutOperation::GetName() const
{
    return QCoreApplication::translate("UndoDeleteCutOperations", "Delete Operation",
                                       "undo name for 'Delete Operation'");
}

void UndoDeleteCutOperation::Redo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager)
        return;
    m_index = operationRecordsIndexOf(m_op);
    m_shapes = manager->GetShapesForOperation(m_op);
    if (m_prev || m_next)
        m_op->UnlinkDependent();
    manager->Unlink(m_op, nullptr);
    manager->RemoveOperation(m_op);
    m_ownsOp = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_REMOVED, static_cast<void *>(m_op));
}

void UndoDeleteCutOperation::Undo()
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager)
        return;
    if (m_index < 0)
        manager->AddOperation(m_op);
    else
        manager->AddOperation(m_op, m_index);
    if (!m_shapes.isEmpty())
        manager->Link(m_shapes, m_op);
    if (m_wasPrimary) {
        operationRecordsRelink(m_chain);
        m_op->isPrimary = true;
    } else if (m_primary && m_primary != m_op) {
        if (m_primaryWasPrevious)
            m_primary->AppendLinked(m_op);
        else
            m_primary->PrependLinked(m_op);
        m_primary->isPrimary = true;
    }
    m_ownsOp = false;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_ADDED, static_cast<void *>(m_op));
}

// --- Settings ----------------------------------------------------------------------------

UndoReplaceCutSetting_CNC::UndoReplaceCutSetting_CNC(CutSetting *live, CutSetting *edited)
    : m_live(live)
    , m_backup(live->Copy())
    , m_edited(edited)
{
    Redo();
}

QString UndoReplaceCutSetting_CNC::GetName() const { return QStringLiteral("Change cut settings"); }

void UndoReplaceCutSetting_CNC::ReplaceWith(const CutSetting *values)
{
    // Copies the whole kind; an operation of another kind changes nothing.
    if (!m_live->TypedCopyFrom(values))
        qDebug() << "Change cut settings: the edited operation is of another kind";
    operationRecordsUncacheChain(m_live);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_UPDATED, static_cast<void *>(m_live));
}

void UndoReplaceCutSetting_CNC::Redo() { ReplaceWith(m_edited.get()); }

void UndoReplaceCutSetting_CNC::Undo() { ReplaceWith(m_backup.get()); }

UndoChangeCutOperationShapes::UndoChangeCutOperationShapes(CutSetting *op,
                                                           const QList<Shape *> &shapes)
    : m_op(op)
    , m_new(shapes)
{
    if (OperationsManager *manager = operationRecordsManager())
        m_old = manager->GetShapesForOperation(op);
    Redo();
}

QString UndoChangeCutOperationShapes::GetName() const
{
    return QCoreApplication::translate("UndoChangeCutOperationShapes", "Change Operation Shapes",
                                       "undo name for 'Change Cut Operation Shapes'");
}

void UndoChangeCutOperationShapes::apply(const QList<Shape *> &shapes)
{
    OperationsManager *manager = operationRecordsManager();
    if (!manager)
        return;
    manager->Unlink(m_op, nullptr);
    if (!shapes.isEmpty())
        manager->Link(shapes, m_op);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoChangeCutOperationShapes::Redo() { apply(m_new); }

void UndoChangeCutOperationShapes::Undo() { apply(m_old); }

UndoChangeCutSetting_cnc::UndoChangeCutSetting_cnc(CutSetting *op, CS_PROP field, bool value)
    : m_op(op)
    , m_field(field)
    , m_new(value)
{
    if (field == Output) {
        m_old = op->doOutput;
    } else if (field == TabsEnabled) {
        m_old = op->tabsEnabled();
    } else {
        qDebug() << "UndoCutSetting_cnc constructor invalid bool of type" << int(field);
        return;
    }
    ApplyValue(m_new);
}

UndoChangeCutSetting_cnc::UndoChangeCutSetting_cnc(const QList<CutSetting *> &ops, CS_PROP field,
                                                   const cncToolDef &tool)
    : m_field(field)
    , m_ops(ops)
    , m_newTool(tool)
{
    if (field != Tool) {
        qDebug() << "UndoCutSetting_cnc constructor invalid type for ToolDef" << int(field);
        return;
    }
    for (const CutSetting *op : ops)
        m_oldTools.append(op->tool);
    ApplyValue(m_newTool);
}

QString UndoChangeCutSetting_cnc::GetName() const
{
    switch (m_field) {
    case Output:
        return QCoreApplication::translate("QObject", "Set cut output flag");
    case TabsEnabled:
        return QCoreApplication::translate("QObject", "Set tabs enabled flag");
    case Tool:
        return QCoreApplication::translate("QObject", "Set cut Tool");
    }
    return QCoreApplication::translate("QObject", "Set cut ???");
}

void UndoChangeCutSetting_cnc::ApplyValue(bool value)
{
    if (!m_op)
        return;
    if (m_field == Output)
        m_op->doOutput = value;
    else if (m_field == TabsEnabled)
        m_op->ForceTabState(value);
    else
        qDebug() << "UndoCutSetting_cnc setting invalid bool of type" << int(m_field);
    // The output flag is the one field that keeps the toolpaths.
    if (m_field != Output)
        m_op->Uncache();
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_UPDATED, static_cast<void *>(m_op));
}

void UndoChangeCutSetting_cnc::ApplyValue(const cncToolDef &tool)
{
    if (m_field != Tool) {
        qDebug() << "UndoCutSetting_cnc setting invalid ToolDef of type" << int(m_field);
        return;
    }
    for (CutSetting *op : std::as_const(m_ops)) {
        op->tool = tool;
        operationRecordsUncacheChain(op);
    }
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
}

void UndoChangeCutSetting_cnc::RestoreOldValues()
{
    for (int i = 0; i < m_ops.size() && i < m_oldTools.size(); ++i) {
        m_ops.at(i)->tool = m_oldTools.at(i);
        operationRecordsUncacheChain(m_ops.at(i));
    }
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
}

void UndoChangeCutSetting_cnc::Redo()
{
    if (m_field == Output || m_field == TabsEnabled)
        ApplyValue(m_new);
    else if (m_field == Tool)
        ApplyValue(m_newTool);
}

void UndoChangeCutSetting_cnc::Undo()
{
    if (m_field == Output || m_field == TabsEnabled)
        ApplyValue(m_old);
    else if (m_field == Tool)
        RestoreOldValues();
}

// --- Depths ------------------------------------------------------------------------------

UndoChangeOperationDepth::UndoChangeOperationDepth(Which which, Cut_Cnc *op, float depth,
                                                   float percent)
    : m_which(which)
    , m_op(op)
    , m_newDepth(depth)
    , m_oldDepth(which == Start ? op->startDepth : op->finalDepth)
    , m_newPercent(percent)
    , m_oldPercent(which == Start ? op->startDepth_pcnt : op->finalDepth_pcnt)
{
    Redo();
}

QString UndoChangeOperationDepth::GetName() const
{
    return m_which == Start ? QStringLiteral("Change start depth")
                            : QStringLiteral("Change final depth");
}

UndoNodeType UndoChangeOperationDepth::GetType() const
{
    return m_which == Start ? UndoType_ChangeOperationStartDepth
                            : UndoType_ChangeOperationFinalDepth;
}

void UndoChangeOperationDepth::apply(float depth, float percent)
{
    if (m_which == Start) {
        m_op->startDepth = depth;
        m_op->startDepth_pcnt = percent;
    } else {
        m_op->finalDepth = depth;
        m_op->finalDepth_pcnt = percent;
    }
    m_op->UncacheLinked();
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_UPDATED, static_cast<void *>(m_op));
}

void UndoChangeOperationDepth::Redo() { apply(m_newDepth, m_newPercent); }

void UndoChangeOperationDepth::Undo() { apply(m_oldDepth, m_oldPercent); }

bool UndoChangeOperationDepth::MergeWith(UndoNode *previous)
{
    // Only edits of the same field of the same operation merge.
    if (!previous || previous->GetType() != GetType())
        return false;
    auto *other = static_cast<UndoChangeOperationDepth *>(previous);
    if (other->m_op != m_op)
        return false;
    m_oldDepth = other->m_oldDepth;
    m_oldPercent = other->m_oldPercent;
    return true;
}

// --- Order -------------------------------------------------------------------------------

UndoChangeOperationOrder::UndoChangeOperationOrder(int from, int to)
    : m_from(from)
    , m_to(to)
{
    Redo();
}

QString UndoChangeOperationOrder::GetName() const
{
    return QStringLiteral("Change operation order");
}

void UndoChangeOperationOrder::Redo()
{
    if (OperationsManager *manager = operationRecordsManager())
        manager->MoveOperation(m_from, m_to);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
}

void UndoChangeOperationOrder::Undo()
{
    if (OperationsManager *manager = operationRecordsManager())
        manager->MoveOperation(m_to, m_from);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
}

UndoReorderLinkedOps::UndoReorderLinkedOps(const QList<int> &positions,
                                           const QList<CutSetting *> &oldOrder,
                                           const QList<CutSetting *> &newOrder)
    : m_positions(positions)
    , m_old(oldOrder)
    , m_new(newOrder)
{
    Redo();
}

QString UndoReorderLinkedOps::GetName() const
{
    return QStringLiteral("Reorder linked operations");
}

void UndoReorderLinkedOps::ApplyOrder(const QList<CutSetting *> &order)
{
    operationRecordsRelink(order);
    if (OperationsManager *manager = operationRecordsManager())
        manager->ReorderAt(m_positions, order);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
}

void UndoReorderLinkedOps::Redo() { ApplyOrder(m_new); }

void UndoReorderLinkedOps::Undo() { ApplyOrder(m_old); }

// --- Project setup ---------------------------------------------------------------------------

UndoChangeCncBaseSetup::UndoChangeCncBaseSetup(const CNCProjectSetup &undoSetup,
                                               const CNCProjectSetup &redoSetup,
                                               const UserDeviceDef *undoDevice,
                                               const CNCProjectSetup &undoDeviceSetup,
                                               const UserDeviceDef *redoDevice,
                                               const CNCProjectSetup &redoDeviceSetup)
    : m_undoSetup(undoSetup)
    , m_redoSetup(redoSetup)
    , m_undoDevice(Project::DeviceGuidOf(undoDevice))
    , m_redoDevice(Project::DeviceGuidOf(redoDevice))
    , m_undoDeviceSetup(undoDeviceSetup)
    , m_redoDeviceSetup(redoDeviceSetup)
{
}

void UndoChangeCncBaseSetup::Apply(const CNCProjectSetup &setup, const QString &deviceGuid,
                                   const CNCProjectSetup &deviceSetup)
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    Project::StoreDeviceProjectDefaults(deviceGuid, deviceSetup);
    project->SetCNCProjectSetup(setup);
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoChangeCncBaseSetup::Redo() { Apply(m_redoSetup, m_redoDevice, m_redoDeviceSetup); }

void UndoChangeCncBaseSetup::Undo() { Apply(m_undoSetup, m_undoDevice, m_undoDeviceSetup); }

// --- Page setup ---------------------------------------------------------------------------

UndoChangeCncPageOverride::UndoChangeCncPageOverride(int page, bool oldHas,
                                                     const Project::PageSettings &oldSettings,
                                                     bool newHas,
                                                     const Project::PageSettings &newSettings)
    : m_page(page)
    , m_oldHas(oldHas)
    , m_old(oldSettings)
    , m_newHas(newHas)
    , m_new(newSettings)
{
}

QString UndoChangeCncPageOverride::GetName() const { return QStringLiteral("Page Setup"); }

void UndoChangeCncPageOverride::Apply(bool has, const Project::PageSettings &settings)
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    if (has)
        project->SetPageOverrides(m_page, settings);
    else
        project->ClearPageOverrides(m_page);
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoChangeCncPageOverride::Redo() { Apply(m_newHas, m_new); }

void UndoChangeCncPageOverride::Undo() { Apply(m_oldHas, m_old); }
