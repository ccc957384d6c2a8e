#pragma once

// Where the application keeps its files, a few platform hooks, and the string
// orderings the program shares (natural sort, versions, dated backups).
//
// The CZ_Get...Folder functions create their folder on demand; callers never
// create these folders themselves. A folder that cannot be created is
// returned anyway.

#include "core/SettingsFolder.h"

#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QDir;
class QFileInfo;
QT_END_NAMESPACE

// Settings folder ------------------------------------------------------------

// The folder forced for this run: the argument after the first "--prefsdir"
// that has one, else CZ_SETTINGSFOLDER; empty when neither is given.
QString CZ_GetPrefsFolderOverride();
// The same over an explicit argument list (program path first).
QString CZ_GetPrefsFolderOverride(const QStringList &arguments);

// Folders and files ------------------------------------------------------------

QString CZ_GetDocumentsFolder();
QString CZ_GetAppDocumentsFolder();
QString CZ_GetToolLibFolder();
QString CZ_GetProfileFile();
QString CZ_GetProfileDir(const QString &name);
QString CZ_GetDevicesFolder();
QString CZ_GetPresetsFolder();
QString CZ_GetPresetsSubFolder(const QString &name);
QString CZ_GetImagePresetsFolder();
QString ImagePresetPath();
QString CZ_GetSettingsBackupFolder();
QString CZ_GetSettingsBackupSubFolder(const QString &name);
QString CZ_GetBackupPrefsFolder();
QString CZ_GetBackupMachineFolder();
QString CZ_GetBackupMachineSubFolder(const QString &name);
QString CZ_GetPrefsHistoryFilePath();
QString CZ_GetThemeFolder();
QString CZ_GetThemePrefFilePath();
QString CZ_GetStyleFolder();
QString CZ_GetHiddenHomeFolder();
QString CZ_GetGlobalDataFilePath();

// The theme file named by the theme preference file, or empty. A preference
// that names a missing file is deleted.
QString CZ_GetCurrentThemeFilePath();

// Renames the file into dir under its own name; no copy fall-back.
bool CZ_MoveFileToDir(const QFileInfo &file, const QDir &dir);

// A plain modal OK box. The value, when given, replaces the first "%s" of
// format; the format is never handed to the C library.
void CZ_ShowMessage(const char *title, const char *format, const char *value);

// Makes the toolkit's font database drop its cached font lists.
void CZ_InvalidateQtFontCache();

// allow = false keeps the display awake (one hold per process) until the next
// call with allow = true.
void CZ_AllowSleeping(bool allow);

// Platform hooks with nothing to do on this platform.
void CZ_AddRecentFile(const QString &path);
void CZ_LinkTimerFunctions();
void CZ_UnlinkTimerFunctions();
void CZ_FastTimeSlice(bool on);
void CZ_SetFileAssociation();

// String orderings ---------------------------------------------------------------

// Natural order ignoring case: runs of digits compare by value ("file2" before
// "file10"). Negative, 0 or positive like strcmp.
int CZ_CompareStringsWithNumbers_Insensitive(const QString &a, const QString &b, bool localeAware);
// Compares "major.minor.patch" texts: -1, 0 or 1; -2 unless both have three parts.
int CompareVersions(const QString &a, const QString &b);
// Less-than for dated backup file names.
bool CompareDatedBackupName(const QString &a, const QString &b);
// Keeps only the ASCII letters and digits.
QString SanitizeFileBaseName(const QString &name);
