#include "Core_Preferences.h"

#include "app/BackupBrowser.h"
#include "app/PrefsBackupHandler.h"

#include "settings/PlatformHelpers.h"
#include "settings/Preferences.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "core/SafeFileWriter.h"
#include "machine/protocol/Protocol.h"
#include "operations/CutSetting.h"
#include "settings/PreferencesHooks.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

const QString kCorePrefsBackupExtension = QStringLiteral("ozprefs");
const QString kCorePrefsBackupDateFormat = QStringLiteral("yyyyMMdd_hhmmss");
// Marks the copy of a damaged "prefs.ini" kept when a backup replaced it.
const QString kCorePrefsDamagedSuffix = QStringLiteral("_damaged");
// A damaged file is read this often before the preferences count as lost.
constexpr int kCorePrefsReadAttempts = 3;

QDateTime corePrefsNow() { return Core_Clock::Now(); }

// Whenever the live preferences are read or assigned, the operations of the
// palettes lose their priorities.
void corePrefsClearPalettePriorities()
{
    for (const QList<CutSetting *> &list : ENG.cutSettingLists) {
        for (CutSetting *cut : list) {
            if (cut)
                cut->priority = -1;
        }
    }
}

const bool s_corePrefsHooksInstalled = [] {
    PreferencesHooks::Instance().liveChanged = &corePrefsClearPalettePriorities;
    return true;
}();

QString corePrefsTr(const char *text)
{
    return QCoreApplication::translate("Core_Preferences", text);
}

enum class CorePrefsBox { Error, Question };

// The modal boxes of the preferences commands. The question defaults to
// Yes; Escape answers No. The texts hold paths: escaped.
bool corePrefsShowBox(CorePrefsBox kind, const QString &title, const QString &text)
{
    if (kind == CorePrefsBox::Question)
        return Core_Message::ShowWarn(title, Core_Message::Escaped(text), true, true, nullptr);
    Core_Message::ShowError(title, Core_Message::Escaped(text), false, false, nullptr);
    return false;
}

// A preferences document without the pairing secrets that older versions
// kept in clear: those of the authorised REST apps and, per device, of the
// pendant and the device's app API. Anything that is no such document is
// returned as it is.
QByteArray corePrefsWithoutSecrets(const QByteArray &bytes)
{
    if (!bytes.contains("ecret\""))
        return bytes;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return bytes;

    QJsonObject root = doc.object();
    return Preferences::StripClearSecrets(root)
        ? QJsonDocument(root).toJson(QJsonDocument::Indented)
        : bytes;
}

bool corePrefsReadWhole(const QString &path, QByteArray &bytes, QString *errorMessage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    return true;
}

// Copies the preferences file at from to to, leaving out clear secrets. The
// destination is replaced only once the whole copy is written.
bool corePrefsCopyWithoutSecrets(const QString &from, const QString &to)
{
    QByteArray bytes;
    QString error;
    if (!corePrefsReadWhole(from, bytes, &error)) {
        qWarning().noquote() << QStringLiteral("Couldn't read \"%1\": %2").arg(from, error);
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(corePrefsWithoutSecrets(bytes)) < 0
        || !out.commit()) {
        qWarning().noquote()
            << QStringLiteral("Couldn't write \"%1\": %2").arg(to, out.errorString());
        return false;
    }
    return true;
}

// Reads one overlay file into scratch, which holds the preferences read so
// far, and hands the result to the live preferences.
void corePrefsApplyOverlay(const QString &path, Preferences &scratch, Preferences &live)
{
    if (!QFileInfo::exists(path))
        return;
    if (scratch.ReadFrom(path) == Preferences::ReadOk)
        live = scratch;
}

// Whether the open project is new and empty, as a preferences import needs.
bool corePrefsProjectIsNewAndEmpty()
{
    const Project *project = Globs::Proj();
    return !project || project->IsNewAndEmpty();
}

} // namespace

namespace Core_Preferences {

QString PrefsFilePath() { return Globs::GetSettingsFolder() + QStringLiteral("/prefs.ini"); }

QFileInfoList PrefsBackups() { return PrefsBackupHandler().GetBackupList(); }

bool AttemptLoad()
{
    Preferences *live = Globs::Prefs();
    if (!live) {
        qWarning() << "No preferences object to load into";
        return false;
    }

    const QString path = PrefsFilePath();
    std::unique_ptr<Preferences> scratch;
    Preferences::ReadStatus status = Preferences::ReadFailed;
    for (int attempt = 0; attempt < kCorePrefsReadAttempts && status == Preferences::ReadFailed;
         ++attempt) {
        scratch = std::make_unique<Preferences>();
        status = scratch->ReadFrom(path);
    }
    if (status != Preferences::ReadOk)
        return false;
    *live = *scratch;

    corePrefsApplyOverlay(Globs::GetSettingsFolder() + QStringLiteral("/defaultprefs.ini"),
                          *scratch, *live);
    corePrefsApplyOverlay(CZ_GetGlobalDataFilePath() + QStringLiteral("/defaultprefs.ini"),
                          *scratch, *live);

    // The copy replaced every device object.
    ENG.userDevice = nullptr;
    if (ENG.protocol)
        ENG.protocol->SetDevicePointer(nullptr);
    return true;
}

bool Load()
{
    if (AttemptLoad())
        return true;

    // Damaged files kept earlier are never restored.
    QFileInfoList backups = PrefsBackups();
    backups.erase(std::remove_if(backups.begin(), backups.end(),
                                 [](const QFileInfo &file) {
                                     return file.completeBaseName().endsWith(
                                         kCorePrefsDamagedSuffix);
                                 }),
                  backups.end());
    if (backups.isEmpty())
        return false;

    // The damaged file may hold settings newer than the backup: it stays in
    // the backups folder (in the backup window) for the user to recover.
    const QString path = PrefsFilePath();
    if (QFileInfo::exists(path)) {
        const QString kept = QDir(CZ_GetBackupPrefsFolder())
                                 .filePath(corePrefsNow().toString(kCorePrefsBackupDateFormat)
                                           + kCorePrefsDamagedSuffix + QLatin1Char('.')
                                           + kCorePrefsBackupExtension);
        // One too large to read is no document either: its bytes are kept as they are.
        const bool copied = QFileInfo::exists(kept)
            || (QFileInfo(path).size() > Preferences::MaxFileBytes
                    ? QFile::copy(path, kept)
                    : corePrefsCopyWithoutSecrets(path, kept));
        if (copied)
            qDebug().noquote() << QStringLiteral("Damaged preferences kept as \"%1\"").arg(kept);
        else
            qWarning().noquote() << QStringLiteral(
                "Couldn't keep a copy of the damaged preferences "
                "file; only \"prefs.ini.old\" holds it now.");
    }

    const QString newest = backups.last().absoluteFilePath();
    qDebug() << "Failed to load prefs.ini";
    qDebug().noquote()
        << QStringLiteral("Attempting to load most recent backup: \"%1\"").arg(newest);
    if (!Import(newest))
        return false;
    return AttemptLoad();
}

bool Save()
{
    Preferences *live = Globs::Prefs();
    if (!live) {
        qWarning() << "No preferences object to save";
        return false;
    }

    const QString path = PrefsFilePath();
    if (QFileInfo::exists(path)) {
        const QFileInfoList backups = PrefsBackups();
        const qsizetype excess = backups.size() - (MaxPrefsBackups - 1);
        for (qsizetype i = 0; i < excess; ++i)
            QFile::remove(backups.at(i).absoluteFilePath());

        // One backup per second: a second save within it keeps the first.
        const QString backup = QDir(CZ_GetBackupPrefsFolder())
                                   .filePath(corePrefsNow().toString(kCorePrefsBackupDateFormat)
                                             + QLatin1Char('.') + kCorePrefsBackupExtension);
        if (!QFileInfo::exists(backup))
            corePrefsCopyWithoutSecrets(path, backup);
    }
    return live->WriteTo(path);
}

bool Import(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    QString error;
    if (!corePrefsReadWhole(path, bytes, &error)) {
        qWarning().noquote()
            << QStringLiteral("Couldn't import preferences from \"%1\": %2").arg(path, error);
        return false;
    }
    // Crash-safe: the current file is replaced only by a complete copy and
    // stays beside it as ".old".
    if (!SafeFileWriter::Write(PrefsFilePath(), bytes, &error)) {
        qWarning().noquote()
            << QStringLiteral("Couldn't replace the preferences file: %1").arg(error);
        return false;
    }
    return true;
}

bool Export(const QString &path)
{
    const QString prefs = PrefsFilePath();
    if (!QFileInfo::exists(prefs)) {
        qWarning() << "No preferences file to export";
        return false;
    }
    return corePrefsCopyWithoutSecrets(prefs, path);
}

bool LoadBackup(QWidget *parent)
{
    PrefsBackupHandler handler;
    BackupBrowser browser(&handler, parent);
    if (Core_Prompt::RunModal(&browser) != QDialog::Accepted || browser.selectedPath.isEmpty())
        return false;
    return Import(browser.selectedPath) && Load();
}

QString DoImport(bool ask)
{
    const QString title = corePrefsTr("Import Preferences");
    if (!corePrefsProjectIsNewAndEmpty()) {
        corePrefsShowBox(CorePrefsBox::Error, title,
                         corePrefsTr("You may not import preferences with an active project. "
                                     "Please select File > New from the menu and try again."));
        return QString();
    }

    const QString filter = corePrefsTr("%1 Preferences (*.%2 *.%3 *.%4)")
                               .arg(QStringLiteral("Ostrane"), kCorePrefsBackupExtension,
                                    QStringLiteral("ozzip"), QStringLiteral("ozvendor"));
    const QStringList chosen
        = Globs::GetFilename(Globs::MainWnd(), corePrefsTr("Import Prefences"), filter,
                             CZ_GetDocumentsFolder(), CZOpenMode_OpenOne);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return QString();
    const QString path = chosen.first();

    if (ask && path.endsWith(kCorePrefsBackupExtension)
        && !corePrefsShowBox(CorePrefsBox::Question, title,
                             corePrefsTr("Current preferences will be overwritten. Continue?")))
        return QString();
    return path;
}

void ConfigureBackup()
{
    const QDir backupFolder(CZ_GetSettingsBackupFolder());
    const QDir legacy(CZ_GetSettingsBackupSubFolder(QStringLiteral("legacy")));
    const QFileInfoList loose = backupFolder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : loose) {
        if (!CZ_MoveFileToDir(file, legacy))
            qDebug().noquote() << QStringLiteral("Unable to move: ") + file.absoluteFilePath();
    }
    CZ_GetBackupPrefsFolder();
    CZ_GetBackupMachineFolder();
}

} // namespace Core_Preferences
