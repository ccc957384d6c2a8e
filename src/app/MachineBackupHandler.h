#pragma once

#include "app/BackupHandler.h"

// Dated copies of one machine's controller settings ("*.ozset" in the
// backup folder's "machine_settings/<guid>"), summarised setting by setting.
class MachineBackupHandler : public BackupHandler {
public:
    explicit MachineBackupHandler(const QString &guid);

    QString GetDetails(const QFileInfo &file) override;
    QString GetTitle() override;

    // The summary of a controller-settings document (after the first line):
    // its parse error, or the settings list. Numbers show 5 decimals unless
    // they are whole (12.5 gives 12.50000, 3 gives 3).
    static QString SettingsSummary(const QByteArray &json);
};
