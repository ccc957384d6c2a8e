#include "Core_PreferenceUpgradeHistory.h"

#include "core/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

bool Core_PreferenceUpgradeHistory::ReadFrom(const QString &path)
{
    SafeFileWriter::RecoverInterrupted(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadFrom(file.readAll());
}

bool Core_PreferenceUpgradeHistory::ReadFrom(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    m_settings.SetJsonObject(document.isObject() ? document.object() : QJsonObject());
    return true;
}

bool Core_PreferenceUpgradeHistory::WriteTo(QByteArray &bytes) const
{
    const QJsonObject &object = m_settings.GetJsonObject();
    if (object.isEmpty())
        return false;
    bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return true;
}

bool Core_PreferenceUpgradeHistory::WriteTo(const QString &path) const
{
    if (!QFileInfo(path).absoluteDir().exists())
        return false;
    QByteArray bytes;
    if (!WriteTo(bytes))
        return false;
    return SafeFileWriter::Write(path, bytes);
}
