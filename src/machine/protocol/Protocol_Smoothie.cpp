#include "Protocol_Smoothie.h"

#include "Protocol_GCode_Thread_Smoothie.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "machine/connection/Connection_Serial.h"

Protocol_Smoothie::Protocol_Smoothie()
{
    sScale = 1;
    targetBufferSize = 248;
    suppressLeadingZero = false;
    powerPrecision = 3;
}

Protocol *Protocol_Smoothie::CreateSmoothie() { return new Protocol_Smoothie; }

Protocol_GCode_Thread *Protocol_Smoothie::CreateThreadObject()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Smoothie::SetConnection(Connection *link)
{
    connectWith(link, [](Connection_Serial &serial) {
        serial.hardwareFlow = true;
        serial.enableDTR = true;
        serial.SetIsTextBased(true);
        serial.SetTargetPort(QStringLiteral("24597:7504"));
    });
}

void Protocol_Smoothie::CacheSettings()
{
    Protocol_GCode::CacheSettings();
    if (!IsGenerating())
        sScale = 1;
}

bool Protocol_Smoothie::SendConsoleCommand(QByteArray &line, bool wait)
{
    if (line.isEmpty())
        return false;
    line += '\n';
    return Protocol_GCode::SendConsoleCommand(line, wait);
}

QByteArray Protocol_Smoothie::GetFireOnCommand(float power)
{
    QByteArray command("fire ");
    Number(power, 2, command);
    command += '\n';
    return command;
}

void Protocol_Smoothie::EmitPierce(float power, float milliseconds, QByteArray &out)
{
    lastMotion = 1;
    // The lift and the return together take the pierce time.
    const float speed = pierceLift / (milliseconds / 1000.0f * 0.5f);
    QByteArray words(" F");
    Number(speed, 3, words);
    words += " S";
    Number(sScale * power / 100.0f, powerPrecision, words);
    words += '\n';
    out += "G91\nG1 Z";
    Number(pierceLift, 2, out);
    out += words;
    out += "G1 Z-";
    Number(pierceLift, 2, out);
    out += words;
    lastPower = power;
    out += "G1 S0\nG0\n";
    lastMotion = 0;
    lastFeed = -1;
    lastPower = 0;
    if (!relativeMode)
        out += "G90\n";
    if (Globs::DevUnits()->type >= UNITS_IN_SEC)
        out += "G20 \n";
}
