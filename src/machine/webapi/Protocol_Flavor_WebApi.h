#pragma once

#include "machine/protocol/Protocol_GCode_Custom.h"

#include <QString>

namespace WebAPI {
class ApiClient;
}

// A G-code flavour whose machine is driven through a device API: over a web
// API connection it loads the API description and talks through that
// connection's client. Job output, command getters and capabilities are
// the configurable protocol's.
class Protocol_Flavor_WebApi : public Protocol_GCode_Custom {
    Q_OBJECT

public:
    Protocol_Flavor_WebApi(GCodeFlavor flavor, quint16 apiPort, const QString &description);

    bool Init() override;

    WebAPI::ApiClient *apiClient = nullptr; // the connection's, not owned

private:
    quint16 m_apiPort;
    QString m_description;
};
