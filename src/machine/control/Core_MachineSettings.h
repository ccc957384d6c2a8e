#pragma once

#include "machine/protocol/MachineSettingsRoutines.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// The controller settings of GRBL-family controllers: "$$" lists them as
// "$n=value" lines and each is changed with such a line. The value map is
// keyed by setting number; the four mask settings (2, 3, 10, 23) also carry
// one bool per bit under number * 65536 + bit.
namespace Core_MachineSettings {

// The GRBL table: three headings and their 56 rows, in display order (the list is emptied).
void GetMachineSettingsInfo_Grbl(QList<MachineSettings_Type> &rows);
// Asks the controller for "$$" and fills values from the stream thread's
// settings; false (values untouched) when the query failed.
bool GetMachineSettingsValues_Grbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                   Protocol_GCode_Thread *thread);
// Turns raw setting numbers into typed entries; other keys stay.
void ParseMachineSettingsValues_Grbl(QMap<int, QVariant> &values, const QMap<int, float> &raw);
// Writes the given settings ($22 first), one acknowledged line at a time;
// true when every line was acknowledged or there was nothing to write.
bool SetMachineSettingsValues_Grbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol);
// The lines SetMachineSettingsValues_Grbl sends, in order.
QList<QByteArray> MachineSettingsLines_Grbl(const QMap<int, QVariant> &values);
// Applies the controller's travel, homing switch and homing directions to
// the protocol's device.
void ParseMachineConfiguration_Grbl(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread);

// The controller settings of Marlin-family controllers: "M503" reports
// them as G-code lines (M92 steps, M201 accelerations, M203 rates, M204
// starting accelerations, M205 advanced, M206 home offsets, G20/G21 units)
// and the same commands change them, made permanent by M500. Value keys:
// 1 the unit text ("mm", "inch" or "unknown"); 256 + 16 * axis + parameter
// (parameter 0 steps, 1 rate, 2 acceleration); 304/305 M204 P/T; 336..342
// M205 B, S, T, J, X, Y, Z; 368..370 M206 X, Y, Z.

// The Marlin table: three headings and their 22 rows (the list is emptied).
void GetMachineSettingsInfo_Marlin(QList<MachineSettings_Type> &rows);
// Splits a line at spaces into letter -> rest of the word; later words
// win, words that do not start with a letter are dropped.
void ParseGCodeLine_Marlin(const QString &line, QMap<char, QVariant> &words);
// Fills values from the lines of a settings report; other keys stay.
void ParseMachineSettingsValues_Marlin(QMap<int, QVariant> &values, const QList<QByteArray> &lines);
// Asks for "M503 S0" and reads the captured report; false (values
// untouched) when the query could not be sent. A known unit also goes into
// the thread's settings table under 1 (1 inches, 0 millimetres).
bool GetMachineSettingsValues_Marlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                     Protocol_GCode_Thread *thread);
// The lines SetMachineSettingsValues_Marlin sends, M500 last.
QList<QByteArray> MachineSettingsLines_Marlin(const QMap<int, QVariant> &values,
                                              const Protocol_GCode_Base &protocol, int decimals);
// Sends one command per group and M500; every result is ignored.
bool SetMachineSettingsValues_Marlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                     int decimals);

} // namespace Core_MachineSettings
