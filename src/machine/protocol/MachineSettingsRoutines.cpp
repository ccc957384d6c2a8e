#include "MachineSettingsRoutines.h"

namespace MachineSettings {

namespace {

MachineSettingsRoutines &installedRoutines()
{
    static MachineSettingsRoutines s_routines;
    return s_routines;
}

} // namespace

const MachineSettingsRoutines &Routines() { return installedRoutines(); }

void InstallRoutines(const MachineSettingsRoutines &routines) { installedRoutines() = routines; }

void InfoGrbl(QList<MachineSettings_Type> &rows)
{
    rows.clear();
    if (Routines().infoGrbl)
        Routines().infoGrbl(rows);
}

bool ValuesGrbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                Protocol_GCode_Thread *thread)
{
    return Routines().valuesGrbl && Routines().valuesGrbl(values, protocol, thread);
}

bool SetValuesGrbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol)
{
    return Routines().setValuesGrbl && Routines().setValuesGrbl(values, protocol);
}

void ConfigurationGrbl(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread)
{
    if (Routines().configurationGrbl)
        Routines().configurationGrbl(protocol, thread);
}

void InfoMarlin(QList<MachineSettings_Type> &rows)
{
    rows.clear();
    if (Routines().infoMarlin)
        Routines().infoMarlin(rows);
}

bool ValuesMarlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                  Protocol_GCode_Thread *thread)
{
    return Routines().valuesMarlin && Routines().valuesMarlin(values, protocol, thread);
}

bool SetValuesMarlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol, int decimals)
{
    return Routines().setValuesMarlin && Routines().setValuesMarlin(values, protocol, decimals);
}

} // namespace MachineSettings
