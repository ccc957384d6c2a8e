// Controller-settings backups (".ozset") as the backup browser summarises
// them: any bytes in a file of the machine's backup folder.
#include "FuzzSupport.h"

#include "app/MachineBackupHandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static MachineBackupHandler handler(QStringLiteral("Dev0000001"));
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/ostrane-fuzz-ozset");
        QDir().mkpath(path);
        return path;
    }();
    const QString path = folder + QStringLiteral("/20240301_080000.ozset");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(OstraneFuzz::Bytes(data, size));
    file.close();
    handler.GetDetails(QFileInfo(path));
    BackupHandler::GetShareableContent(QFileInfo(path));
    MachineBackupHandler::SettingsSummary(OstraneFuzz::Bytes(data, size));
    return 0;
}
