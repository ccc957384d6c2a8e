#pragma once

#include <QJsonArray>
#include <QString>

class Preferences;
class QJsonValue;
class SettingsObject;

// What Preferences leaves to the folders above settings/: the machine
// definitions of its device list, whose type lives with the machines, what a
// change of the live preferences means for the operation palettes, and the
// style whose theme files the theme choices pick from.
// app/ fills in the entries when the library loads; while one is missing the
// device list stays empty and nothing beyond the preferences changes.
//
// Plain function pointers, so the table outlives every Preferences object,
// even one that ends during exit.
struct PreferencesHooks {
    // Which theme file of the look-and-feel's style a question is about.
    enum StyleThemePath { StyleDark = 0, StyleLight, ClassicDark, ClassicLight };

    // The free-form settings of the current machine definition; null for none.
    SettingsObject *(*currentDeviceSettings)() = nullptr;
    // Deletes every definition of prefs.DeviceList and empties the list; none
    // of them stays the current device.
    void (*releaseDevices)(Preferences &prefs) = nullptr;
    // Appends a copy of every definition of source's list to target's.
    void (*copyDevices)(Preferences &target, const Preferences &source) = nullptr;
    // The "DeviceList" array of the preferences document.
    QJsonArray (*writeDevices)(const Preferences &prefs) = nullptr;
    // Releases prefs.DeviceList and reads it anew from the "DeviceList"
    // array of the user's own file, every identifier safe and unique.
    void (*readDevices)(Preferences &prefs, const QJsonValue &value) = nullptr;
    // Cleans and normalises each definition's library path and adds it to
    // the tool libraries; one without a path takes LastLibraryPath. Runs once
    // the preferences' own library paths are repaired.
    void (*repairDeviceLibraryPaths)(Preferences &prefs) = nullptr;
    // The live preferences were read or assigned.
    void (*liveChanged)() = nullptr;
    // The theme path the loaded style names (the classic one when it names
    // none), or a classic path; without the entry no theme is loaded.
    QString (*styleThemePath)(StyleThemePath which) = nullptr;
    // The application theme was loaded anew and applied: the style's sheets
    // follow it.
    void (*appThemeApplied)() = nullptr;

    // The one table. Entries are set before main and only read afterwards.
    static PreferencesHooks &Instance();
};
