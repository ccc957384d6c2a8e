#pragma once

#include "machine/protocol/Protocol_GCode_Custom.h"

// The G-code protocol for WeCreat machines driven over their HTTP API: job output, command getters
// and capabilities of the configurable protocol; the device API takes over the transport.
class Protocol_Flavor_WeCreat_Http : public Protocol_GCode_Custom {
    Q_OBJECT

public:
    explicit Protocol_Flavor_WeCreat_Http(GCodeFlavor flavor);
};
