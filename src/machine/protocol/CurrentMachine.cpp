#include "machine/device/CurrentMachine.h"

#include "Protocol.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "document/CylinderCorrectionPrefs.h"
#include "document/GalvoRotaryPrefs.h"
#include "document/GantryRotaryPrefs.h"
#include "machine/device/UserDeviceDef.h"

void CurrentMachine::ApplyCylinderCorrection(const CylinderCorrectionPrefs &record)
{
    Protocol *protocol = ENG.protocol;
    if (protocol && protocol->SupportsCylinderCorrection())
        protocol->EnableCylinderCorrectionMode(record.Enabled, record.Axis, record.Diameter,
                                               record.Focus, record.Convex);
}

std::optional<bool> CurrentMachine::ApplyGantryRotary(const GantryRotaryPrefs &record)
{
    Protocol *protocol = ENG.protocol;
    UserDeviceDef *device = Globs::UserDevice();
    if (!protocol || protocol->IsGalvo() || !protocol->SupportsRotary() || !device)
        return std::nullopt;
    device->Set(QLatin1StringView("mirrorRotaryOutput"), record.MirrorOutput);
    device->Set(QLatin1StringView("rotaryIsChuck"), record.IsChuck);
    device->Set(QLatin1StringView("rotaryObjDiameter"), record.ObjectDiameter);
    std::optional<bool> mismatch;
    bool current = false;
    if (protocol->GetRotaryEnabled(current))
        mismatch = record.Enabled != current;
    protocol->EnableRotaryMode(record.Enabled, record.Axis, record.StepsPerRotation,
                               record.Diameter);
    return mismatch;
}

std::optional<bool> CurrentMachine::ApplyGalvoRotary(const GalvoRotaryPrefs &record)
{
    Protocol *protocol = ENG.protocol;
    if (!protocol || !protocol->IsGalvo() || !protocol->SupportsRotary() || !Globs::UserDevice())
        return std::nullopt;
    std::optional<bool> mismatch;
    bool current = false;
    if (protocol->GetRotaryEnabled(current))
        mismatch = record.enabled != current;
    protocol->SetGalvoRotarySettings(record.settings);
    protocol->SetRotaryEnabled(record.enabled);
    return mismatch;
}
