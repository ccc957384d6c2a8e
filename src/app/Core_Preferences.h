#pragma once

#include <QDateTime>
#include <QFileInfoList>
#include <QString>

class QWidget;

// Keeps "prefs.ini" in the settings folder in step with the live
// Preferences: loading with fall-backs, saving with a dated backup copy of
// the previous file, importing and exporting the file whole, and tidying
// the backup folder. GUI thread only.
namespace Core_Preferences {

// At most this many preference backups remain after a save.
constexpr int MaxPrefsBackups = 250;

// The settings folder's "prefs.ini".
QString PrefsFilePath();
// The preference backups ("*.ozprefs" files of the backup folder's "prefs"),
// sorted by name: oldest first.
QFileInfoList PrefsBackups();

// Loads the preferences file into the live preferences; when that fails,
// the newest backup replaces the file and is loaded. True when loaded.
bool Load();
// One load of the preferences file, overlays included, without backups.
bool AttemptLoad();
// Keeps a dated backup of the current file, then writes the live
// preferences. False when they could not be written.
bool Save();
// Replaces the preferences file by a copy of path; the file is not read
// (the caller reloads). Nothing is replaced unless the copy can be made.
bool Import(const QString &path);
// Copies the preferences file to path, without any pairing secret an older
// version may have left in it.
bool Export(const QString &path);
// Runs the backup browser over the preference backups; an accepted choice is
// imported and loaded. True when loaded.
bool LoadBackup(QWidget *parent);
// Asks for a file to import and returns its path; empty when nothing is to
// be imported. ask confirms overwriting with a preferences file.
QString DoImport(bool ask);
// Moves loose files of the backup folder into its "legacy" sub-folder and
// makes sure the "prefs" and "machine_settings" sub-folders exist.
void ConfigureBackup();

} // namespace Core_Preferences
