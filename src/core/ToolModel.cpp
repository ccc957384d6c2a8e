#include "ToolModel.h"

#include "LaserEvent.h"
#include "ToolSettingsListener.h"

#include <QList>

ToolModel::ToolModel() = default;

ToolModel::~ToolModel() = default;

void ToolModel::Initialize()
{
    connect(&m_settings, &ToolSettings::updated, this, &ToolModel::_onSettingsChanged,
            Qt::UniqueConnection);
    connect(&m_state, &ToolState::updated, this, &ToolModel::_onStateChanged, Qt::UniqueConnection);
}

void ToolModel::Reset()
{
    m_state.Reset();
    m_settings.Reset();
}

void ToolModel::RegisterControlWidget(ToolSettingsListener *panel)
{
    if (panel)
        m_controlWidgets.insert(panel);
}

void ToolModel::DeregisterControlWidget(ToolSettingsListener *panel)
{
    m_controlWidgets.remove(panel);
}

void ToolModel::UpdateToolSettings(void *sender)
{
    // A panel may rebuild others while refreshing; walk a snapshot and skip
    // panels that went away meanwhile.
    const QList<ToolSettingsListener *> panels = m_controlWidgets.values();
    for (ToolSettingsListener *panel : panels) {
        if (m_controlWidgets.contains(panel))
            panel->UpdateToolSettings(sender);
    }
}

void ToolModel::_onSettingsChanged(void *sender)
{
    if (!sender)
        return;
    LaserEvent_Arg event(LE_TOOL_SETTINGS_CHANGED, sender);
    SendLaserEvent(&event);
}

void ToolModel::_onStateChanged(void *sender)
{
    if (!sender)
        return;
    LaserEvent_Arg event(LE_TOOL_STATE_CHANGED, sender);
    SendLaserEvent(&event);
}
