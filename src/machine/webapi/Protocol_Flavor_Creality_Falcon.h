#pragma once

#include "Protocol_Flavor_WebApi.h"

// Creality Falcon machines over their HTTP API.
class Protocol_Flavor_Creality_Falcon : public Protocol_Flavor_WebApi {
    Q_OBJECT

public:
    explicit Protocol_Flavor_Creality_Falcon(GCodeFlavor flavor)
        : Protocol_Flavor_WebApi(flavor, 8080,
                                 QStringLiteral(":/res/webapi/webapi_creality_falcon_v1.json"))
    {
    }
};
