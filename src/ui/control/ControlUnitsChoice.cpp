#include "ControlUnitsChoice.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/Preferences.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace ControlUnitsChoice {

void Fill(QComboBox *choice)
{
    const QSignalBlocker block(choice);
    choice->clear();
    for (UNITS code : { UNITS_MM_SEC, UNITS_MM_MIN, UNITS_IN_MIN }) {
        UnitConv units;
        units.SetUnits(code);
        choice->addItem(units.ChoiceName(), int(code));
    }
    const int index = choice->findData(int(Globs::ContUnits()->type));
    if (index >= 0)
        choice->setCurrentIndex(index);
}

bool Linked(const UserDeviceDef *device)
{
    bool linked = true;
    if (device)
        device->Get(QLatin1StringView("LinkDesignAndControlUnits"), linked);
    return linked;
}

void Notify()
{
    SendLaserEvent(LE_CONTROL_UNITS_CHANGED);
    SendLaserEvent(LE_PREFERENCES_CHANGED);
    SendLaserEvent(LE_REDRAW);
    SendLaserEvent(LE_TOOL_SETTINGS_CHANGED);
}

void Apply(UNITS code)
{
    const bool linked = Linked(Globs::UserDevice());
    Globs::ContUnits()->SetUnits(code);
    if (Preferences *prefs = Globs::Prefs())
        prefs->cont_units(code);
    if (linked) {
        Globs::DesignUnits()->SetUnits(code);
        if (Preferences *prefs = Globs::Prefs())
            prefs->design_units(code);
    }
    Notify();
}

} // namespace ControlUnitsChoice
