#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

class Preferences;
class QJsonValue;
class QWidget;
class UserDeviceDef;

// The device list of the preferences: owning, pruning, its JSON form, and
// device profiles moving in and out of it. The list is a member of
// Preferences, but its definitions are a machine type, so the preferences
// reach this code through PreferencesHooks, filled in here when the library
// loads. GUI thread only.
namespace PreferencesDevices {

// At most this many definitions are read from one list.
constexpr int MaxDevices = 1000;

// Deletes every definition of the list; none stays the current device.
void ReleaseDeviceList(Preferences &prefs);
// Drops the definitions of unknown protocols from the live preferences' list,
// whichever object is given.
void PruneDeviceList(Preferences &prefs);
// New definitions, owned by the caller; an empty list unless an array.
// At most MaxDevices are read (the rest is dropped with a warning).
// Identifiers in prefs' list count as taken. ownPreferences: the list comes
// from the user's own preferences file, the only source whose pairing
// secrets and REST switches are taken.
QList<UserDeviceDef *> ReadDevices(const Preferences &prefs, const QJsonValue &value,
                                   bool ownPreferences = false);
QJsonArray WriteDevices(const QList<UserDeviceDef *> &list);
// An identifier that no definition of prefs' list has.
QString GetNewDeviceGUID(const Preferences &prefs);
// An identifier that is not in taken (a set, so repairs stay linear).
QString GetNewDeviceGUID(const QSet<QString> &taken);
// Appends the profile's definitions to prefs' list, renamed and given new
// identifiers where they clash; the last one appended, or null.
UserDeviceDef *ImportDeviceProfile(Preferences &prefs, const QString &path);
UserDeviceDef *ImportDeviceProfile(Preferences &prefs, const QJsonObject &doc);
void ExportDeviceProfile(UserDeviceDef *device, const QString &path);
void ImportBundleFile(const QString &path, QWidget *parent, bool devicesOnly, bool chooseDevices);

} // namespace PreferencesDevices
