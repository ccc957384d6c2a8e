#include "Core_MachineSettings.h"

#include "core/Globs.h"
#include "core/SettingsObject.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Base.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// A controller may report any number ("$0=1e30"): one outside int's range
// is no whole setting, and converting it would be undefined.
bool settingsWholeValue(float value, int &out)
{
    if (!std::isfinite(value) || value < -2147483648.0f || value >= 2147483648.0f)
        return false;
    out = int(value); // toward zero
    return true;
}

QString settingsTr(const char *text)
{
    return QCoreApplication::translate("MachineSettings", text);
}

MachineSettings_Type settingsHeading(int code, const QString &name)
{
    MachineSettings_Type row;
    row.id = code;
    row.name = name;
    row.type = 4;
    return row;
}

MachineSettings_Type settingsRow(int id, const QString &name, int type, double maximum = 0,
                                 int decimals = 0)
{
    MachineSettings_Type row;
    row.id = id;
    row.name = name;
    row.type = type;
    row.maximum = maximum;
    row.decimals = decimals;
    return row;
}

constexpr int kMaskSettings[] = { 2, 3, 10, 23 };

bool settingsIsMask(int number)
{
    return std::find(std::begin(kMaskSettings), std::end(kMaskSettings), number)
        != std::end(kMaskSettings);
}

constexpr int kBitKeyBase = 65536;

// A settings query waits a little for the command in hand, then goes on.
void settingsWaitWhileBusy(Protocol_GCode_Base *protocol)
{
    for (int waits = 0; waits < 10 && protocol->IsBusy(); ++waits)
        QThread::msleep(50);
}

// One Marlin settings command: its letters and the value keys they fill, in
// the order the command is written.
struct MarlinLetterKey {
    char letter;
    int key;
};
struct MarlinSettingsGroup {
    int command;
    const char *word;
    std::initializer_list<MarlinLetterKey> letters;
};

const MarlinSettingsGroup kMarlinGroups[] = {
    { 92, "M92", { { 'X', 256 }, { 'Y', 272 }, { 'Z', 288 } } },
    { 201, "M201", { { 'X', 258 }, { 'Y', 274 }, { 'Z', 290 } } },
    { 203, "M203", { { 'X', 257 }, { 'Y', 273 }, { 'Z', 289 } } },
    { 204, "M204", { { 'P', 304 }, { 'T', 305 } } },
    { 205,
      "M205",
      { { 'B', 336 },
        { 'J', 339 },
        { 'S', 337 },
        { 'T', 338 },
        { 'X', 340 },
        { 'Y', 341 },
        { 'Z', 342 } } },
    { 206, "M206", { { 'X', 368 }, { 'Y', 369 }, { 'Z', 370 } } },
};

constexpr int kMarlinUnitKey = 1;

} // namespace

namespace Core_MachineSettings {

void GetMachineSettingsInfo_Grbl(QList<MachineSettings_Type> &rows)
{
    rows.clear();
    rows.append(settingsHeading(0, settingsTr("General config")));
    MachineSettings_Type reporting
        = settingsRow(655360, settingsTr("Status: Position reporting ($10)"), 3);
    reporting.choices
        = { { 0, settingsTr("Workspace Position") }, { 1, settingsTr("Machine Position") } };
    rows.append(reporting);
    rows.append(settingsRow(655361, settingsTr("Status: Show buffer data ($10)"), 0));
    rows.append(settingsRow(11, settingsTr("Junction deviation (mm) ($11)"), 2, 5, 4));
    rows.append(settingsRow(12, settingsTr("Arc tolerance (mm) ($12)"), 2, 5, 4));
    rows.append(settingsRow(13, settingsTr("Report inches ($13)"), 0));

    rows.append(settingsHeading(0, settingsTr("Homing and Limits")));
    rows.append(settingsRow(20, settingsTr("Soft limits ($20)"), 0));
    rows.append(settingsRow(21, settingsTr("Hard limits ($21)"), 0));
    rows.append(settingsRow(22, settingsTr("Homing cycle ($22)"), 0));
    rows.append(settingsRow(24, settingsTr("Homing feed rate (slow) (mm/min) ($24)"), 2, 10000, 2));
    rows.append(settingsRow(25, settingsTr("Homing seek rate (fast) (mm/min) ($25)"), 2, 10000, 2));
    rows.append(settingsRow(26, settingsTr("Homing debounce (ms) ($26)"), 1, 1000));
    rows.append(settingsRow(27, settingsTr("Homing pull-off (mm) ($27)"), 2, 100, 3));
    rows.append(
        settingsRow(30, settingsTr("Max spindle speed (RPM), S-Value max ($30)"), 1, 60000));
    rows.append(
        settingsRow(31, settingsTr("Min spindle speed (RPM), S-Value min ($31)"), 1, 60000));
    rows.append(settingsRow(32, settingsTr("Laser mode enable ($32)"), 0));
    rows.append(settingsRow(33, settingsTr("PWM Frequency (hz) ($33)"), 1, 20000));
    rows.append(settingsRow(34, settingsTr("PWM off value (%) ($34)"), 1, 100));
    rows.append(settingsRow(35, settingsTr("PWM min value (%) ($35)"), 1, 100));
    rows.append(settingsRow(36, settingsTr("PWM max value (%) ($36)"), 1, 100));

    rows.append(settingsHeading(-2, settingsTr("Outputs setup")));
    rows.append(settingsRow(0, settingsTr("Step pulse (microseconds) ($0)"), 1, 10000));
    rows.append(settingsRow(1, settingsTr("Step idle delay (ms) ($1)"), 1, 1000));
    rows.append(settingsRow(4, settingsTr("Step enable invert ($4)"), 0));
    rows.append(settingsRow(5, settingsTr("Limit pins invert ($5)"), 0));
    rows.append(settingsRow(6, settingsTr("Probe pin invert ($6)"), 0));
    const char letters[] = { 'X', 'Y', 'Z', 'A' };
    for (int axis = 0; axis < 4; ++axis) {
        const QString a = QString(QLatin1Char(letters[axis]));
        auto named
            = [&a](const char *text, int number) { return settingsTr(text).arg(a).arg(number); };
        rows.append(settingsRow(2 * kBitKeyBase + axis, named("%1 Step pin invert ($%2)", 2), 0));
        rows.append(
            settingsRow(3 * kBitKeyBase + axis, named("%1 Direction pin invert ($%2)", 3), 0));
        rows.append(
            settingsRow(23 * kBitKeyBase + axis, named("%1 Homing direction invert ($%2)", 23), 0));
        rows.append(
            settingsRow(100 + axis, named("%1 Steps per mm ($%2)", 100 + axis), 2, 10000, 3));
        rows.append(
            settingsRow(110 + axis, named("%1 Max rate (mm/min) ($%2)", 110 + axis), 2, 100000, 3));
        rows.append(settingsRow(120 + axis, named("%1 Acceleration (mm/sec^2) ($%2)", 120 + axis),
                                2, 100000, 3));
        rows.append(
            settingsRow(130 + axis, named("%1 Max travel (mm) ($%2)", 130 + axis), 2, 100000, 3));
        rows.append(
            settingsRow(140 + axis, named("%1 driver current (amps) ($%2)", 140 + axis), 2, 5, 3));
    }
}

void ParseMachineSettingsValues_Grbl(QMap<int, QVariant> &values, const QMap<int, float> &raw)
{
    for (auto it = raw.cbegin(); it != raw.cend(); ++it) {
        const int number = it.key();
        const float value = it.value();
        int whole = 0;
        const bool isWhole = settingsWholeValue(value, whole);
        const bool wantsWhole = number == 0 || number == 1 || number == 26 || settingsIsMask(number)
            || number == 4 || number == 5 || number == 6 || number == 13 || number == 20
            || number == 21 || number == 22 || number == 32;
        if (wantsWhole && !isWhole) {
            qDebug() << "Controller setting out of range, ignored: $" << number << "=" << value;
            continue;
        }
        if (number == 0 || number == 1 || number == 26) {
            values.insert(number, whole);
        } else if (settingsIsMask(number)) {
            values.insert(number, whole);
            const int bits = number == 10 ? 2 : 4;
            for (int bit = 0; bit < bits; ++bit)
                values.insert(number * kBitKeyBase + bit, bool(whole & (1 << bit)));
        } else if (number == 4 || number == 5 || number == 6 || number == 13 || number == 20
                   || number == 21 || number == 22 || number == 32) {
            values.insert(number, whole != 0);
        } else if (number == 11 || number == 12 || number == 24 || number == 25 || number == 27
                   || number == 30 || number == 31 || (number >= 33 && number <= 36)
                   || (number >= 100 && number <= 103) || (number >= 110 && number <= 113)
                   || (number >= 120 && number <= 123) || (number >= 130 && number <= 133)
                   || (number >= 140 && number <= 143)) {
            values.insert(number, double(value));
        }
    }
}

bool GetMachineSettingsValues_Grbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                   Protocol_GCode_Thread *thread)
{
    if (!protocol || !thread)
        return false;
    settingsWaitWhileBusy(protocol);
    if (!protocol->SendCommand("$$\n", true))
        return false;
    const QMap<int, float> raw = thread->ControllerSettings();
    values.clear();
    ParseMachineSettingsValues_Grbl(values, raw);
    return true;
}

QList<QByteArray> MachineSettingsLines_Grbl(const QMap<int, QVariant> &values)
{
    QMap<int, QVariant> output;
    QMap<int, int> masks;
    QList<std::pair<int, bool>> bits;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int key = it.key();
        if (settingsIsMask(key))
            masks.insert(key, it.value().toInt());
        else if (key <= 65535)
            output.insert(key, it.value());
        else
            bits.append({ key, it.value().toBool() });
    }
    for (const auto &[key, on] : std::as_const(bits)) {
        if (key > 1572863 || !settingsIsMask(key / kBitKeyBase))
            continue;
        const int mask = key / kBitKeyBase;
        int value = masks.value(mask, 0);
        const int bit = key % 16;
        value = on ? (value | (1 << bit)) : (value & ~(1 << bit));
        masks.insert(mask, value);
    }
    for (auto it = masks.cbegin(); it != masks.cend(); ++it)
        output.insert(it.key(), it.value());

    QList<QByteArray> lines;
    for (auto it = output.cbegin(); it != output.cend(); ++it) {
        const QVariant &value = it.value();
        QByteArray line;
        switch (value.typeId()) {
        case QMetaType::Bool:
            line = QByteArray("$") + QByteArray::number(it.key()) + "="
                + QByteArray::number(value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
            line = QByteArray("$") + QByteArray::number(it.key()) + "="
                + QByteArray::number(value.toInt());
            break;
        case QMetaType::Double:
            line = QByteArray("$") + QByteArray::number(it.key()) + "="
                + QByteArray::number(double(float(value.toDouble())), 'f', 6);
            break;
        default:
            continue;
        }
        qDebug() << it.key() << value;
        line += '\n';
        // The homing cycle first: the other settings may depend on it.
        if (it.key() == 22)
            lines.prepend(line);
        else
            lines.append(line);
    }
    return lines;
}

bool SetMachineSettingsValues_Grbl(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol)
{
    bool ok = true;
    for (const QByteArray &line : MachineSettingsLines_Grbl(values)) {
        ok = protocol && protocol->SendCommand(line, true);
        if (!ok)
            break;
    }
    return ok;
}

void ParseMachineConfiguration_Grbl(Protocol_GCode_Base *protocol, Protocol_GCode_Thread *thread)
{
    if (!protocol || !thread) {
        qDebug() << "Can't Parse Machine Configuration: No Protocol";
        return;
    }
    const QMap<int, float> settings = thread->ControllerSettings();
    UserDeviceDef *device = protocol->deviceDef;
    if (settings.contains(130) && settings.contains(131) && settings.contains(132)) {
        protocol->SetNewDimensions(settings.value(130), device ? device->Width : 0,
                                   settings.value(131), device ? device->Height : 0,
                                   settings.value(132), device ? device->Depth : 0);
        if (device)
            device->Depth = settings.value(132);
    }
    if (settings.contains(22) && device)
        device->controllerHomingEnabled = settings.value(22) > 0;
    if (!protocol->IsGCodeCustom() || !protocol->IsGRBL() || !protocol->settings)
        return;
    bool detected = false;
    bool disabled = false;
    protocol->settings->Get(QLatin1StringView("DeviceOriginDetected"), detected);
    protocol->settings->Get(QLatin1StringView("DisableOriginDetection"), disabled);
    if (detected || disabled || !settings.contains(23))
        return;
    int directions = 0;
    if (!settingsWholeValue(settings.value(23), directions) || directions < 0 || directions > 7)
        return;
    protocol->UpdateOriginPoint(directions & 1, directions & 2);
    protocol->settings->Set(QLatin1StringView("DeviceOriginDetectedGRBLSettings"), true);
}

void GetMachineSettingsInfo_Marlin(QList<MachineSettings_Type> &rows)
{
    struct Row {
        int id;
        const char *name;
        double maximum;
    };
    static const Row kAxisRows[] = {
        { 256, "X Steps per <unit>", 10000 },
        { 257, "X Max feedrate (<unit>/sec)", 100000 },
        { 258, "X Max Acceleration (<unit>/sec^2)", 100000 },
        { 368, "X Home Offset", 100000 },
        { 272, "Y Steps per <unit>", 10000 },
        { 273, "Y Max feedrate (<unit>/sec)", 100000 },
        { 274, "Y Max Acceleration (<unit>/sec^2)", 100000 },
        { 369, "Y Home Offset", 100000 },
        { 288, "Z Steps per <unit>", 10000 },
        { 289, "Z Max feedrate (<unit>/sec)", 100000 },
        { 290, "Z Max Acceleration (<unit>/sec^2)", 100000 },
        { 370, "Z Home Offset", 100000 },
        { 304, "Tool starting acceleration (<unit>/s^2)", 10000 },
        { 305, "Travel starting acceleration (<unit>/s^2)", 10000 },
    };
    static const Row kAdvancedRows[] = {
        { 336, "Minimum segment time (\u00b5s)", 1000000 },
        { 337, "Minimum tool feedrate (<unit>/s)", 10000 },
        { 338, "Minimum travel feedrate (<unit>/s)", 10000 },
        { 339, "Junction deviation", 10000 },
        { 340, "X jerk", 10000 },
        { 341, "Y jerk", 10000 },
        { 342, "Z jerk", 10000 },
    };
    auto append = [&rows](const Row &row) {
        rows.append(settingsRow(row.id, settingsTr(row.name), 2, row.maximum, 3));
    };
    rows.clear();
    rows.append(settingsHeading(0, settingsTr("General config")));
    rows.append(settingsRow(kMarlinUnitKey, settingsTr("Marlin Unit Type"), 5));
    rows.append(settingsHeading(0, settingsTr("Homing and Limits")));
    for (const Row &row : kAxisRows)
        append(row);
    rows.append(settingsHeading(0, settingsTr("Advanced Settings")));
    for (const Row &row : kAdvancedRows)
        append(row);
}

void ParseGCodeLine_Marlin(const QString &line, QMap<char, QVariant> &words)
{
    words.clear();
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : parts) {
        const QChar first = word.front();
        if (!first.isLetter())
            continue;
        const char key = first.unicode() <= 0xff ? char(first.unicode()) : char(0);
        words.insert(key, word.mid(1));
    }
}

void ParseMachineSettingsValues_Marlin(QMap<int, QVariant> &values, const QList<QByteArray> &lines)
{
    for (const QByteArray &line : lines) {
        if (line.contains("G21"))
            values.insert(kMarlinUnitKey, QStringLiteral("mm"));
        else if (line.contains("G20"))
            values.insert(kMarlinUnitKey, QStringLiteral("inch"));
    }
    QMap<char, QVariant> words;
    for (const QByteArray &raw : lines) {
        const qsizetype comment = raw.indexOf(';');
        const QString line = QString::fromUtf8(comment >= 0 ? raw.left(comment) : raw).trimmed();
        if (line.isEmpty())
            continue;
        ParseGCodeLine_Marlin(line, words);
        if (!words.contains('M'))
            continue;
        const int command = words.value('M').toString().toInt();
        for (const MarlinSettingsGroup &group : kMarlinGroups) {
            if (group.command != command)
                continue;
            for (const MarlinLetterKey &letter : group.letters)
                if (words.contains(letter.letter))
                    // Text that is no number reads as 0.
                    values.insert(letter.key, words.value(letter.letter).toString().toFloat());
        }
    }
}

bool GetMachineSettingsValues_Marlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                     Protocol_GCode_Thread *thread)
{
    if (!protocol || !thread)
        return false;
    settingsWaitWhileBusy(protocol);
    // The thread collects every reply line until the command's "ok".
    thread->captureOutput.exchange(true);
    if (!protocol->SendCommand("M503 S0\n", true)) {
        thread->captureOutput.exchange(false);
        return false;
    }
    QThread::msleep(50);
    // Earlier captures stay in front; the newest report wins every key.
    const QByteArray text = thread->CaptureBuffer();
    QFile dump(Globs::GetSettingsFolder() + QStringLiteral("/Marlin_M503_name.gcode"));
    if (dump.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        dump.write(text);
    values.clear();
    values.insert(kMarlinUnitKey, QStringLiteral("unknown"));
    ParseMachineSettingsValues_Marlin(values, text.split('\n'));
    const QString unit = values.value(kMarlinUnitKey).toString();
    if (unit == QLatin1String("inch") || unit == QLatin1String("mm"))
        thread->SetControllerSetting(kMarlinUnitKey, unit == QLatin1String("inch") ? 1 : 0);
    return true;
}

QList<QByteArray> MachineSettingsLines_Marlin(const QMap<int, QVariant> &values,
                                              const Protocol_GCode_Base &protocol, int decimals)
{
    QList<QByteArray> lines;
    for (const MarlinSettingsGroup &group : kMarlinGroups) {
        QByteArray words;
        for (const MarlinLetterKey &letter : group.letters) {
            if (!values.contains(letter.key))
                continue;
            words += ' ';
            words += letter.letter;
            protocol.Number(values.value(letter.key).toFloat(), decimals, words);
        }
        if (!words.isEmpty())
            lines.append(group.word + words + '\n');
    }
    lines.append("M500\n");
    return lines;
}

bool SetMachineSettingsValues_Marlin(QMap<int, QVariant> &values, Protocol_GCode_Base *protocol,
                                     int decimals)
{
    if (!protocol)
        return false;
    // The controller answers each line; a refused group does not stop the
    // others, and M500 stores what it took.
    for (const QByteArray &line : MachineSettingsLines_Marlin(values, *protocol, decimals))
        protocol->SendCommand(line, true);
    return true;
}

} // namespace Core_MachineSettings

namespace {

// The protocols reach these routines through the table they read.
const bool s_machineSettingsInstalled = [] {
    MachineSettingsRoutines routines;
    routines.infoGrbl = Core_MachineSettings::GetMachineSettingsInfo_Grbl;
    routines.valuesGrbl = Core_MachineSettings::GetMachineSettingsValues_Grbl;
    routines.setValuesGrbl = Core_MachineSettings::SetMachineSettingsValues_Grbl;
    routines.configurationGrbl = Core_MachineSettings::ParseMachineConfiguration_Grbl;
    routines.infoMarlin = Core_MachineSettings::GetMachineSettingsInfo_Marlin;
    routines.valuesMarlin = Core_MachineSettings::GetMachineSettingsValues_Marlin;
    routines.setValuesMarlin = Core_MachineSettings::SetMachineSettingsValues_Marlin;
    MachineSettings::InstallRoutines(routines);
    return true;
}();

} // namespace
