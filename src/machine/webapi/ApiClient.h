#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>

class QJsonDocument;

namespace WebAPI {

// The client of a device's declarative web API: it loads the JSON
// description of the API and is asked to connect, disconnect and shut down.
// This is the start of the web API subsystem: the description is checked
// and kept, and connect and disconnect requests are handed on as signals
// to the transport that the device flavours attach; that transport reports
// the connected state back through setConnected.
class ApiClient : public QObject {
    Q_OBJECT

public:
    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    virtual void setIsText(bool text);
    bool isText() const { return m_text; }
    // False once shut down, or for a description that is not a JSON object
    // with an "endpoints" object; otherwise the description is kept.
    virtual bool loadConfig(const QString &path);
    virtual bool loadConfig(const QJsonDocument &document);
    const QJsonObject &config() const { return m_config; }

    // Hands the parameters ("scheme", "host", "port" as texts) on.
    virtual void connectToServer(const QMap<QString, QVariant> &parameters);
    virtual void disconnectFromServer();
    virtual bool isConnected() const { return m_connected.load(); }
    // Effective once; afterwards the client refuses further use.
    virtual void shutdown();
    bool isShutDown() const { return m_shutDown; }

    // Set from the transport's thread.
    void setConnected(bool connected) { m_connected.store(connected); }

signals:
    void connectRequested(const QMap<QString, QVariant> &parameters);
    void disconnectRequested();

private:
    QJsonObject m_config;
    bool m_text = false;
    bool m_shutDown = false;
    std::atomic<bool> m_connected { false };
};

} // namespace WebAPI
