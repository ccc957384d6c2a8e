#pragma once

// The jog values a device definition keeps for the jog panel, under the device
// file keys named beside each field. ToolSettings copies them in when a device
// becomes current and back when the user changes them.
struct DeviceJogSettings {
    float moveJogDistance = 0; // "MoveJogDistance", XY jog step
    float moveJogZDistance = 0; // "MoveJogZDistance", Z jog step
    float moveJogSpeed = 0; // "MoveJogSpeed", XY jog speed
    float moveJogZSpeed = 0; // "MoveJogZSpeed", Z jog speed
    float toolPower = 0; // "ToolPower"
    // "MoveJogFromOrigin": true jogs to targets in the machine frame, false
    // relative to the present position.
    bool moveJogFromOrigin = false;
    bool jogContinuous = false; // "JogContinuous"

    bool operator==(const DeviceJogSettings &other) const = default;
};
