#include "Protocol_CanCam.h"

#include "Protocol_GCode_Thread_Grbl.h"
#include "core/Globs.h"
#include "core/SettingsObject.h"
#include "core/UnitConv.h"
#include "machine/connection/Connection_Serial.h"

#include <cmath>

namespace {

QLatin1StringView canCamKey(const char *key) { return QLatin1StringView(key); }

constexpr double kCanCamSameMm = 0.01; // targets this close are the same point
constexpr double kCanCamMinStepMm = 0.005; // shorter relative steps are not written
constexpr float kCanCamPowerStep = 0.01f;

} // namespace

Protocol_CanCam::Protocol_CanCam()
{
    sScale = 1.0f;
    targetBufferSize = 127;
    suppressLeadingZero = false;
    modalMotion = false;
    variablePower = 0;
    useG53 = false;
}

Protocol *Protocol_CanCam::CreateCanCam() { return new Protocol_CanCam; }

Protocol_GCode_Thread *Protocol_CanCam::CreateThreadObject()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

void Protocol_CanCam::SetConnection(Connection *link)
{
    if (link && settings)
        settings->Get(canCamKey("BaudRate"), baudRate);
    connectWith(link, [this](Connection_Serial &serial) {
        serial.baudRate = baudRate;
        serial.SetIsTextBased(true);
    });
}

void Protocol_CanCam::EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool, float,
                                    bool force)
{
    const float factor = Globs::DevUnits()->distFactor;
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    if (!force && std::fabs(x - currentX) < kCanCamSameMm
        && std::fabs(y - currentY) < kCanCamSameMm)
        return;
    const double dx = x - currentX;
    const double dy = y - currentY;
    const bool isCut = type != MV_Rapid;
    if (isCut) {
        if (lastMotion != 1)
            out += GetLaserOnOffCommand(true, true);
        if (!(modalMotion && lastMotion == 1)) {
            out += "G1";
            lastMotion = 1;
        }
    } else {
        if (lastMotion != 0)
            out += GetLaserOnOffCommand(false, true);
        if (!(modalMotion && lastMotion == 0)) {
            out += "G0";
            lastMotion = 0;
        }
    }
    auto changed = [&](double target, double current, double step) {
        return force
            || (relativeMode ? std::fabs(step) >= kCanCamMinStepMm
                             : std::fabs(target - current) >= kCanCamSameMm);
    };
    const bool writeX = changed(x, currentX, dx);
    const bool writeY = changed(y, currentY, dy);
    double printedX = 0;
    double printedY = 0;
    if (writeX) {
        out += xLetter;
        printedX = emitCoordinate(relativeMode ? dx : x, out);
    }
    const char letter = secondLetter();
    double rotaryStep = 0;
    if (writeY) {
        out += ' ';
        out += letter;
        const double value = (relativeMode ? dy : y) * rotaryScale * factor;
        if (letter == 'A') {
            printedY = Number(float(value), 3, out) / factor / rotaryScale;
        } else {
            printedY
                = Number(float(value * xSign), jogPrecision, out) / xSign / factor / rotaryScale;
        }
        rotaryStep = (relativeMode ? printedY : printedY - currentY) * rotaryScale;
    }
    if (isCut) {
        if (force || std::fabs(cutPower - lastPower) >= kCanCamPowerStep)
            lastPower = cutPower;
        float feed = cutSpeed;
        if (rotaryEnabled && letter == 'A') {
            double stepX = 0;
            if (writeX)
                stepX = relativeMode ? printedX : std::round(x * 100.0) / 100.0 - currentX;
            feed = rotaryFeed(float(stepX), float(rotaryStep));
        }
        if (force || std::fabs(feed - lastFeed) > 0.01f) {
            out += " F";
            emitFeed(feed, out);
            lastFeed = feed;
        }
    }
    out += '\n';
    if (relativeMode) {
        if (writeX && std::fabs(printedX) >= kCanCamMinStepMm)
            currentX += printedX;
        if (writeY && std::fabs(printedY) >= kCanCamMinStepMm)
            currentY += printedY;
    } else {
        if (writeX)
            currentX = printedX;
        if (writeY)
            currentY = printedY;
    }
}

void Protocol_CanCam::EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool useG0)
{
    const float factor = Globs::DevUnits()->distFactor;
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    const double dx = x - currentX;
    const double dy = y - currentY;
    if ((std::fabs(dx) < kCanCamSameMm && std::fabs(dy) < kCanCamSameMm)
        || (std::fabs(dx) < kCanCamMinStepMm && std::fabs(dy) < kCanCamMinStepMm))
        return;
    const bool drawn = type != MV_Rapid || !useG0;
    const bool isCut = type != MV_Rapid;
    if (drawn) {
        if (std::fabs(cutPower - lastPower) >= kCanCamPowerStep)
            out += GetLaserOnOffCommand(std::fabs(cutPower) >= kCanCamPowerStep, true);
        if (!(modalMotion && lastMotion == 1)) {
            out += "G1";
            lastMotion = 1;
        }
    } else if (!modalMotion) {
        if (lastMotion != 0)
            out += GetLaserOnOffCommand(false, true);
        out += "G0";
        lastMotion = 0;
    } else if (lastMotion != 0) {
        out += "G0";
        lastMotion = 0;
    }
    double stepX = 0;
    double stepY = 0;
    if (std::fabs(dx) >= kCanCamMinStepMm) {
        out += xLetter;
        stepX = emitCoordinate(dx, out);
    }
    if (std::fabs(dy) >= kCanCamMinStepMm) {
        out += ' ';
        out += secondLetter();
        stepY = Number(float(dy * rotaryScale * factor * xSign), jogPrecision, out) / xSign / factor
            / rotaryScale;
    }
    if (lastMotion == 1) {
        const bool fast = !isCut && (std::fabs(dx) > 1 || std::fabs(dy) > 1) && skipWhite
            && skipWhiteSpeed > lastFeed;
        if (!fast && std::fabs(cutSpeed - lastFeed) >= 0.01f) {
            out += " F";
            emitFeed(cutSpeed, out);
            lastFeed = cutSpeed;
        }
        if (isCut) {
            if (std::fabs(cutPower - lastPower) >= kCanCamPowerStep)
                lastPower = cutPower;
        } else {
            if (fast) {
                out += " F";
                emitFeed(skipWhiteSpeed, out);
                lastFeed = skipWhiteSpeed;
            }
            lastPower = 0;
        }
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}
