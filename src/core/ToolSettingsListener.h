#pragma once

// What the tool model needs of a machine control panel: to be told that the
// jog settings changed. The panels (ui/widgets/ControlWidgetBase) implement
// it, so the model never sees a widget.
class ToolSettingsListener {
public:
    virtual ~ToolSettingsListener() = default;
    // sender: whoever made the change (a panel skips its own).
    virtual void UpdateToolSettings(void *sender) = 0;
};
