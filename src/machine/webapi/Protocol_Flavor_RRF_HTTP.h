#pragma once

#include "Protocol_Flavor_WebApi.h"

// RepRapFirmware machines over their HTTP API.
class Protocol_Flavor_RRF_HTTP : public Protocol_Flavor_WebApi {
    Q_OBJECT

public:
    explicit Protocol_Flavor_RRF_HTTP(GCodeFlavor flavor)
        : Protocol_Flavor_WebApi(flavor, 80, QStringLiteral(":/res/webapi/webapi_rrf_v1.json"))
    {
    }
};
