#include "Core_Instance.h"

#include "core/Core_Random.h"
#include "core/Globs.h"
#include "core/SafeFileWriter.h"
#include "settings/PlatformHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>

namespace Core_Instance {

namespace {

constexpr int ProfileKeyLength = 8;
// A profiles file holds a few dozen short entries.
constexpr qint64 ProfilesFileMaxBytes = 1024 * 1024;

Launcher *&installedLauncher()
{
    static Launcher *launcher = nullptr;
    return launcher;
}

Launcher &currentLauncher()
{
    static ProcessLauncher processLauncher;
    Launcher *launcher = installedLauncher();
    return launcher ? *launcher : processLauncher;
}

QString trObject(const char *text) { return QCoreApplication::translate("QObject", text); }

QVariantMap defaultProfileEntry()
{
    return QVariantMap { { QStringLiteral("name"), trObject("Default") },
                         { QStringLiteral("icon"), QStringLiteral("profile_logo") } };
}

QString profilesFolder() { return CZ_GetProfileDir(QString()) + QStringLiteral("/profiles"); }

QString cleanFolder(const QString &folder) { return QDir::cleanPath(folder); }

} // namespace

Launcher::~Launcher() = default;

bool ProcessLauncher::StartDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

Launcher *SetLauncher(Launcher *launcher)
{
    Launcher *previous = installedLauncher();
    installedLauncher() = launcher;
    return previous;
}

bool IsValidProfileKey(const QString &key)
{
    if (key.size() != ProfileKeyLength)
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool letterOrDigit
            = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

QString GenProfileKey()
{
    QString text
        = QString::fromLatin1(QUuid::createUuid().toString(QUuid::WithBraces).toUtf8().toBase64());
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'));
    });
    if (text.size() > ProfileKeyLength)
        text
            = text.mid(Core_Random::Bounded(int(text.size()) - ProfileKeyLength), ProfileKeyLength);
    return text;
}

bool LoadProfiles(QVariantMap &profiles, QString &error)
{
    profiles.clear();
    const QString path = CZ_GetProfileFile();
    SafeFileWriter::RecoverInterrupted(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (file.size() > ProfilesFileMaxBytes) {
        error = trObject("Profile config is malformed");
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = parseError.errorString();
        return false;
    }
    bool ok = true;
    if (!document.isObject()) {
        error = trObject("Profile config is malformed");
        ok = false;
    } else {
        const QJsonObject root = document.object();
        for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
            if (it.key() == ShowAtStartKey()) {
                profiles.insert(it.key(), it.value().toBool());
            } else if (IsValidProfileKey(it.key())) {
                const QJsonObject entry = it.value().toObject();
                profiles.insert(it.key(),
                                QVariantMap { { QStringLiteral("name"),
                                                entry.value(QStringLiteral("name")).toString() },
                                              { QStringLiteral("icon"),
                                                entry.value(QStringLiteral("icon")).toString() } });
            } else if (it.key() != DefaultKey()) {
                qDebug() << "Not a profile key:" << it.key();
            }
        }
    }
    profiles.insert(DefaultKey(), defaultProfileEntry());
    if (!profiles.contains(ShowAtStartKey()))
        profiles.insert(ShowAtStartKey(), false);
    return ok;
}

bool SaveProfiles(QVariantMap profiles, QString &error)
{
    profiles.remove(DefaultKey());
    const QString path = CZ_GetProfileFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes
        = QJsonDocument(QJsonObject::fromVariantMap(profiles)).toJson(QJsonDocument::Indented);
    return SafeFileWriter::Write(path, bytes, &error);
}

bool DeleteProfile(const QString &key, QVariantMap &profiles, QString &error)
{
    // An empty key names the configuration root and ".." leaves it: only a
    // real key's own folder directly below "profiles" may go.
    if (!IsValidProfileKey(key)) {
        error = trObject("Error while removing profile directory!");
        return false;
    }
    const QString folder = cleanFolder(CZ_GetProfileDir(key));
    const QFileInfo info(folder);
    if (info.exists()) {
        const QString parent = QFileInfo(profilesFolder()).canonicalFilePath();
        const bool ownFolder = !info.isSymLink() && info.isDir() && !parent.isEmpty()
            && info.canonicalFilePath() == parent + QLatin1Char('/') + key;
        if (!ownFolder || !QDir(folder).removeRecursively()) {
            error = trObject("Error while removing profile directory!");
            return false;
        }
    }
    profiles.remove(key);
    return true;
}

bool DuplicateProfile(const QString &key, QVariantMap &profiles, QString &newKey, QString &error)
{
    do {
        newKey = GenProfileKey();
    } while (profiles.contains(newKey) || QFileInfo::exists(CZ_GetProfileDir(newKey)));

    if (!IsValidProfileKey(key)) {
        error = trObject("Source profile directory does not exist!");
        return false;
    }
    const QString source = cleanFolder(CZ_GetProfileDir(key));
    if (!QDir().mkpath(source)) {
        error = trObject("Source profile directory does not exist!");
        return false;
    }
    const QString target = cleanFolder(CZ_GetProfileDir(newKey));
    if (!QDir().mkpath(target)) {
        error = trObject("Unable to create new profile directory!");
        return false;
    }
    const QString prefs = source + QStringLiteral("/prefs.ini");
    if (QFileInfo::exists(prefs) && !QFile::copy(prefs, target + QStringLiteral("/prefs.ini"))) {
        error = trObject("Error while copying the preferences!");
        return false;
    }
    const QVariantMap entry = profiles.value(key).toMap();
    profiles.insert(
        newKey,
        QVariantMap { { QStringLiteral("name"), entry.value(QStringLiteral("name")) },
                      { QStringLiteral("icon"), entry.value(QStringLiteral("icon")) } });
    return true;
}

bool GetCurrentProfile(QString &key, QString &name, QString &icon, bool &isDefault)
{
    key = DefaultKey();
    name = trObject("Default");
    icon = QStringLiteral("profile_logo");
    isDefault = true;

    const QString settings = cleanFolder(Globs::GetSettingsFolder());
    if (settings == cleanFolder(CZ_GetProfileDir(QString())))
        return true;

    QVariantMap profiles;
    QString error;
    if (!LoadProfiles(profiles, error)) {
        qDebug() << "Profile load error:" << error;
        return false;
    }
    const QString folderName = QFileInfo(settings).fileName();
    if (IsValidProfileKey(folderName) && profiles.contains(folderName)
        && cleanFolder(CZ_GetProfileDir(folderName)) == settings) {
        const QVariantMap entry = profiles.value(folderName).toMap();
        key = folderName;
        name = entry.value(QStringLiteral("name")).toString();
        icon = entry.value(QStringLiteral("icon")).toString();
        isDefault = false;
        return true;
    }
    qDebug() << "The settings folder is no profile:" << settings;
    return false;
}

QStringList NewInstanceArguments(const QStringList &runningArguments, bool keepArguments,
                                 const QString &folder)
{
    QStringList arguments;
    if (keepArguments) {
        for (qsizetype i = 1; i < runningArguments.size(); ++i) {
            const QString &argument = runningArguments.at(i);
            if (argument == QLatin1String("--forcenew"))
                continue;
            if (argument == QLatin1String("--prefsdir")) {
                ++i; // its folder goes too, or it would open as a project
                continue;
            }
            arguments.append(argument);
        }
    }
    arguments << QStringLiteral("--forcenew") << QStringLiteral("--prefsdir") << folder;
    return arguments;
}

void NewProfileWindow(const QString &key, bool keepArguments)
{
    if (!key.isEmpty() && !IsValidProfileKey(key)) {
        qDebug() << "Not a profile key:" << key;
        return;
    }
    const QString folder = cleanFolder(CZ_GetProfileDir(key));
    const QStringList arguments
        = NewInstanceArguments(QCoreApplication::arguments(), keepArguments, folder);
    if (!currentLauncher().StartDetached(QCoreApplication::applicationFilePath(), arguments))
        qDebug() << "Could not start a new instance on" << folder;
}

} // namespace Core_Instance
