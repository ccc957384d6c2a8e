#include "app/PrefsBackupHandler.h"

#include "machine/device/UserDeviceDef.h"
#include "settings/PlatformHelpers.h"
#include "settings/Preferences.h"

#include <QCoreApplication>

PrefsBackupHandler::PrefsBackupHandler()
    : BackupHandler(CZ_GetBackupPrefsFolder(), QStringLiteral("ozprefs"))
{
}

QString PrefsBackupHandler::GetDetails(const QFileInfo &file)
{
    Preferences scratch;
    scratch.ReadFrom(file.absoluteFilePath());

    QString details = CreatedLine(file);
    if (scratch.DeviceList.isEmpty()) {
        details += QCoreApplication::translate("QObject", "No configured devices found.\n\n",
                                               "error message in preferences backup browser");
        return details;
    }
    details += QCoreApplication::translate("QObject", "<h2>Devices:</h2>\n\n<ul>\n",
                                           "backup browser header for list of devices (lasers)");
    for (const UserDeviceDef *device : std::as_const(scratch.DeviceList)) {
        if (!device)
            continue;
        details += QStringLiteral("<li>%1 (%2)</li>\n")
                       .arg(device->DisplayName.toHtmlEscaped(), device->Name.toHtmlEscaped());
    }
    details += QStringLiteral("</ul>\n");
    return details;
}

QString PrefsBackupHandler::GetTitle()
{
    return QCoreApplication::translate("QObject", "Load Preferences Backup",
                                       "load a preferences backup file");
}
