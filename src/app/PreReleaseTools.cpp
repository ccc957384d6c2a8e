#include "PreReleaseTools.h"

#include "FileOps.h"
#include "settings/PlatformHelpers.h"
#include "core/Globs.h"
#include "services/BuildEnvUtil.h"
#include "ui/kit/Core_Message.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace {

enum class TransferBox { Question, Information, Warning };

// The modal boxes of the transfer offer. Yes/No boxes default to No and
// Escape answers No. The texts hold paths: escaped.
bool showTransferBox(TransferBox kind, const QString &title, const QString &text)
{
    const QString safe = Core_Message::Escaped(text);
    switch (kind) {
    case TransferBox::Question:
        return Core_Message::ShowInfo(title, safe, true, false, nullptr);
    case TransferBox::Warning:
        Core_Message::ShowWarn(title, safe, false, false, nullptr);
        return false;
    case TransferBox::Information:
        Core_Message::ShowInfo(title, safe, false, false, nullptr);
        return false;
    }
    return false;
}

} // namespace

namespace Core_PreReleaseTools {

void CheckForPrefsTransfer()
{
    if (BuildEnvUtil::IsRelease())
        return;

    // Listing the backups also creates this run's settings folder.
    const QDir backups(CZ_GetBackupPrefsFolder(),
                       QStringLiteral("*.%1").arg(QStringLiteral("ozprefs")), QDir::Name,
                       QDir::Files);
    if (!backups.entryList().isEmpty())
        return;

    if (!CZ_GetPrefsFolderOverride().isEmpty())
        return;

    const QString current = Globs::GetSettingsFolder();
    const QString release = _GetSettingsFolder(true);
    if (current == release)
        return;

    const QFileInfo currentPrefs(current + QStringLiteral("/prefs.ini"));
    const QFileInfo releasePrefs(release + QStringLiteral("/prefs.ini"));
    if (currentPrefs.exists() || !releasePrefs.exists())
        return;

    const QString title = QObject::tr("Preferences Transfer");
    const QString appName = QStringLiteral("Ostrane");
    const bool transfer = showTransferBox(
        TransferBox::Question, title,
        QObject::tr("You appear to be running a pre-release version of %1 without existing "
                    "preferences.\n\nHowever we have detected preferences from a release "
                    "version.\n\nWould you like those release preferences transfered to this "
                    "pre-release version?")
            .arg(appName));
    if (!transfer)
        return;

    const QDir source = releasePrefs.absoluteDir();
    const QDir destination = currentPrefs.absoluteDir();
    Core_FileOps::CopyDir(source, destination);

    // The copy reports nothing itself; only a preferences file that arrived
    // is a transfer.
    if (QFileInfo::exists(currentPrefs.absoluteFilePath())) {
        showTransferBox(
            TransferBox::Information, title,
            QObject::tr("Preferences have been transfered from: \n\n%1 \nto \n%2 \n\n%3 "
                        "will now continue to launch with these preferences.")
                .arg(source.absolutePath(), destination.absolutePath(), appName));
    } else {
        showTransferBox(TransferBox::Warning, title,
                        QObject::tr("The preferences could not be transferred from: \n\n%1 \nto "
                                    "\n%2 \n\n%3 will now continue to launch without them.")
                            .arg(source.absolutePath(), destination.absolutePath(), appName));
    }
}

} // namespace Core_PreReleaseTools
