#pragma once

// What the toolpath engine needs to know of the machine it generates for, as
// a value. The machine tier fills it from the current protocol and its device
// (Protocol::CapabilitiesOf), so the engine never reaches the protocol; a
// default value is a machine that offers none of them.
struct DeviceCapabilities {
    // An automatic tool changer: every tool number must name one tool.
    bool hasAtc = false;
};
