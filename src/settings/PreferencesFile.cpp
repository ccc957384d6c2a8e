// The "prefs.ini" document of Preferences: building and reading the JSON,
// the compound members and repairs, the crash-safe file and "telemetry.json".

#include "Preferences.h"

#include "PreferencesHooks.h"
#include "PreferencesKeys.h"
#include "SecretStore.h"
#include "PlatformHelpers.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/SafeFileWriter.h"
#include "rest/RestCaps.h"
#include "services/BuildEnvUtil.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int PrefsOverlayBudgetMinMB = 10;
constexpr int PrefsOverlayBudgetMaxMB = 1000;
// "telemetry.json" holds one identifier.
constexpr qint64 PrefsTelemetryMaxBytes = 64 * 1024;

Preferences::OpenRetryPolicy &prefsOpenRetryPolicy()
{
    static Preferences::OpenRetryPolicy policy;
    return policy;
}

QLatin1StringView prefsKey(const char *key) { return QLatin1StringView(key); }

// A number from a settings file, refused (with a warning) unless finite.
bool prefsFiniteNumber(const QJsonValue &value, QLatin1StringView key, double &out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        qWarning().noquote()
            << QStringLiteral("Preferences: \"%1\" is not a finite number; ignored.").arg(key);
        return false;
    }
    out = number;
    return true;
}

// Integers are truncated toward zero; values outside 32 bits are refused.
bool prefsReadInt(const QJsonValue &value, QLatin1StringView key, int32_t &out)
{
    double number = 0.0;
    if (!prefsFiniteNumber(value, key, number))
        return false;
    const double truncated = std::trunc(number);
    if (truncated < double(std::numeric_limits<int32_t>::min())
        || truncated > double(std::numeric_limits<int32_t>::max())) {
        qWarning().noquote()
            << QStringLiteral("Preferences: \"%1\" is out of range; ignored.").arg(key);
        return false;
    }
    out = int32_t(truncated);
    return true;
}

bool prefsReadFloat(const QJsonValue &value, QLatin1StringView key, float &out)
{
    double number = 0.0;
    if (!prefsFiniteNumber(value, key, number))
        return false;
    const float narrowed = float(number);
    if (!std::isfinite(narrowed)) {
        qWarning().noquote()
            << QStringLiteral("Preferences: \"%1\" is out of range; ignored.").arg(key);
        return false;
    }
    out = narrowed;
    return true;
}

bool prefsInputLocaleIsRightToLeft()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::inputMethod()->locale().textDirection() == Qt::RightToLeft;
    return QLocale::system().textDirection() == Qt::RightToLeft;
}

QStringList prefsStringElements(const QJsonArray &array)
{
    QStringList strings;
    for (const QJsonValue &element : array) {
        if (element.isString())
            strings.append(element.toString());
    }
    return strings;
}

QJsonArray prefsFontsToJson(const QList<CZFont> &fonts)
{
    QJsonArray array;
    for (const CZFont &font : fonts) {
        QJsonObject entry;
        entry.insert(QStringLiteral("flags"), font.flags);
        entry.insert(QStringLiteral("name"), font.name);
        array.append(entry);
    }
    return array;
}

void prefsReadFonts(const QJsonValue &value, QLatin1StringView key, QList<CZFont> &fonts)
{
    if (!value.isArray())
        return;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        CZFont font;
        int32_t flags = 0;
        if (prefsReadInt(entry.value(QLatin1StringView("flags")), key, flags))
            font.flags = flags;
        const QJsonValue name = entry.value(QLatin1StringView("name"));
        if (name.isString())
            font.name = name.toString();
        if (!fonts.contains(font))
            fonts.append(font);
    }
    // Lookups of hidden fonts search the list, so it stays in its order even
    // when an overlay appends to it.
    std::stable_sort(fonts.begin(), fonts.end());
}

// A path holding a NUL or another control character names no file a user
// chose, and normalising it changes it on every load: it is refused.
bool prefsPathHasControlCharacter(const QString &path)
{
    return std::any_of(path.cbegin(), path.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

QStringList prefsCleanLibraryPaths(const QStringList &paths, const char *key)
{
    QStringList clean;
    for (const QString &path : paths) {
        if (!Preferences::CleanLibraryPath(path, key).isEmpty())
            clean.append(path);
    }
    return clean;
}

struct PrefsOpenedFile {
    QString path; // the file actually read
    QByteArray bytes;
};

// Whether bytes hold a JSON object, as a complete settings file does.
bool prefsIsJsonObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

// When a crash stopped a rotation after the current file moved to ".old",
// the complete ".new" (or else the ".old") still holds the settings.
QString prefsSurvivingRotationFile(const QString &path)
{
    const QString candidates[] = { SafeFileWriter::NewPath(path), SafeFileWriter::OldPath(path) };
    for (const QString &candidate : candidates) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly) && file.size() <= Preferences::MaxFileBytes
            && prefsIsJsonObject(file.readAll()))
            return candidate;
    }
    return QString();
}

// Opens a settings file for reading, trying again while it is held elsewhere.
// A file larger than maxBytes is not read (false).
bool prefsReadWithRetries(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    const Preferences::OpenRetryPolicy policy = prefsOpenRetryPolicy();
    QFile file(path);
    for (int attempt = 1; attempt <= std::max(1, policy.attempts); ++attempt) {
        if (file.open(QIODevice::ReadOnly)) {
            // Read one byte past the cap: a file that grows meanwhile is caught too.
            bytes = file.read(maxBytes + 1);
            file.close();
            if (bytes.size() > maxBytes) {
                qWarning().noquote() << QStringLiteral("\"%1\" is larger than %2 bytes; not read.")
                                            .arg(QDir::toNativeSeparators(path))
                                            .arg(maxBytes);
                bytes.clear();
                return false;
            }
            return true;
        }
        if (attempt < policy.attempts)
            QThread::msleep(ulong(std::max(0, policy.delayMs)));
    }
    return false;
}

// Removes the "secret" member of every object of a records array; true when
// one was there.
bool prefsStripRecordSecrets(QJsonObject &owner, QLatin1StringView arrayKey)
{
    if (!owner.value(arrayKey).isArray())
        return false;
    QJsonArray records = owner.value(arrayKey).toArray();
    bool changed = false;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!records.at(i).isObject())
            continue;
        QJsonObject record = records.at(i).toObject();
        if (!record.contains(QLatin1StringView("secret")))
            continue;
        record.remove(QLatin1StringView("secret"));
        records.replace(i, record);
        changed = true;
    }
    if (changed)
        owner.insert(arrayKey, records);
    return changed;
}

// Rewrites a preferences document without its clear secrets. The
// replacement is atomic and leaves no copy of the old content.
void prefsScrubClearSecrets(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    in.close();
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    QJsonObject root = doc.object();
    if (!Preferences::StripClearSecrets(root))
        return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)
        || out.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !out.commit()) {
        qWarning().noquote() << QStringLiteral("Couldn't remove clear secrets from \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(path), out.errorString());
    }
}

} // namespace

Preferences::OpenRetryPolicy Preferences::OpenRetries() { return prefsOpenRetryPolicy(); }

void Preferences::SetOpenRetries(const OpenRetryPolicy &policy) { prefsOpenRetryPolicy() = policy; }

bool Preferences::StripClearSecrets(QJsonObject &root)
{
    bool changed = prefsStripRecordSecrets(root, QLatin1StringView("RestAppAuths"));
    const QLatin1StringView devicesKey("DeviceList");
    if (!root.value(devicesKey).isArray())
        return changed;
    QJsonArray devices = root.value(devicesKey).toArray();
    bool devicesChanged = false;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (!devices.at(i).isObject())
            continue;
        QJsonObject device = devices.at(i).toObject();
        bool deviceChanged = prefsStripRecordSecrets(device, QLatin1StringView("RestAppApiAuths"));
        if (device.contains(QLatin1StringView("RestPendantSecret"))) {
            device.remove(QLatin1StringView("RestPendantSecret"));
            deviceChanged = true;
        }
        if (deviceChanged) {
            devices.replace(i, device);
            devicesChanged = true;
        }
    }
    if (devicesChanged)
        root.insert(devicesKey, devices);
    return changed || devicesChanged;
}

QString Preferences::CleanLibraryPath(const QString &path, const char *key)
{
    if (!prefsPathHasControlCharacter(path))
        return path;
    qWarning().noquote() << QStringLiteral(
                                "Preferences: a path in \"%1\" holds a control character; ignored.")
                                .arg(QLatin1StringView(key));
    return QString();
}

QString Preferences::RestSecretKey(const RestServer::AuthRecord &record)
{
    return QStringLiteral("RestAppAuth/%1/%2")
        .arg(record.appName, record.authorizedAt.toString(Qt::ISODate));
}

// Scalars ------------------------------------------------------------------------------

void Preferences::readScalars(const QJsonObject &doc, int section)
{
    using Rule = PreferencesKey::Rule;
    for (const PreferencesKey &key : Keys()) {
        if (key.section != section)
            continue;
        const QLatin1StringView name = prefsKey(key.key);
        const QJsonValue value = doc.value(name);
        switch (key.rule) {
        case Rule::Typed:
            break;
        case Rule::ZeroUnlessNumber:
            this->*key.intMember = 0;
            break;
        case Rule::HandleVisibility:
            if (!SaveDragHandleStates)
                continue;
            break;
        case Rule::LegacyCutLayers: {
            const QJsonValue legacy = doc.value(QLatin1StringView("LoadDefaultLayers"));
            if (!legacy.isUndefined() && !legacy.isNull()) {
                this->*key.boolMember = false;
                continue;
            }
            break;
        }
        case Rule::RightToLeftFallback:
            if (!value.isBool()) {
                this->*key.boolMember = prefsInputLocaleIsRightToLeft();
                continue;
            }
            break;
        case Rule::TrueUnlessBool:
            if (!value.isBool()) {
                this->*key.boolMember = true;
                continue;
            }
            break;
        case Rule::ClampOverlayBudget:
            break;
        }

        switch (key.type) {
        case PreferencesKey::Type::Bool:
            if (value.isBool())
                this->*key.boolMember = value.toBool();
            break;
        case PreferencesKey::Type::Int:
            prefsReadInt(value, name, this->*key.intMember);
            break;
        case PreferencesKey::Type::Float:
            prefsReadFloat(value, name, this->*key.floatMember);
            break;
        case PreferencesKey::Type::String:
            if (value.isString())
                this->*key.stringMember = value.toString();
            break;
        }

        if (key.rule == Rule::ClampOverlayBudget) {
            this->*key.intMember = std::clamp(this->*key.intMember, PrefsOverlayBudgetMinMB,
                                              PrefsOverlayBudgetMaxMB);
        }
    }
}

void Preferences::writeScalars(QJsonObject &doc) const
{
    for (const PreferencesKey &key : Keys()) {
        if (key.rule == PreferencesKey::Rule::HandleVisibility && !SaveDragHandleStates)
            continue;
        const QString name = QString::fromLatin1(key.key);
        switch (key.type) {
        case PreferencesKey::Type::Bool:
            doc.insert(name, this->*key.boolMember);
            break;
        case PreferencesKey::Type::Int:
            doc.insert(name, this->*key.intMember);
            break;
        case PreferencesKey::Type::Float:
            doc.insert(name, double(this->*key.floatMember));
            break;
        case PreferencesKey::Type::String:
            doc.insert(name, this->*key.stringMember);
            break;
        }
    }
}

// REST authorisations ----------------------------------------------------------------

void Preferences::readRestAppAuths(const QJsonObject &doc)
{
    const QLatin1StringView authsKey("RestAppAuths");
    if (!doc.contains(authsKey))
        return;
    RestAppAuths.clear();
    const QJsonValue value = doc.value(authsKey);
    if (!value.isArray())
        return;

    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        const QJsonObject entry = element.toObject();
        RestServer::AuthRecord record;
        const QJsonValue appName = entry.value(QLatin1StringView("app_name"));
        if (appName.isString())
            record.appName = appName.toString();
        record.authorizedAt = QDateTime::fromString(
            entry.value(QLatin1StringView("authorized_at")).toString(), Qt::ISODate);

        const QJsonValue clearSecret = entry.value(QLatin1StringView("secret"));
        const bool hasClearSecret = clearSecret.isString();
        if (entry.contains(QLatin1StringView("secret")))
            m_clearSecretsRead = true;

        if (!entry.contains(QLatin1StringView("capabilities"))) {
            qDebug().noquote() << QStringLiteral("Dropping RestAppAuth for \"%1\" %2")
                                      .arg(record.appName,
                                           QString::fromUtf8("\u2014 missing capabilities field; "
                                                             "re-pair required"));
            continue;
        }
        const QJsonArray capabilities = entry.value(QLatin1StringView("capabilities")).toArray();
        bool dropped = false;
        for (const QJsonValue &capability : capabilities) {
            const QString capabilityName = capability.toString();
            if (!RestCaps::find(capabilityName)) {
                qDebug().noquote()
                    << QStringLiteral("Dropping RestAppAuth for \"%1\" %2 \"%3\"")
                           .arg(record.appName, QString::fromUtf8("\u2014 unknown capability:"),
                                capabilityName);
                dropped = true;
                break;
            }
            record.capabilities.insert(capabilityName);
        }
        if (dropped)
            continue;

        if (hasClearSecret) {
            record.secret = clearSecret.toString();
        } else {
            QString stored;
            if (SecretStore::Instance()->Read(RestSecretKey(record), stored)
                == SecretStore::Result::Ok)
                record.secret = stored;
        }
        RestAppAuths.append(record);
    }
}

QJsonArray Preferences::writeRestAppAuths() const
{
    QJsonArray array;
    for (const RestServer::AuthRecord &record : RestAppAuths) {
        QJsonObject entry;
        entry.insert(QStringLiteral("app_name"), record.appName);
        entry.insert(QStringLiteral("authorized_at"), record.authorizedAt.toString(Qt::ISODate));
        QStringList capabilities(record.capabilities.cbegin(), record.capabilities.cend());
        capabilities.sort(); // a stable order keeps rewrites identical
        entry.insert(QStringLiteral("capabilities"), QJsonArray::fromStringList(capabilities));
        array.append(entry);
    }
    return array;
}

void Preferences::storeRestSecrets() const
{
    for (const RestServer::AuthRecord &record : RestAppAuths) {
        if (record.secret.isEmpty())
            continue;
        if (SecretStore::Instance()->Write(RestSecretKey(record), record.secret)
            != SecretStore::Result::Ok) {
            qWarning().noquote()
                << QStringLiteral("Couldn't keep the pairing secret of \"%1\" in the keyring; "
                                  "the application must pair again after a restart.")
                       .arg(record.appName);
        }
    }
}

// Repairs after the device list -----------------------------------------------------

void Preferences::repairLibraryPaths()
{
    LastLibraryPath = CleanLibraryPath(LastLibraryPath, "LastLibraryPath");
    LastArtLibraryPath = CleanLibraryPath(LastArtLibraryPath, "LastArtLibraryPath");
    LastLibraryPath = LibraryPath(LastLibraryPath);
    if (!LastLibraryPath.isEmpty())
        AddLibrary(ToolLibraries, LastLibraryPath);
    // The devices' libraries follow the user's own in the list.
    if (const auto repair = PreferencesHooks::Instance().repairDeviceLibraryPaths)
        repair(*this);
}

// The document ------------------------------------------------------------------------

QJsonObject Preferences::GetJson()
{
    QJsonObject doc;
    writeScalars(doc);

    doc.insert(QStringLiteral("RestAppAuths"), writeRestAppAuths());
    doc.insert(QStringLiteral("RecentFiles"), QJsonArray::fromStringList(RecentFiles));
    doc.insert(QStringLiteral("RecentTemplates"), QJsonArray::fromStringList(RecentTemplates));
    if (!ToolLibraries.isEmpty())
        doc.insert(QStringLiteral("ToolLibraries"), QJsonArray::fromStringList(ToolLibraries));
    if (!ArtLibraries.isEmpty())
        doc.insert(QStringLiteral("ArtLibraries"), QJsonArray::fromStringList(ArtLibraries));
    if (!SerialPortExcludes.isEmpty())
        doc.insert(QStringLiteral("SerialPortExcludes"),
                   QJsonArray::fromStringList(SerialPortExcludes));
    const auto writeDevices = PreferencesHooks::Instance().writeDevices;
    doc.insert(QStringLiteral("DeviceList"), writeDevices ? writeDevices(*this) : QJsonArray());
    doc.insert(QStringLiteral("WindowState"), QString::fromLatin1(WindowState.toHex()));
    doc.insert(QStringLiteral("FontFavorites"), prefsFontsToJson(FontFavorites));
    doc.insert(QStringLiteral("FontRecents"), prefsFontsToJson(FontRecents));
    doc.insert(QStringLiteral("FontsHidden"), prefsFontsToJson(FontsHidden));
    doc.insert(QStringLiteral("Misc"), Misc.GetJsonObject());
    doc.insert(QStringLiteral("UserWebTools"), UserWebTools.GetJsonObject());
    doc.insert(QStringLiteral("Version"), Version.GetJsonObject());

    // The document carries the stamp held so far; later ones carry this build's.
    if (Preferences *live = ENG.prefs) {
        live->Version.Set(QLatin1StringView("PrefFormat"), QStringLiteral("1.0"));
        live->Version.Set(QLatin1StringView("AppName"), QStringLiteral("Ostrane"));
        live->Version.Set(QLatin1StringView("AppVersion"), BuildEnvUtil::GetVersion());
        live->Version.Set(QLatin1StringView("AppBuild"),
                          BuildEnvUtil::GetVersion() + BuildEnvUtil::GetBuildSuffix(false));
    }
    return doc;
}

void Preferences::WriteTo(QByteArray &out)
{
    out = QJsonDocument(GetJson()).toJson(QJsonDocument::Indented);
}

bool Preferences::WriteTo(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);

    WriteTelemetrySetup(folder);
    storeRestSecrets();

    QByteArray bytes;
    WriteTo(bytes);

    QString error;
    const SafeFileWriter::Status status = SafeFileWriter::WriteFile(path, bytes, &error);
    if (status == SafeFileWriter::Status::OpenFailed) {
        qWarning() << "Couldn't open preferences file for writing";
        return false;
    }
    if (!SafeFileWriter::Succeeded(status)) {
        qWarning().noquote() << QStringLiteral("Couldn't write preferences file: %1").arg(error);
        return false;
    }

    if (m_clearSecretsRead) {
        // The rotation moved the document that still held clear secrets to
        // ".old"; a second rotation puts the clean document there instead.
        if (!SafeFileWriter::Write(path, bytes, &error)) {
            qWarning().noquote()
                << QStringLiteral("Couldn't rewrite preferences file: %1").arg(error);
            return true; // the settings themselves were written
        }
        // Dated backups of the live file are byte copies of older documents.
        const QString livePath = Globs::GetSettingsFolder() + QStringLiteral("/prefs.ini");
        if (file.absoluteFilePath() == QFileInfo(livePath).absoluteFilePath()) {
            const QDir backups(CZ_GetBackupPrefsFolder());
            const QStringList names
                = backups.entryList({ QStringLiteral("*.ozprefs") }, QDir::Files, QDir::Name);
            for (const QString &name : names)
                prefsScrubClearSecrets(backups.filePath(name));
        }
        m_clearSecretsRead = false;
    }
    return true;
}

bool Preferences::ReadFrom(const QJsonObject &doc)
{
    readScalars(doc, PreferencesKey::Section_Settings);
    readRestAppAuths(doc);
    readScalars(doc, PreferencesKey::Section_Paths);

    const QJsonValue recentFiles = doc.value(QLatin1StringView("RecentFiles"));
    if (recentFiles.isArray()) {
        const QStringList strings = prefsStringElements(recentFiles.toArray());
        for (const QString &path : strings) {
            if (RecentFiles.size() >= MaxRecentFiles)
                break;
            RecentFiles.append(path);
        }
    }
    const QJsonValue recentTemplates = doc.value(QLatin1StringView("RecentTemplates"));
    if (recentTemplates.isArray()) {
        const QStringList strings = prefsStringElements(recentTemplates.toArray());
        for (const QString &path : strings) {
            if (RecentTemplates.size() >= MaxRecentFiles)
                break;
            RecentTemplates.append(path);
        }
    }
    const QJsonValue toolLibraries = doc.value(QLatin1StringView("ToolLibraries"));
    if (toolLibraries.isArray()) {
        ToolLibraries.clear();
        const QStringList strings
            = prefsCleanLibraryPaths(prefsStringElements(toolLibraries.toArray()), "ToolLibraries");
        for (const QString &path : strings)
            AddLibrary(ToolLibraries, path);
    }
    const QJsonValue artLibraries = doc.value(QLatin1StringView("ArtLibraries"));
    if (artLibraries.isArray())
        ArtLibraries
            = prefsCleanLibraryPaths(prefsStringElements(artLibraries.toArray()), "ArtLibraries");
    const QJsonValue portExcludes = doc.value(QLatin1StringView("SerialPortExcludes"));
    SerialPortExcludes.clear();
    if (portExcludes.isArray())
        SerialPortExcludes = prefsStringElements(portExcludes.toArray());

    const QJsonValue devices = doc.value(QLatin1StringView("DeviceList"));
    if (devices.isArray()) {
        // Devices of older versions carry clear secrets the device reader
        // moves to the keyring; the files that copied them are scrubbed too.
        QJsonObject devicesOnly { { QStringLiteral("DeviceList"), devices } };
        if (Preferences::StripClearSecrets(devicesOnly))
            m_clearSecretsRead = true;
        if (const auto read = PreferencesHooks::Instance().readDevices)
            read(*this, devices);
        else
            releaseDevices();
    }
    repairLibraryPaths();

    readScalars(doc, PreferencesKey::Section_DefaultDevice);

    const QJsonValue windowState = doc.value(QLatin1StringView("WindowState"));
    if (windowState.isString())
        WindowState = QByteArray::fromHex(windowState.toString().toLatin1());
    else if (!windowState.isNull() && !windowState.isUndefined())
        WindowState.clear();

    readScalars(doc, PreferencesKey::Section_Window);
    prefsReadFonts(doc.value(QLatin1StringView("FontFavorites")),
                   QLatin1StringView("FontFavorites"), FontFavorites);
    prefsReadFonts(doc.value(QLatin1StringView("FontRecents")), QLatin1StringView("FontRecents"),
                   FontRecents);
    prefsReadFonts(doc.value(QLatin1StringView("FontsHidden")), QLatin1StringView("FontsHidden"),
                   FontsHidden);
    readScalars(doc, PreferencesKey::Section_Formats);

    const QJsonValue misc = doc.value(QLatin1StringView("Misc"));
    if (misc.isObject())
        Misc.SetJsonObject(misc.toObject());
    const QJsonValue webTools = doc.value(QLatin1StringView("UserWebTools"));
    if (webTools.isObject())
        UserWebTools.SetJsonObject(webTools.toObject());
    const QJsonValue version = doc.value(QLatin1StringView("Version"));
    if (version.isObject())
        Version.SetJsonObject(version.toObject());

    readScalars(doc, PreferencesKey::Section_Last);

    // A backup or bundle read for a preview leaves the application alone.
    if (isLive())
        applyToApplication();
    return true;
}

bool Preferences::ReadFrom(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << error.errorString();
        return false;
    }
    // Read as an empty document, either would wipe every device at the
    // next save; a damaged file is restored from a backup instead.
    if (!doc.isObject()) {
        qWarning() << "Preferences: the document is not a JSON object";
        return false;
    }
    const QJsonValue devices = doc.object().value(QLatin1StringView("DeviceList"));
    if (!devices.isUndefined() && !devices.isArray()) {
        qWarning() << "Preferences: \"DeviceList\" is not an array";
        return false;
    }
    return ReadFrom(doc.object());
}

Preferences::ReadStatus Preferences::ReadFrom(const QString &path)
{
    QString source = path;
    if (!QFileInfo::exists(path)) {
        source = prefsSurvivingRotationFile(path);
        if (source.isEmpty()) {
            qWarning() << "No preferences file found";
            return ReadNoFile;
        }
        qWarning().noquote() << QStringLiteral("Preferences file missing; reading \"%1\"")
                                    .arg(QDir::toNativeSeparators(source));
    }

    ReadTelemetrySetup(QFileInfo(path).absolutePath());

    QByteArray bytes;
    if (!prefsReadWithRetries(source, bytes, MaxFileBytes)) {
        qWarning() << "Couldn't open preferences file for reading";
        return ReadFailed;
    }
    return ReadFrom(bytes) ? ReadOk : ReadFailed;
}

// "telemetry.json" ------------------------------------------------------------------------

bool Preferences::WriteTelemetrySetup(const QString &folder)
{
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    QJsonObject doc;
    doc.insert(QStringLiteral("TelemetryInstallId"), TelemetryInstallId);
    const QString path = folder + QStringLiteral("/telemetry.json");
    QString error;
    const SafeFileWriter::Status status = SafeFileWriter::WriteFile(
        path, QJsonDocument(doc).toJson(QJsonDocument::Indented), &error);
    if (status == SafeFileWriter::Status::OpenFailed) {
        qWarning() << "Couldn't open telemetry file for writing";
        return false;
    }
    if (!SafeFileWriter::Succeeded(status)) {
        qWarning().noquote() << QStringLiteral("Couldn't write telemetry file: %1").arg(error);
        return false;
    }
    return true;
}

void Preferences::ReadTelemetrySetup(const QString &folder)
{
    const QString path = folder + QStringLiteral("/telemetry.json");
    QString source = path;
    if (!QFileInfo::exists(path)) {
        source = prefsSurvivingRotationFile(path);
        if (source.isEmpty()) {
            qDebug() << "No telemetry file found";
            return;
        }
    }
    QByteArray bytes;
    if (!prefsReadWithRetries(source, bytes, PrefsTelemetryMaxBytes)) {
        qDebug() << "Couldn't open telemetry file for reading";
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote() << error.errorString();
        return;
    }
    const QJsonValue id = doc.object().value(QLatin1StringView("TelemetryInstallId"));
    if (id.isString())
        TelemetryInstallId = id.toString();
}
