#pragma once

#include "machine/protocol/Protocol_GCode_Custom.h"

namespace WebAPI {
class ApiClient;
}

// The G-code protocol for Creality Falcon machines driven over their HTTP API: job output, command
// getters and capabilities of the configurable protocol; over a web API connection it loads the
// device's API description and talks through that client.
class Protocol_Flavor_Creality_Falcon : public Protocol_GCode_Custom {
    Q_OBJECT

public:
    static constexpr quint16 ApiPort = 8080;

    explicit Protocol_Flavor_Creality_Falcon(GCodeFlavor flavor);

    bool Init() override;

    WebAPI::ApiClient *apiClient = nullptr; // the connection's, not owned
};
