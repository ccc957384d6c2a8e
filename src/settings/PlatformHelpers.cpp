#include "PlatformHelpers.h"

#include "SleepInhibitor.h"
#include "core/Globs.h"
#include "services/BuildEnvUtil.h"
#include "ui/kit/Core_Message.h"

#include <QChar>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const char *const PlatformHelpersAppName = "Ostrane";

QString platformHelpersAppName() { return QString::fromLatin1(PlatformHelpersAppName); }

// Some platforms put "<untitled>" (or its translation) where the
// application's name belongs in their standard folders.
QString platformReplaceUntitled(QString path)
{
    const QString placeholder = QStringLiteral("<untitled>");
    if (path.contains(placeholder)) {
        path.replace(placeholder, platformHelpersAppName());
        return path;
    }
    const QString translated = QCoreApplication::translate("QObject", "<untitled>");
    if (!translated.isEmpty() && path.contains(translated))
        path.replace(translated, platformHelpersAppName());
    return path;
}

QString platformNormalisedPath(const QString &path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString platformCreatedFolder(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString platformAppConfigLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

// A name from a document or a settings file that becomes one folder below
// ours must stay one plain folder name; anything else is replaced so it
// cannot reach outside.
QString platformPlainFolderName(const QString &name)
{
    const bool plain = name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(u'\0'));
    if (plain)
        return name;
    QString replacement = SanitizeFileBaseName(name);
    if (replacement.isEmpty())
        replacement = QStringLiteral("_");
    qWarning() << "Folder name" << name << "is not a plain name; using" << replacement;
    return replacement;
}

bool platformIsNaturalOrderDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= '0' && u <= '9';
    return c.isNumber();
}

} // namespace

// Settings folder --------------------------------------------------------------

QString CZ_GetPrefsFolderOverride(const QStringList &arguments)
{
    QString folder;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--prefsdir")) {
            folder = arguments.at(i + 1);
            break;
        }
    }
    if (folder.isEmpty())
        folder = QString::fromLocal8Bit(qgetenv("CZ_SETTINGSFOLDER"));
    return folder;
}

QString CZ_GetPrefsFolderOverride()
{
    // Before the application object exists there are no arguments to read.
    const QStringList arguments
        = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return CZ_GetPrefsFolderOverride(arguments);
}

QString _GetSettingsFolder(bool noSuffix)
{
    QString folder = CZ_GetPrefsFolderOverride();
    if (folder.isEmpty()) {
        folder = platformAppConfigLocation();
        if (!noSuffix)
            folder += BuildEnvUtil::GetPrefsSuffix();
        folder = platformReplaceUntitled(folder);
    }
    return platformNormalisedPath(folder);
}

// Folders and files --------------------------------------------------------------

QString CZ_GetDocumentsFolder()
{
    return platformReplaceUntitled(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString CZ_GetAppDocumentsFolder()
{
    return platformCreatedFolder(CZ_GetDocumentsFolder() + QLatin1Char('/')
                                 + platformHelpersAppName() + QLatin1Char('/'));
}

QString CZ_GetToolLibFolder()
{
    return platformCreatedFolder(CZ_GetAppDocumentsFolder() + QStringLiteral("/ToolLibraries/"));
}

QString CZ_GetProfileFile()
{
    return platformAppConfigLocation() + QStringLiteral("//profiles.json");
}

QString CZ_GetProfileDir(const QString &name)
{
    if (name.isEmpty())
        return platformAppConfigLocation();
    return platformAppConfigLocation() + QStringLiteral("//profiles//")
        + platformPlainFolderName(name) + QStringLiteral("//");
}

QString CZ_GetDevicesFolder()
{
    return platformCreatedFolder(
        platformNormalisedPath(Globs::GetSettingsFolder() + QStringLiteral("/devices/")));
}

QString CZ_GetPresetsFolder()
{
    return platformCreatedFolder(
        platformNormalisedPath(Globs::GetSettingsFolder() + QStringLiteral("/presets/")));
}

QString CZ_GetPresetsSubFolder(const QString &name)
{
    return platformCreatedFolder(platformNormalisedPath(CZ_GetPresetsFolder() + QLatin1Char('/')
                                                        + platformPlainFolderName(name)
                                                        + QLatin1Char('/')));
}

QString CZ_GetImagePresetsFolder() { return CZ_GetPresetsSubFolder(QStringLiteral("image")); }

QString ImagePresetPath()
{
    return CZ_GetPresetsFolder() + QStringLiteral("/image_presets.") + QStringLiteral("ozimg");
}

QString CZ_GetSettingsBackupFolder()
{
    return platformCreatedFolder(
        platformNormalisedPath(Globs::GetSettingsFolder() + QStringLiteral("/backup/")));
}

QString CZ_GetSettingsBackupSubFolder(const QString &name)
{
    return platformCreatedFolder(platformNormalisedPath(
        CZ_GetSettingsBackupFolder() + QLatin1Char('/') + name + QLatin1Char('/')));
}

QString CZ_GetBackupPrefsFolder() { return CZ_GetSettingsBackupSubFolder(QStringLiteral("prefs")); }

QString CZ_GetBackupMachineFolder()
{
    return CZ_GetSettingsBackupSubFolder(QStringLiteral("machine_settings"));
}

QString CZ_GetBackupMachineSubFolder(const QString &name)
{
    // The name is a device GUID, which comes from device files.
    return CZ_GetSettingsBackupSubFolder(QStringLiteral("machine_settings") + QLatin1Char('/')
                                         + platformPlainFolderName(name));
}

QString CZ_GetPrefsHistoryFilePath()
{
    return platformNormalisedPath(Globs::GetSettingsFolder()
                                  + QStringLiteral("/pref_history.json"));
}

QString CZ_GetThemeFolder()
{
    return platformCreatedFolder(Globs::GetSettingsFolder() + QStringLiteral("/themes"));
}

QString CZ_GetThemePrefFilePath() { return CZ_GetThemeFolder() + QStringLiteral("/theme.ini"); }

QString CZ_GetStyleFolder()
{
    // Resolved afresh: release mode, decided after the settings folder was
    // fixed, may move it.
    return platformCreatedFolder(_GetSettingsFolder(false) + QStringLiteral("/styles"));
}

QString CZ_GetHiddenHomeFolder()
{
    return platformCreatedFolder(platformNormalisedPath(QStringLiteral("%1%2.%3").arg(
        QDir::homePath(), QStringLiteral("/"), platformHelpersAppName())));
}

QString CZ_GetGlobalDataFilePath()
{
    return platformNormalisedPath(QCoreApplication::applicationDirPath());
}

// Other functions --------------------------------------------------------------

QString CZ_GetCurrentThemeFilePath()
{
    const QString prefFile = CZ_GetThemePrefFilePath();
    QFile file(prefFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return QString();
    const QString themePath = QString::fromUtf8(file.readLine());
    file.close();
    if (QFileInfo::exists(themePath))
        return themePath;
    QFile::remove(prefFile);
    return QString();
}

bool CZ_MoveFileToDir(const QFileInfo &file, const QDir &dir)
{
    return QFile::rename(file.absoluteFilePath(), dir.absoluteFilePath(file.fileName()));
}

void CZ_ShowMessage(const char *title, const char *format, const char *value)
{
    QString text;
    if (format && value) {
        // Only "%s" takes the value and "%%" is a percent sign; any other
        // conversion stays as written, so no format can read past its value.
        const QString pattern = QString::fromUtf8(format);
        bool valueUsed = false;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
                const QChar next = pattern.at(i + 1);
                if (next == QLatin1Char('%')) {
                    text += QLatin1Char('%');
                    ++i;
                    continue;
                }
                if (next == QLatin1Char('s') && !valueUsed) {
                    text += QString::fromUtf8(value);
                    valueUsed = true;
                    ++i;
                    continue;
                }
            }
            text += c;
        }
    } else if (format) {
        text = QString::fromUtf8(format);
    }

    // The value may come from outside; never let it render as markup.
    Core_Message::ShowMessage(title ? QString::fromUtf8(title) : QString(),
                              Core_Message::Escaped(text), false, false, nullptr);
}

void CZ_InvalidateQtFontCache()
{
    QFile file(QStringLiteral(":/res/fonts/GarbageFont.ttf"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

void CZ_AllowSleeping(bool allow) { SleepInhibitor::instance().allowSleeping(allow); }

void CZ_AddRecentFile(const QString &) { }

void CZ_LinkTimerFunctions() { }

void CZ_UnlinkTimerFunctions() { }

void CZ_FastTimeSlice(bool) { }

void CZ_SetFileAssociation() { }

// String orderings ---------------------------------------------------------------

int CZ_CompareStringsWithNumbers_Insensitive(const QString &a, const QString &b, bool localeAware)
{
    if (a.constData() == b.constData() && a.size() == b.size())
        return 0;

    const qsizetype lengthA = a.size();
    const qsizetype lengthB = b.size();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < lengthA) {
        if (j >= lengthB)
            break;

        if (platformIsNaturalOrderDigit(a.at(i)) && platformIsNaturalOrderDigit(b.at(j))) {
            qsizetype endA = i;
            while (endA < lengthA && platformIsNaturalOrderDigit(a.at(endA)))
                ++endA;
            qsizetype endB = j;
            while (endB < lengthB && platformIsNaturalOrderDigit(b.at(endB)))
                ++endB;
            bool ok = false;
            int valueA = a.mid(i, endA - i).toInt(&ok, 10);
            if (!ok)
                valueA = 0;
            int valueB = b.mid(j, endB - j).toInt(&ok, 10);
            if (!ok)
                valueB = 0;
            if (valueA != valueB)
                return valueA < valueB ? -1 : 1;
            // Equal values: more leading zeros first.
            const qsizetype runA = endA - i;
            const qsizetype runB = endB - j;
            if (runA != runB)
                return runA > runB ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }

        qsizetype endA;
        qsizetype endB;
        if (i == lengthA - 1) {
            endA = i + 1;
            endB = j + 1;
        } else {
            qsizetype k = i + 1;
            qsizetype l = j + 1;
            for (;;) {
                if (l >= lengthB) {
                    endA = k;
                    endB = lengthB;
                    break;
                }
                if (platformIsNaturalOrderDigit(a.at(k)) && platformIsNaturalOrderDigit(b.at(l))) {
                    endA = k;
                    endB = l;
                    break;
                }
                ++k;
                ++l;
                if (k >= lengthA) {
                    endA = lengthA;
                    endB = l;
                    break;
                }
            }
        }

        const QString chunkA = a.mid(i, endA - i).toUpper();
        const QString chunkB = b.mid(j, endB - j).toUpper();
        const int result = localeAware ? QString::localeAwareCompare(chunkA, chunkB)
                                       : QString::compare(chunkA, chunkB, Qt::CaseSensitive);
        if (result != 0)
            return result;
        i = endA;
        j = endB;
    }

    if (i < lengthA)
        return 1;
    return j < lengthB ? -1 : 0;
}

int CompareVersions(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    const QStringList partsA = a.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList partsB = b.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (partsA.size() != 3 || partsB.size() != 3)
        return -2;
    for (int part = 0; part < 3; ++part) {
        bool ok = false;
        int valueA = partsA.at(part).toInt(&ok, 10);
        if (!ok)
            valueA = 0;
        int valueB = partsB.at(part).toInt(&ok, 10);
        if (!ok)
            valueB = 0;
        if (valueA != valueB)
            return valueA > valueB ? 1 : -1;
    }
    return 0;
}

bool CompareDatedBackupName(const QString &a, const QString &b)
{
    const qsizetype p = a.indexOf(QLatin1Char('_'));
    if (p < 0)
        return a < b;
    // Day, month and four-digit year follow the underscore: sort by year,
    // month, day, then what follows the date.
    const auto key = [p](const QString &name) {
        return name.mid(p + 5, 4) + name.mid(p + 3, 2) + name.mid(p + 1, 2) + name.mid(p + 9, 7);
    };
    return key(a) < key(b);
}

QString SanitizeFileBaseName(const QString &name)
{
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^a-zA-Z0-9]+"));
    return QString(name).remove(notAlphanumeric);
}
