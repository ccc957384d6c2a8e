#include "app/MachineBackupHandler.h"

#include "settings/PlatformHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

MachineBackupHandler::MachineBackupHandler(const QString &guid)
    : BackupHandler(CZ_GetBackupMachineSubFolder(guid), QStringLiteral("ozset"))
{
}

QString MachineBackupHandler::GetDetails(const QFileInfo &file)
{
    QString details = CreatedLine(file);
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxBackupBytes)
        return details;
    const QByteArray json = in.read(MaxBackupBytes);
    if (json.isEmpty())
        return details;
    return details + SettingsSummary(json);
}

QString MachineBackupHandler::SettingsSummary(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return QStringLiteral("Machine settings parse error:\n%1 %2")
            .arg(error.errorString().toHtmlEscaped())
            .arg(error.offset);
    }
    QString summary
        = QCoreApplication::translate("QObject", "<h2>Settings:</h2>\n\n<ul>\n",
                                      "display header for backup browser settings for a device");
    const QJsonArray settings = document.object().value(QLatin1StringView("Settings")).toArray();
    for (const QJsonValue &element : settings) {
        if (!element.isObject())
            continue;
        const QJsonObject setting = element.toObject();
        if (!setting.contains(QLatin1StringView("ID"))
            || !setting.contains(QLatin1StringView("Value")))
            continue;
        const QString description = setting.value(QLatin1StringView("Desc")).toString();
        const QJsonValue raw = setting.value(QLatin1StringView("Value"));
        QString value = raw.toVariant().toString();
        if (raw.isDouble()) {
            value = QString::number(raw.toDouble(), 'f', 5);
            if (value.endsWith(QLatin1StringView(".00000")))
                value.chop(6);
        }
        summary += QStringLiteral("<li><b>%1:</b> %2</li>\n")
                       .arg(description.toHtmlEscaped(), value.toHtmlEscaped());
    }
    summary += QStringLiteral("</ul>\n");
    return summary;
}

QString MachineBackupHandler::GetTitle()
{
    return QCoreApplication::translate("QObject", "Load Machine Settings Backup",
                                       "load a machine settings backup file");
}
