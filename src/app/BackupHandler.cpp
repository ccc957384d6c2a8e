#include "app/BackupHandler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool isSecretKey(const QString &key)
{
    return key.endsWith(QLatin1StringView("secret"), Qt::CaseInsensitive);
}

QJsonValue withoutSecrets(const QJsonValue &value, bool &removed);

QJsonObject withoutSecrets(QJsonObject object, bool &removed)
{
    for (auto it = object.begin(); it != object.end();) {
        if (isSecretKey(it.key())) {
            it = object.erase(it);
            removed = true;
        } else {
            *it = withoutSecrets(it.value(), removed);
            ++it;
        }
    }
    return object;
}

QJsonValue withoutSecrets(const QJsonValue &value, bool &removed)
{
    if (value.isObject())
        return withoutSecrets(value.toObject(), removed);
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array.replace(i, withoutSecrets(array.at(i), removed));
        return array;
    }
    return value;
}

} // namespace

BackupHandler::BackupHandler(const QString &folder, const QString &extension)
    : m_backupFolder(folder)
{
    m_backupFolder.setNameFilters({ QStringLiteral("*.%1").arg(extension) });
    m_backupFolder.setFilter(QDir::Files);
}

BackupHandler::~BackupHandler() = default;

QList<QFileInfo> BackupHandler::GetBackupList() const
{
    if (!m_backupFolder.exists())
        return {};
    QList<QFileInfo> files = m_backupFolder.entryInfoList(QDir::Files, QDir::Unsorted);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return QString::compare(a.fileName(), b.fileName(), Qt::CaseSensitive) < 0;
    });
    return files;
}

QString BackupHandler::FormatDateFromFile(const QFileInfo &file)
{
    const QDateTime created
        = QDateTime::fromString(file.baseName(), QStringLiteral("yyyyMMdd_hhmmss"));
    if (!created.isValid())
        return QString();
    return QLocale().toString(created, QLocale::ShortFormat);
}

QString BackupHandler::GetContent(const QFileInfo &file)
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxBackupBytes)
        return QString();
    return QString::fromUtf8(in.read(MaxBackupBytes));
}

QString BackupHandler::GetShareableContent(const QFileInfo &file)
{
    const QString content = GetContent(file);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        bool removed = false;
        const QJsonValue clean = withoutSecrets(document.isArray() ? QJsonValue(document.array())
                                                                   : QJsonValue(document.object()),
                                                removed);
        if (!removed)
            return content;
        const QJsonDocument out
            = clean.isArray() ? QJsonDocument(clean.toArray()) : QJsonDocument(clean.toObject());
        return QString::fromUtf8(out.toJson(QJsonDocument::Indented));
    }
    // A damaged file still must not hand out a secret: blank every string
    // value of a member whose name ends in "secret".
    static const QRegularExpression clearSecret(
        QString::fromLatin1(R"re(("[^"\\]*secret"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    QString scrubbed = content;
    scrubbed.replace(clearSecret, QStringLiteral("\\1\"\""));
    return scrubbed;
}

QString BackupHandler::CreatedLine(const QFileInfo &file)
{
    return QCoreApplication::translate("QObject", "<b>Backup Created:</b> %1\n\n",
                                       "status message in preferences backup browser")
        .arg(FormatDateFromFile(file));
}
