#include "Protocol_Flavor_WebApi.h"

#include "machine/connection/Connection_WebApi.h"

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
