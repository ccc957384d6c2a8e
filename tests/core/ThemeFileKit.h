#pragma once

// Theme files for the theme tests: the built-in clean light file as JSON, to
// be changed member by member and written into the test's folder.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace ThemeFileKit {

inline QJsonObject builtIn(const QString &name = QStringLiteral("clean_light"))
{
    QFile file(QStringLiteral(":/res/themes/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

inline QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace ThemeFileKit
