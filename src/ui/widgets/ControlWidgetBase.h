#pragma once

// Base of the machine control panels. A panel is registered with the global
// tool model for its whole life, so a jog-setting change made in one panel
// refreshes all of them.

#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolSettingsListener.h"

#include <QWidget>

class ToolPosition;

class ControlWidgetBase : public QWidget, public ToolSettingsListener {
public:
    explicit ControlWidgetBase(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        Globs::Tool()->RegisterControlWidget(this);
    }

    ~ControlWidgetBase() override { Globs::Tool()->DeregisterControlWidget(this); }

    void UpdateToolSettings(void *sender) override = 0;
    virtual void SetPositionDisplay(const ToolPosition &position) = 0;
    virtual void SetupControl() = 0;
};
