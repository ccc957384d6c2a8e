#pragma once

// The one model of the machine's tool: owns the machine state and the jog
// settings, turns their changes into notification events for the main window
// and refreshes every machine control panel.

#include "ToolSettings.h"
#include "ToolState.h"

#include <QObject>
#include <QSet>

class ToolSettingsListener;

class ToolModel : public QObject {
    Q_OBJECT

public:
    ToolModel();
    ~ToolModel() override;

    // Connects the change signals; once, at program start. The connections
    // are automatic, so state changes from a protocol thread arrive queued.
    void Initialize();
    // Back to the initial values without signals (the device was released).
    void Reset();

    ToolState *state() { return &m_state; }
    const ToolState *state() const { return &m_state; }
    ToolSettings *settings() { return &m_settings; }
    const ToolSettings *settings() const { return &m_settings; }

    void RegisterControlWidget(ToolSettingsListener *panel);
    void DeregisterControlWidget(ToolSettingsListener *panel);
    // Refreshes every registered panel.
    void UpdateToolSettings(void *sender);

private slots:
    // A null sender means "no one to tell": no notification event.
    void _onSettingsChanged(void *sender);
    void _onStateChanged(void *sender);

private:
    ToolState m_state;
    ToolSettings m_settings;
    QSet<ToolSettingsListener *> m_controlWidgets; // not owned
};
