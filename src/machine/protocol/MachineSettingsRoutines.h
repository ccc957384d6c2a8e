#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class Protocol_GCode_Base;
class Protocol_GCode_Thread;

// One entry of a choice row of a controller settings table.
struct MachineSettingChoice {
    int value = 0;
    QString text;
};

// One row of a controller settings table, as the settings dialog renders
// it. Kinds: 0 check box, 1 whole number, 2 decimal number, 3 choice list,
// 4 group heading (id is then its group code; -2 a guarded group), 5
// read-only text.
struct MachineSettings_Type {
    int id = 0;
    QString name;
    int type = 4;
    double minimum = 0;
    double maximum = 0;
    double singleStep = 1;
    bool guardedGroup = false;
    int decimals = 0;
    QList<MachineSettingChoice> choices;
};

// The controller settings routines belong to the machine control services,
// which sit above the protocols; they install themselves here when the
// library loads, so a protocol can read and write its controller's settings
// without reaching up. A routine not installed does nothing and fails.
struct MachineSettingsRoutines {
    void (*infoGrbl)(QList<MachineSettings_Type> &rows) = nullptr;
    bool (*valuesGrbl)(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                       Protocol_GCode_Thread *thread)
        = nullptr;
    bool (*setValuesGrbl)(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol) = nullptr;
    void (*configurationGrbl)(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread)
        = nullptr;
    void (*infoMarlin)(QList<MachineSettings_Type> &rows) = nullptr;
    bool (*valuesMarlin)(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                         Protocol_GCode_Thread *thread)
        = nullptr;
    bool (*setValuesMarlin)(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                            int decimals)
        = nullptr;
};

namespace MachineSettings {

const MachineSettingsRoutines &Routines();
void InstallRoutines(const MachineSettingsRoutines &routines);

// The installed routines, or the failure each stands for when missing.
void InfoGrbl(QList<MachineSettings_Type> &rows);
bool ValuesGrbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                Protocol_GCode_Thread *thread);
bool SetValuesGrbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol);
void ConfigurationGrbl(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread);
void InfoMarlin(QList<MachineSettings_Type> &rows);
bool ValuesMarlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                  Protocol_GCode_Thread *thread);
bool SetValuesMarlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol, int decimals);

} // namespace MachineSettings
