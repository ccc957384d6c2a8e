#include "Protocol_GRBL.h"

#include "MachineSettingsRoutines.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "core/SettingsObject.h"
#include "machine/connection/Connection_Serial.h"
#include "preview/MotionPlannerParams.h"

namespace {

QLatin1StringView grblKey(const char *key) { return QLatin1StringView(key); }

} // namespace

Protocol_GRBL::Protocol_GRBL()
{
    sScale = 1000;
    targetBufferSize = 127;
    enableDTR = false;
    suppressLeadingZero = false;
    modalMotion = false;
    useG53 = true;
}

Protocol *Protocol_GRBL::CreateGRBL() { return new Protocol_GRBL; }

Protocol_GCode_Thread *Protocol_GRBL::CreateThreadObject()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

void Protocol_GRBL::SetConnection(Connection *link)
{
    if (link && settings) {
        settings->Get(grblKey("AllowSettingsFetch"), allowSettingsFetch);
        settings->Get(grblKey("ShowG54Warning"), showG54Warning);
    }
    connectWithDeviceSerial(link);
}

bool Protocol_GRBL::IsReportUnitInches()
{
    return streamThread && streamThread->ControllerSettings().value(13, 0) > 0;
}

void Protocol_GRBL::GetMachineSettingsInfo(QList<MachineSettings_Type> &rows)
{
    MachineSettings::InfoGrbl(rows);
}

bool Protocol_GRBL::GetMachineSettingsValues(QMap<int, QVariant> &values)
{
    return MachineSettings::ValuesGrbl(values, this, streamThread);
}

bool Protocol_GRBL::SetMachineSettingsValues(QMap<int, QVariant> &values)
{
    return MachineSettings::SetValuesGrbl(values, this);
}

void Protocol_GRBL::ParseMachineConfiguration()
{
    MachineSettings::ConfigurationGrbl(this, streamThread);
}

bool Protocol_GRBL::ReadSimulationValues(MotionPlannerParams &params)
{
    QMap<int, QVariant> values;
    if (!GetMachineSettingsValues(values))
        return false;
    return SimulationValuesFromGrbl(values, params);
}

QByteArray Protocol_GRBL::GetLaserOnOffCommand(bool on, bool second)
{
    if (!on)
        return "M5\n";
    return variablePower == 1 && second ? "M4\n" : "M3\n";
}

QByteArray Protocol_GRBL::GetFireOnCommand(float power)
{
    QByteArray command("M3\nG1 F100 S");
    Number(power * sScale * 0.01f, 1, command);
    command += '\n';
    return command;
}

QByteArray Protocol_GRBL::GetAirAssistOnOffCommand(bool on, const CutSetting *)
{
    if (!on)
        return "M9\n";
    bool m7 = false;
    if (settings)
        settings->Get(grblKey("AirAssistM7"), m7);
    return m7 ? "M7\n" : "M8\n";
}

QMap<QString, int> Protocol_GRBL::CalibrationAxes(QMap<int, QVariant> &values)
{
    static const std::pair<const char *, int> kAxes[]
        = { { "X", 100 }, { "Y", 101 }, { "Z", 102 }, { "A", 103 } };
    QMap<QString, int> axes;
    for (const auto &[letter, number] : kAxes)
        if (values.contains(number))
            axes.insert(QString::fromLatin1(letter), number);
    return axes;
}

bool Protocol_GRBL::JogXY(float x, float y, float speed, float power, OriginType origin)
{
    if (usesNewJog())
        return JogXY_New(x, y, speed, origin);
    return Protocol_GCode::JogXY(x, y, speed, power, origin);
}

bool Protocol_GRBL::JogZ(float z, float speed, float power, OriginType origin)
{
    if (usesNewJog())
        return JogZA_New(z, 0, speed, origin);
    return Protocol_GCode::JogZ(z, speed, power, origin);
}

bool Protocol_GRBL::JogA(float a, float speed, float power, OriginType origin)
{
    if (usesNewJog())
        return JogZA_New(0, a, speed, origin);
    return Protocol_GCode::JogA(a, speed, power, origin);
}

bool Protocol_GRBL::ZeroAxis(int axis)
{
    if (axis < 0 || axis > 2 || IsBusy() || !IsConnected())
        return false;
    static const char kLetters[] = { 'X', 'Y', 'Z' };
    char letter = kLetters[axis];
    if (swapXY && axis < 2)
        letter = axis == 0 ? 'Y' : 'X';
    QByteArray command("G10 L20 P1 ");
    command += letter;
    command += "0";
    return SendCutData(command, false, CommandData) == 0;
}

// --- Variants -------------------------------------------------------------------

Protocol_Gerbil_STM::Protocol_Gerbil_STM() { targetBufferSize = 250; }

Protocol *Protocol_Gerbil_STM::CreateGerbil_STM() { return new Protocol_Gerbil_STM; }

void Protocol_Gerbil_STM::SetConnection(Connection *link)
{
    connectWith(link, [](Connection_Serial &serial) {
        serial.enableDTR = true;
        serial.baudRate = 230400;
        serial.SetIsTextBased(true);
        if (serial.targetPortName.isEmpty() && serial.allowedIds.isEmpty())
            serial.SetTargetPort(QStringLiteral("22336:1155"));
    });
}

Protocol_GRBL_LPC::Protocol_GRBL_LPC()
{
    targetBufferSize = 512;
    suppressLeadingZero = true;
    modalMotion = true;
}

Protocol *Protocol_GRBL_LPC::CreateGRBL_LPC() { return new Protocol_GRBL_LPC; }

Protocol_GRBL_M3::Protocol_GRBL_M3()
{
    sScale = 255;
    variablePower = 0;
    skipWhite = false;
    skipWhiteSpeed = 0;
    skipWhiteAtZeroSpeed = false;
}

Protocol *Protocol_GRBL_M3::CreateGRBL_M3() { return new Protocol_GRBL_M3; }
