#pragma once

#include <cstdint>

class Preferences;
class QString;

// One persisted scalar setting of "prefs.ini": its key, its JSON kind, the
// member of Preferences that holds it, when it is read and by which rule.
struct PreferencesKey {
    enum class Type { Bool, Int, Float, String };

    // The reading order of the document puts the compound members between
    // these runs of scalar keys.
    enum Section : int {
        Section_Settings = 0, // "SimpleMode" up to "FirewallSetupDeclined"
        Section_Paths, // the last used paths, before the library repair
        Section_DefaultDevice, // after the device list
        Section_Window, // window geometry up to the bar-code memory
        Section_Formats, // "ProjectSaveVersion" up to "UpdateSkipVersion"
        Section_Last, // after the free-form objects
    };

    enum class Rule {
        Typed, // taken only with its JSON kind, else the held value stays
        ZeroUnlessNumber, // starts from 0 on every read
        ClampOverlayBudget, // clamped to 10..1000 after reading
        HandleVisibility, // read only while "SaveDragHandleStates" is true; written likewise
        LegacyCutLayers, // false whenever the legacy "LoadDefaultLayers" is present
        RightToLeftFallback, // the input locale's direction unless a boolean
        TrueUnlessBool, // true unless a boolean
    };

    const char *key;
    Type type;
    Section section;
    Rule rule;
    bool Preferences::*boolMember = nullptr;
    int32_t Preferences::*intMember = nullptr;
    float Preferences::*floatMember = nullptr;
    QString Preferences::*stringMember = nullptr;
};
