#include "UndoAssignmentRecords.h"

#include "undo/UndoOperationRecords.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/Layer.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "shapes/Shape.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

bool assignmentManualTabs(const Shape *shape)
{
    // While a preview runs, the preview list's state is the one in use.
    return shape->HasFlag(ShapeFlag::tabsPreview) ? shape->HasFlag(ShapeFlag::previewCustomTabs)
                                                  : shape->HasFlag(ShapeFlag::customTabs);
}

} // namespace

// --- Priorities and settings --------------------------------------------------------------

UndoChangeCutPriority_Bulk::UndoChangeCutPriority_Bulk(const QList<CutSetting *> &ops,
                                                       const QList<int> &priorities)
    : m_ops(ops)
    , m_new(priorities)
{
    for (const CutSetting *op : ops)
        m_old.append(op->priority);
    Redo();
}

void UndoChangeCutPriority_Bulk::apply(const QList<int> &priorities)
{
    for (int i = 0; i < m_ops.size() && i < priorities.size(); ++i)
        m_ops.at(i)->priority = priorities.at(i);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoChangeCutPriority_Bulk::Redo() { apply(m_new); }

void UndoChangeCutPriority_Bulk::Undo() { apply(m_old); }

UndoReplaceCutSetting::UndoReplaceCutSetting(CutSetting *op, const CutSetting &source, bool partial)
    : m_op(op)
    , m_partial(partial)
{
    // A copy of the source's own kind, so nothing of the kind is sliced off.
    if (partial) {
        m_held.reset(op->Copy());
        m_held->PartialCopy(source);
    } else {
        m_held.reset(source.Copy());
    }
    Redo();
}

UndoReplaceCutSetting::~UndoReplaceCutSetting() = default;

void UndoReplaceCutSetting::Swap()
{
    std::unique_ptr<CutSetting> live(m_op->Copy());
    if (m_partial) {
        m_op->PartialCopy(*m_held);
        m_held->PartialCopy(*live);
    } else if (m_op->TypedCopyFrom(m_held.get())) {
        m_held = std::move(live);
    } else {
        qDebug() << "Change cut settings: the settings are of another kind";
    }
    m_op->Uncache();
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_OPERATION_UPDATED, static_cast<void *>(m_op));
}

// --- Tabs ------------------------------------------------------------------------------------

UndoChangeTabs::UndoChangeTabs(Shape *shape, TABCHANGE change, const Point2 &point, bool)
    : m_shape(shape)
    , m_oldTabs(shape->HasFlag(ShapeFlag::tabsPreview) ? shape->previewTabs : shape->tabs)
    , m_manualBefore(assignmentManualTabs(shape))
    , m_point(point)
    , m_change(change)
{
    Redo();
}

UndoChangeTabs::UndoChangeTabs(Shape *shape, const QList<Point2> &tabs)
    : m_shape(shape)
    , m_oldTabs(shape->HasFlag(ShapeFlag::tabsPreview) ? shape->previewTabs : shape->tabs)
    , m_manualBefore(true)
    , m_change(Wizard)
    , m_wizardTabs(tabs)
{
    Redo();
}

UndoChangeTabs::~UndoChangeTabs() = default;

QString UndoChangeTabs::GetName() const
{
    switch (m_change) {
    case AddTab:
        return QStringLiteral("Add tab");
    case RemoveTab:
        return QStringLiteral("Remove tab");
    case RemoveAll:
        return QStringLiteral("Remove all tabs");
    case SetAuto:
        return QStringLiteral("Set tabs to automatic");
    case SetManual:
        return QStringLiteral("Set tabs to manual");
    case Backup:
        return QStringLiteral("Backup tab state");
    case Wizard:
        return QStringLiteral("Tab Wizard generated tabs");
    }
    return QString();
}

void UndoChangeTabs::EnableTabs(bool enabled)
{
    CutSetting *op = m_shape->GetCut();
    if (!op || op->tabsEnabled() == enabled || !op->CanHaveTabs())
        return;
    m_nested = std::make_unique<UndoChangeCutSetting_cnc>(op, UndoChangeCutSetting_cnc::TabsEnabled,
                                                          enabled);
}

void UndoChangeTabs::Redo()
{
    switch (m_change) {
    case AddTab:
        m_shape->AddTab(m_point, true);
        EnableTabs(true);
        break;
    case RemoveTab:
        m_shape->RemoveTab(m_point, true);
        EnableTabs(true);
        break;
    case RemoveAll:
        m_shape->ClearTabs();
        EnableTabs(false);
        break;
    case SetAuto:
        m_shape->SetAutoTabs(true);
        break;
    case SetManual:
        m_shape->SetAutoTabs(false);
        break;
    case Wizard:
        m_shape->SetTabs(m_wizardTabs, true);
        EnableTabs(true);
        break;
    case Backup:
        break;
    }
    m_shape->SetTabsDirty();
    SendLaserEvent(LE_TABS_CHANGED);
}

void UndoChangeTabs::Undo()
{
    if (m_nested)
        m_nested->Undo();
    if (m_manualBefore)
        m_shape->SetTabs(m_oldTabs, true);
    else
        m_shape->SetAutoTabs(true);
    m_shape->SetTabsDirty();
    SendLaserEvent(LE_TABS_CHANGED);
}

UndoChangeTabType::UndoChangeTabType(const QList<Shape *> &shapes, bool automatic)
    : m_shapes(shapes)
    , m_automatic(automatic)
    , m_oldAutomatic(shapes.isEmpty() || !assignmentManualTabs(shapes.first()))
{
    if (!m_oldAutomatic) {
        for (Shape *shape : shapes)
            m_savedTabs.insert(shape, shape->tabs);
    }
    Redo();
}

void UndoChangeTabType::Redo()
{
    if (m_automatic == m_oldAutomatic)
        return;
    for (Shape *shape : std::as_const(m_shapes)) {
        shape->SetAutoTabs(m_automatic);
        shape->SetTabsDirty();
    }
    SendLaserEvent(LE_TABS_CHANGED);
}

void UndoChangeTabType::Undo()
{
    if (m_automatic == m_oldAutomatic)
        return;
    for (Shape *shape : std::as_const(m_shapes)) {
        shape->SetAutoTabs(!m_automatic);
        if (!m_oldAutomatic && m_savedTabs.contains(shape))
            shape->SetTabs(m_savedTabs.value(shape), true);
        shape->SetTabsDirty();
    }
    SendLaserEvent(LE_TABS_CHANGED);
}

// --- Material height and layers
// -------------------------------------------------------------------

UndoEditMaterialHeight::UndoEditMaterialHeight(float newHeightMm, float oldHeightMm)
    : m_old(oldHeightMm)
    , m_new(newHeightMm)
{
    apply(m_new);
}

void UndoEditMaterialHeight::apply(float heightMm)
{
    if (Project *project = Globs::Proj())
        project->materialHeight = heightMm;
    SendLaserEvent(LE_MATERIAL_HEIGHT_CHANGED);
}

UndoChangeLayer::UndoChangeLayer(Layer *layer, LAY_PROP property, bool value)
    : m_layer(layer)
    , m_property(property)
    , m_new(value)
{
    if (property == Hide)
        m_old = layer->hidden;
    else if (property == Fade)
        m_old = layer->fade;
    else
        qDebug() << "UndoCutSetting constructor invalid bool of type" << int(property);
    Redo();
}

QString UndoChangeLayer::GetName() const
{
    switch (m_property) {
    case Hide:
        return QCoreApplication::translate("QObject", "Set layer hide flag");
    case Fade:
        return QCoreApplication::translate("QObject", "Set layer fade flag");
    }
    return QCoreApplication::translate("QObject", "Set cut ???");
}

void UndoChangeLayer::ApplyValue(bool value)
{
    if (m_property == Hide)
        m_layer->hidden = value;
    else if (m_property == Fade)
        m_layer->fade = value;
    else
        return;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYER_ENTRY_CHANGED, static_cast<void *>(m_layer));
}
