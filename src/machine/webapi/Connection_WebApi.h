#pragma once

#include "machine/connection/Connection.h"

#include <QJsonDocument>
#include <QString>

namespace WebAPI {
class ApiClient;
}

// The connection of machines driven through a declarative web API. It moves
// no bytes: it holds the API client, the target's scheme, host and port, and
// connects once both a connect was asked for and an API description loaded,
// in whichever order they come.
class Connection_WebApi : public Connection {
    Q_OBJECT

public:
    // client: a client to use instead of a new one (tests); the connection
    // becomes its parent either way.
    explicit Connection_WebApi(WebAPI::ApiClient *client = nullptr);
    ~Connection_WebApi() override;

    ConnectionType GetType() override { return ConnectionTypes::WebApi; }
    void Release() override;
    bool IsConnected() override;
    void Connect() override;
    // Answers false at once: callers use Connect() and poll IsConnected().
    bool Connect(int timeoutMs) override;
    void Disconnect() override;
    qint64 Send(const char *, int) override { return 0; }
    bool Receive(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }

    // Take effect at the next connect.
    void SetScheme(const QString &scheme) { m_scheme = scheme; }
    void SetHost(const QString &host) { m_host = host; }
    void SetPort(quint16 port) { m_port = port; }

    bool Configure(const QString &path);
    bool Configure(const QJsonDocument &document);

    WebAPI::ApiClient *client() const { return m_client; }

private:
    void TryConnect();
    bool Configured(bool loaded);

    WebAPI::ApiClient *m_client;
    QString m_scheme = QStringLiteral("http");
    QString m_host;
    quint16 m_port = 80;
    bool m_connectRequested = false;
    bool m_configured = false;
};
