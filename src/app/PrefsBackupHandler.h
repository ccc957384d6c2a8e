#pragma once

#include "app/BackupHandler.h"

// Dated copies of the preferences file ("*.ozprefs" in the backup folder's
// "prefs" sub-folder), summarised by the devices they hold.
class PrefsBackupHandler : public BackupHandler {
public:
    PrefsBackupHandler();

    // Reads the file into a scratch Preferences, so the live preferences and
    // the application's units stay as they are.
    QString GetDetails(const QFileInfo &file) override;
    QString GetTitle() override;
};
