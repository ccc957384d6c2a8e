#include "Connection_WebApi.h"

#include "ApiClient.h"

Connection_WebApi::Connection_WebApi(WebAPI::ApiClient *client)
    : m_client(client ? client : new WebAPI::ApiClient)
{
    m_client->setParent(this);
    m_client->setIsText(true);
}

Connection_WebApi::~Connection_WebApi() = default;

void Connection_WebApi::Release() { m_client->shutdown(); }

bool Connection_WebApi::IsConnected() { return m_client->isConnected(); }

void Connection_WebApi::Connect()
{
    m_connectRequested = true;
    TryConnect();
}

bool Connection_WebApi::Connect(int timeoutMs)
{
    Q_UNUSED(timeoutMs);
    return false;
}

void Connection_WebApi::Disconnect() { m_client->disconnectFromServer(); }

bool Connection_WebApi::Configure(const QString &path)
{
    return Configured(m_client->loadConfig(path));
}

bool Connection_WebApi::Configure(const QJsonDocument &document)
{
    return Configured(m_client->loadConfig(document));
}

bool Connection_WebApi::Configured(bool loaded)
{
    // A failed load leaves a pending connect pending.
    if (loaded) {
        m_configured = true;
        TryConnect();
    }
    return loaded;
}

void Connection_WebApi::TryConnect()
{
    if (!m_connectRequested || !m_configured)
        return;
    QMap<QString, QVariant> parameters;
    parameters.insert(QStringLiteral("scheme"), m_scheme);
    parameters.insert(QStringLiteral("host"), m_host);
    parameters.insert(QStringLiteral("port"), QString::number(m_port));
    m_client->connectToServer(parameters);
    m_connectRequested = false;
}

namespace {

// The transports' table lists the web API link; its code lives here with the
// client it drives.
const bool s_webApiFactoryInstalled = [] {
    Connection::InstallWebApiFactory([](bool) -> Connection * { return new Connection_WebApi; });
    return true;
}();

} // namespace
