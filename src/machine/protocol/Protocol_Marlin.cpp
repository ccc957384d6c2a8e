#include "Protocol_Marlin.h"

#include "MachineSettingsRoutines.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "core/Globs.h"
#include "core/SettingsObject.h"
#include "core/UnitConv.h"

#include <cmath>

namespace {

QLatin1StringView marlinKey(const char *key) { return QLatin1StringView(key); }

// A relative step shorter than this on both axes is not written.
constexpr double kMarlinMinStepMm = 0.005;

double marlinRoundHundredths(double value) { return std::round(value * 100.0) / 100.0; }

void marlinWordGap(QByteArray &out, qsizetype wordsStart)
{
    if (out.size() > wordsStart && out.back() != ' ')
        out += ' ';
}

} // namespace

Protocol_Marlin::Protocol_Marlin()
{
    sScale = 255;
    targetBufferSize = 127;
    baudRate = 250000;
    suppressLeadingZero = false;
    modalMotion = false;
    skipWhiteSpeed = 100;
    homeOnStartup = false;
}

Protocol *Protocol_Marlin::CreateMarlin() { return new Protocol_Marlin; }

Protocol_GCode_Thread *Protocol_Marlin::CreateThreadObject()
{
    return new Protocol_GCode_Thread_Marlin(this);
}

void Protocol_Marlin::SetConnection(Connection *link) { connectWithDeviceSerial(link); }

void Protocol_Marlin::CacheSettings()
{
    if (IsGenerating()) {
        Protocol_GCode::CacheSettings(); // deferred until the job is written
        return;
    }
    Protocol_GCode::CacheSettings();
    toolIndex = 0;
    useM3 = false;
    useInlinePower = false;
    if (settings) {
        settings->Get(marlinKey("MarlinToolIndex"), toolIndex);
        settings->Get(marlinKey("MarlinUseM3"), useM3);
        settings->Get(marlinKey("MarlinUseInlinePower"), useInlinePower);
    }
    // These machines are never homed on connect.
    homeOnStartup = false;
}

bool Protocol_Marlin::IsReportUnitInches()
{
    // Millimetres until the controller's settings say otherwise.
    if (!streamThread)
        return false;
    const QMap<int, float> table = streamThread->ControllerSettings();
    return table.contains(1) && int(table.value(1)) != 0;
}

void Protocol_Marlin::GetMachineSettingsInfo(QList<MachineSettings_Type> &rows)
{
    MachineSettings::InfoMarlin(rows);
}

bool Protocol_Marlin::GetMachineSettingsValues(QMap<int, QVariant> &values)
{
    return MachineSettings::ValuesMarlin(values, this, streamThread);
}

bool Protocol_Marlin::SetMachineSettingsValues(QMap<int, QVariant> &values)
{
    return MachineSettings::SetValuesMarlin(values, this, jogPrecision);
}

QByteArray Protocol_Marlin::MarlinOnCommand(float power, int decimals)
{
    QByteArray command;
    if (snapMakerHeader) {
        command = "M03 P";
        Number(power, 1, command);
        command += ' ';
    } else {
        command = useM3 || useInlinePower ? "M03 " : "M106 ";
        if (hasToolDigit()) {
            command += 'P';
            command += toolDigit();
            command += ' ';
        }
    }
    command += 'S';
    Number(power * sScale * 0.01f, decimals, command);
    command += '\n';
    return command;
}

QByteArray Protocol_Marlin::GetLaserOnOffCommand(bool on, bool)
{
    if (on)
        return {};
    if (snapMakerHeader)
        return "M05\n";
    QByteArray command = useM3 || useInlinePower ? "M05" : "M106 S0";
    if (hasToolDigit()) {
        command += " P";
        command += toolDigit();
    }
    command += '\n';
    return command;
}

QByteArray Protocol_Marlin::GetAirAssistOnOffCommand(bool on, const CutSetting *)
{
    if (snapMakerHeader)
        return on ? "M106 P0 S255\n" : "M107\n";
    if (!on)
        return "M9\n";
    bool m7 = false;
    if (settings)
        settings->Get(marlinKey("AirAssistM7"), m7);
    return m7 ? "M7\n" : "M8\n";
}

// --- Emitters -----------------------------------------------------------------

void Protocol_Marlin::OutputHeader(CUT_ORIGIN origin, QByteArray &out)
{
    const UnitConv *units = Globs::DevUnits();
    const bool inch = units->type >= UNITS_IN_SEC;
    out += inch ? "G20\n" : "G21\n";
    jogPrecision = inch ? 4 : 3;
    emitOriginMode(origin, out, [this](QByteArray &words) {
        marlinTravelWords(userOrigin.x, userOrigin.y, words);
    });
}

void Protocol_Marlin::marlinTravelWords(double x, double y, QByteArray &out)
{
    const float factor = Globs::DevUnits()->distFactor;
    out += 'X';
    Number(float(x * factor), jogPrecision, out);
    out += " Y";
    Number(float(y * factor), jogPrecision, out);
    // A feed of 0 is no speed: the move keeps the controller's own.
    if (travelSpeed() > 0) {
        out += " F";
        emitFeed(travelSpeed(), out);
        lastFeed = travelSpeed();
    }
}

QByteArray Protocol_Marlin::GetPostJobCommands(CUT_ORIGIN origin)
{
    QByteArray text = GetLaserOnOffCommand(false, true);
    auto travelTo = [&](double x, double y) {
        text += "G0 ";
        marlinTravelWords(x, y, text);
        text += '\n';
    };
    if (origin == CUT_ORIGIN_USER || origin == CUT_ORIGIN_ABSOLUTE) {
        text += "G90\n";
        if (userFinishEnabled) {
            text += "; return to user-defined finish pos\n";
            travelTo(userFinish.x, userFinish.y);
        }
    } else if (origin == CUT_ORIGIN_CURRENT) {
        text += "; return to starting pos\n";
        travelTo(-currentX, -currentY);
    }
    return text;
}

void Protocol_Marlin::EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force)
{
    if (type == MV_Cut) {
        if (useInlinePower || (!force && GC_IsClose(lastPower, cutPower)))
            return;
        out += MarlinOnCommand(cutPower, 3);
        lastPower = cutPower;
        return;
    }
    if (!force && lastPower == 0)
        return;
    if (snapMakerHeader || useInlinePower)
        out += "M05";
    else
        out += useM3 ? "M05 " : "M106 S0 ";
    if (hasToolDigit()) {
        out += 'P';
        out += toolDigit();
    }
    out += '\n';
    lastPower = 0;
}

void Protocol_Marlin::emitZMoveLaserOff(QByteArray &out)
{
    EmitLaserOnOffCommand(MV_Rapid, out, false);
}

void Protocol_Marlin::EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool, float,
                                    bool force)
{
    const float factor = Globs::DevUnits()->distFactor;
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    const double dx = x - currentX;
    const double dy = y - currentY;
    if (!force) {
        if (GC_IsClose(float(x), float(currentX)) && GC_IsClose(float(y), float(currentY)))
            return;
        if (relativeMode && std::fabs(dx) < kMarlinMinStepMm && std::fabs(dy) < kMarlinMinStepMm)
            return;
    }
    EmitLaserOnOffCommand(type, out, force);

    bool motionChanged = false;
    if (type == MV_Cut) {
        if (!(modalMotion && lastMotion == 1)) {
            out += "G1 ";
            motionChanged = lastMotion != 1;
        }
        lastMotion = 1;
    } else if (type == MV_Rapid) {
        if (!(modalMotion && lastMotion == 0))
            out += "G0 ";
        lastMotion = 0;
    }
    const qsizetype wordsStart = out.size();

    auto moved = [&](double target, double current, double step) {
        return force
            || (relativeMode ? std::fabs(step) >= kMarlinMinStepMm
                             : !GC_IsClose(float(target), float(current)));
    };
    const bool writeX = moved(x, currentX, dx);
    const bool writeY = moved(y, currentY, dy);
    const double valueX = relativeMode ? dx : x;
    const double valueY = relativeMode ? dy : y;
    double printedX = relativeMode ? 0.0 : currentX;
    double printedY = relativeMode ? 0.0 : currentY;
    if (snapMakerHeader && rotaryEnabled) {
        if (writeX) {
            out += rotaryAxisLetter;
            printedX = Number(float(valueX * rotaryScale * factor), jogPrecision, out) / rotaryScale
                / factor;
        }
        if (writeY) {
            marlinWordGap(out, wordsStart);
            out += 'Y';
            printedY = Number(float(valueY * factor), jogPrecision, out) / factor;
        }
    } else {
        if (writeX) {
            out += 'X';
            printedX = Number(float(valueX * factor), jogPrecision, out) / factor;
        }
        if (writeY) {
            marlinWordGap(out, wordsStart);
            out += rotaryAxisLetter;
            if (rotaryAxisLetter == 'A')
                printedY = Number(float(rotaryScale * valueY), 3, out) / rotaryScale;
            else
                printedY = Number(float(valueY * rotaryScale * factor), jogPrecision, out)
                    / rotaryScale / factor;
        }
    }

    if (type == MV_Cut) {
        float feed = cutSpeed;
        if (snapMakerHeader && rotaryEnabled && rotaryAxisLetter == 'B') {
            double stepX = 0;
            if (writeX)
                stepX = relativeMode ? printedX : marlinRoundHundredths(x) - currentX;
            const double stepY = writeY ? (relativeMode ? printedY : printedY - currentY) : 0.0;
            feed = rotaryFeed(float(stepX), float(stepY * rotaryScale));
        }
        if (force || motionChanged || std::fabs(feed - lastFeed) > 0.01f) {
            out += 'F';
            emitFeed(feed, out);
        }
        lastFeed = feed;
        if (useInlinePower && (force || !GC_IsClose(lastPower, cutPower) || forceSValueOutput)) {
            out += " I S";
            Number(cutPower / 100.0f * sScale, 1, out);
            lastPower = cutPower;
        }
    } else if (type == MV_Rapid) {
        const float travel = travelSpeed();
        const bool differs = travel != lastFeed;
        if ((differs && (force || travel != 0)) || (!differs && force)) {
            out += " F";
            emitFeed(travel, out);
            lastFeed = travel;
        }
    }
    out += '\n';
    if (relativeMode) {
        currentX += printedX;
        currentY += printedY;
    } else {
        currentX = printedX;
        currentY = printedY;
    }
}

void Protocol_Marlin::EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool)
{
    const float factor = Globs::DevUnits()->distFactor;
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    const double dx = x - currentX;
    const double dy = y - currentY;
    if ((GC_IsClose(float(x), float(currentX)) && GC_IsClose(float(y), float(currentY)))
        || (std::fabs(dx) < kMarlinMinStepMm && std::fabs(dy) < kMarlinMinStepMm))
        return;
    const bool isCut = type == MV_Cut;
    if (!useInlinePower) {
        if (!isCut)
            EmitLaserOnOffCommand(MV_Rapid, out, false);
        else if (!GC_IsClose(lastPower, cutPower))
            EmitLaserOnOffCommand(MV_Cut, out, false);
    }
    bool motionChanged = false;
    if (!(modalMotion && lastMotion == 1)) {
        out += "G1 ";
        motionChanged = lastMotion != 1;
    }
    lastMotion = 1;
    const qsizetype wordsStart = out.size();

    double stepX = 0;
    double stepY = 0;
    const bool writeX = std::fabs(dx) >= kMarlinMinStepMm;
    const bool writeY = std::fabs(dy) >= kMarlinMinStepMm;
    if (snapMakerHeader && rotaryEnabled) {
        if (writeX) {
            out += rotaryAxisLetter;
            stepX = Number(float(dx * rotaryScale * factor), jogPrecision, out) / rotaryScale
                / factor;
        }
        if (writeY) {
            marlinWordGap(out, wordsStart);
            out += 'Y';
            stepY = Number(float(dy * factor), jogPrecision, out) / factor;
        }
    } else {
        if (writeX) {
            out += xLetter;
            stepX = emitCoordinate(dx, out);
        }
        if (writeY) {
            marlinWordGap(out, wordsStart);
            stepY = emitSecondAxisWord(dy * rotaryScale, out) / rotaryScale;
        }
    }

    const bool fast = !isCut && (std::fabs(dx) > 1 || std::fabs(dy) > 1) && skipWhite
        && skipWhiteSpeed > lastFeed;
    if (motionChanged || (!GC_IsClose(lastFeed, cutSpeed) && !fast)) {
        out += " F";
        emitFeed(cutSpeed, out);
        lastFeed = cutSpeed;
    }
    if (useInlinePower) {
        if (!isCut) {
            out += " I S0";
            lastPower = 0;
        } else if (!GC_IsClose(lastPower, cutPower)) {
            out += " I S";
            Number(cutPower / 100.0f * sScale, 1, out);
            lastPower = cutPower;
        }
    }
    if (fast) {
        out += " F";
        emitFeed(skipWhiteSpeed, out);
        lastFeed = skipWhiteSpeed;
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}

// --- LinuxCNC -----------------------------------------------------------------

Protocol_LinuxCNC::Protocol_LinuxCNC() { sScale = 1; }

Protocol *Protocol_LinuxCNC::CreateLinuxCNC() { return new Protocol_LinuxCNC; }

QByteArray Protocol_LinuxCNC::GetLaserOnOffCommand(bool on, bool)
{
    return on ? QByteArray() : QByteArray("M67 E0 Q0\n");
}

QByteArray Protocol_LinuxCNC::GetFireOnCommand(float power)
{
    QByteArray command("M67 E0 Q");
    Number(power * sScale * 0.01f, 1, command);
    command += '\n';
    return command;
}

void Protocol_LinuxCNC::EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force)
{
    if (type == MV_Cut) {
        if (!force && lastPower == cutPower)
            return;
        out += "M67 E0 Q";
        Number(cutPower / 100.0f * sScale, 1, out);
        out += '\n';
        lastPower = cutPower;
        return;
    }
    if (!force && lastPower == 0)
        return;
    out += "M67 E0 Q0\n";
    lastPower = 0;
}

// --- SnapMaker ----------------------------------------------------------------

Protocol_SnapMaker::Protocol_SnapMaker()
{
    useM3 = true;
    snapMakerHeader = true;
}

Protocol *Protocol_SnapMaker::CreateSnapMaker() { return new Protocol_SnapMaker; }
