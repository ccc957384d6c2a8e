#include "ApiClient.h"

#include <QFile>
#include <QJsonDocument>

namespace WebAPI {

namespace {
// API descriptions are small; a larger file is not one.
constexpr qint64 ApiDescriptionMaxBytes = 4 * 1024 * 1024;
} // namespace

ApiClient::ApiClient(QObject *parent)
    : QObject(parent)
{
}

ApiClient::~ApiClient() = default;

void ApiClient::setIsText(bool text) { m_text = text; }

bool ApiClient::loadConfig(const QString &path)
{
    if (m_shutDown)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > ApiDescriptionMaxBytes)
        return false;
    return loadConfig(QJsonDocument::fromJson(file.readAll()));
}

bool ApiClient::loadConfig(const QJsonDocument &document)
{
    if (m_shutDown || !document.isObject())
        return false;
    const QJsonObject description = document.object();
    if (!description.value(QStringLiteral("endpoints")).isObject())
        return false;
    m_config = description;
    return true;
}

void ApiClient::connectToServer(const QMap<QString, QVariant> &parameters)
{
    if (m_shutDown)
        return;
    emit connectRequested(parameters);
}

void ApiClient::disconnectFromServer()
{
    if (m_shutDown)
        return;
    emit disconnectRequested();
}

void ApiClient::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_connected.store(false);
}

} // namespace WebAPI
