#include "Protocol_Flavor_WebApi.h"

#include "Protocol_Flavor_Creality_Falcon.h"
#include "Protocol_Flavor_RRF_HTTP.h"
#include "Protocol_Flavor_WeCreat_Http.h"

#include "Connection_WebApi.h"

#include <QDebug>

Protocol_Flavor_WebApi::Protocol_Flavor_WebApi(GCodeFlavor flavor, quint16 apiPort,
                                               const QString &description)
    : Protocol_GCode_Custom(flavor)
    , m_apiPort(apiPort)
    , m_description(description)
{
}

bool Protocol_Flavor_WebApi::Init()
{
    if (auto *web = qobject_cast<Connection_WebApi *>(connection)) {
        web->SetPort(m_apiPort);
        if (!web->Configure(m_description))
            qDebug() << "The device API description could not be loaded:" << m_description;
        apiClient = web->client();
    }
    return Protocol_GCode_Custom::Init();
}

namespace {

template<class Flavor> Protocol *makeWebApiFlavor(GCodeFlavor flavor) { return new Flavor(flavor); }

// The configurable protocol's factory makes these flavours through the makers.
const bool s_webApiFlavorsInstalled = [] {
    Protocol_GCode_Custom::InstallFlavorMaker(GCodeFlavor_WeCreatHttp,
                                              makeWebApiFlavor<Protocol_Flavor_WeCreat_Http>);
    Protocol_GCode_Custom::InstallFlavorMaker(GCodeFlavor_RRFHttp,
                                              makeWebApiFlavor<Protocol_Flavor_RRF_HTTP>);
    Protocol_GCode_Custom::InstallFlavorMaker(GCodeFlavor_CrealityFalcon,
                                              makeWebApiFlavor<Protocol_Flavor_Creality_Falcon>);
    return true;
}();

} // namespace
