#include "Protocol_Flavor_RRF_HTTP.h"

#include "machine/connection/Connection_WebApi.h"

#include <QDebug>

Protocol_Flavor_RRF_HTTP::Protocol_Flavor_RRF_HTTP(GCodeFlavor flavor)
    : Protocol_GCode_Custom(flavor)
{
}

bool Protocol_Flavor_RRF_HTTP::Init()
{
    if (auto *web = qobject_cast<Connection_WebApi *>(connection)) {
        web->SetPort(ApiPort);
        if (!web->Configure(QStringLiteral(":/res/webapi/webapi_rrf_v1.json")))
            qDebug() << "The device API description could not be loaded:"
                     << ":/res/webapi/webapi_rrf_v1.json";
        apiClient = web->client();
    }
    return Protocol_GCode_Custom::Init();
}
