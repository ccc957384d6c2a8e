#pragma once

// Settings profiles and new instances of the application. A profile is a
// settings folder of its own below the configuration folder's "profiles"
// folder, named by its key; "profiles.json" in the configuration folder
// lists the profiles with their display names and icons and whether the
// profile chooser shows at start-up. The running instance starts others as
// detached processes through a Launcher, which tests replace.
//
// A profile key is exactly eight ASCII letters or digits. Keys read from the
// profiles file are checked before they name a folder: other keys are not
// profiles, and no operation here touches a folder for them.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Core_Instance {

// The two members of the profiles map that are not profiles.
inline QString DefaultKey() { return QStringLiteral("**default**"); }
inline QString ShowAtStartKey() { return QStringLiteral("**ShowAtStart**"); }

// Starts programs for the instance service. The default one starts a
// detached process; tests install one that records.
class Launcher {
public:
    virtual ~Launcher();
    // Starts program with arguments, detached from this process; false when
    // it could not be started.
    virtual bool StartDetached(const QString &program, const QStringList &arguments) = 0;
};

// Detached processes through the toolkit.
class ProcessLauncher : public Launcher {
public:
    bool StartDetached(const QString &program, const QStringList &arguments) override;
};

// Installs a launcher (not owned; null puts the process launcher back) and
// returns the one it replaces.
Launcher *SetLauncher(Launcher *launcher);

// Eight ASCII letters or digits.
bool IsValidProfileKey(const QString &key);
// A new random profile key.
QString GenProfileKey();

// Reads the profiles file into profiles (emptied first). A missing file gives
// true and an empty map; a parse error false with the reader's text; a top
// level that is no object false with "Profile config is malformed". On success
// and in that last case the map also holds the default profile and the
// show-at-start flag (false when absent). Members whose key is not a profile
// key are left out.
bool LoadProfiles(QVariantMap &profiles, QString &error);
// Writes the map without the default profile, crash-safe.
bool SaveProfiles(QVariantMap profiles, QString &error);
// Removes the profile's folder (when it exists) and its key from profiles;
// the file is not saved. Only a folder that is really the key's own folder
// below "profiles" is removed.
bool DeleteProfile(const QString &key, QVariantMap &profiles, QString &error);
// Makes a new profile folder with a copy of the source's preferences and
// adds newKey to profiles with the source's name and icon; the file is not
// saved.
bool DuplicateProfile(const QString &key, QVariantMap &profiles, QString &newKey, QString &error);

// The profile of this run: the default profile when the settings folder is
// the configuration folder, else the profile whose folder it is. False when
// the folder is neither or the profiles cannot be read.
bool GetCurrentProfile(QString &key, QString &name, QString &icon, bool &isDefault);

// The arguments a new instance on folder receives: with keepArguments the
// running instance's arguments (without the program, "--forcenew", and
// "--prefsdir" with its folder), then "--forcenew", "--prefsdir" and folder.
QStringList NewInstanceArguments(const QStringList &runningArguments, bool keepArguments,
                                 const QString &folder);
// Starts this program on the profile's folder (the configuration folder for
// an empty key). Failures are logged only.
void NewProfileWindow(const QString &key, bool keepArguments);

// Runs the profile manager modally (with the main window as parent when it
// exists) and returns whether it started another instance. Defined with the
// dialog, in the user-interface folder.
bool ShowProfileManager(bool launchMode);

} // namespace Core_Instance
