#pragma once

#include "GCodeFlavor.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class GCodeBlockManager;

// One flavour's default device settings, named after their keys in the
// profiles resource.
struct GCFValues {
    bool AllowComms = true; // false leaves G-code file output only
    bool DwellIsMilliseconds = false;
    bool UseHardwareFlow = false;
    bool EnableDTR = false;
    bool IsTextBased = false;
    int32_t S_Scale = 0; // S value written for 100 %
    int32_t BaudRate = 0;
    int32_t TransferMode = 0; // 0 buffered, 1 line by line
    int32_t TargetBufferSize = 0; // controller receive buffer in bytes
    QString SaveFileExtension; // without the dot

    bool operator==(const GCFValues &) const = default;
};

// One flavour's entry of the profiles resource.
struct GCodeProfileDef {
    GCodeFlavor inherits = GCodeFlavor_Base;
    QMap<QString, QJsonValue> config;
};

// One flavour's entry of the defaults resource: block key -> template.
struct GCodeFlavorDef {
    GCodeFlavor inherits = GCodeFlavor_Base;
    QMap<QString, QString> blocks;
};

// Reads the flavour profiles and default blocks compiled in as resources,
// resolves their inheritance and hands the current flavour's defaults,
// overridden by the user's own texts, to a block engine.
//
//   GCodeBlockManager engine;
//   UserGCodeBlockManager flavours(&engine);
//   flavours.SetFlavor(GCodeFlavor_Grbl);
//   flavours.userBlocks = device "GCodeBlocks";
//   flavours.LoadDefaultGCode();
//   flavours.ReconcileGCodeBlocks(false);
class UserGCodeBlockManager {
public:
    // ":/res/configs/custom_gcode_profiles.json" and "..._defaults.json",
    // unless a test put other files in their place (empty paths restore).
    static QString ProfilesResource();
    static QString DefaultsResource();
    static void SetResourcesForTest(const QString &profiles, const QString &defaults);

    // Key string -> flavour for all 24 flavours.
    static QMap<QString, GCodeFlavor> FlavorTypes();
    // Exact, case-sensitive; anything else is base.
    static GCodeFlavor StringToFlavor(const QString &key);
    // Empty outside 0..23.
    static QString FlavorToString(GCodeFlavor flavor);
    static QString FlavorToDisplayName(GCodeFlavor flavor);
    // The flavours offered to the user, in menu order.
    static const QList<GCodeFlavor> &GCodeDisplayFlavors();

    explicit UserGCodeBlockManager(GCodeBlockManager *blockManager);
    UserGCodeBlockManager(const UserGCodeBlockManager &) = delete;
    UserGCodeBlockManager &operator=(const UserGCodeBlockManager &) = delete;

    void SetFlavor(GCodeFlavor flavor);
    void LoadDefaultGCode();
    // With defaultsOnly the user's texts are left out.
    void ReconcileGCodeBlocks(bool defaultsOnly);
    // The flavour's values; base's for a flavour without any.
    GCFValues GetGCFVal(GCodeFlavor flavor) const;

    GCodeBlockManager *blockManager; // not owned
    QMap<QString, QVariant> userBlocks;
    QMap<GCodeFlavor, GCodeFlavorDef> defaultFlavorDefs;
    QMap<GCodeFlavor, GCodeFlavorDef> flavorDefs;
    QMap<GCodeFlavor, GCodeProfileDef> defaultProfileDefs;
    QMap<GCodeFlavor, GCodeProfileDef> profileDefs;
    QMap<GCodeFlavor, bool> profileDefLoaded;
    QMap<GCodeFlavor, GCFValues> gcfValues;
    QMap<GCodeFlavor, bool> flavorDefLoaded;
    GCodeFlavor flavor = GCodeFlavor_Base;

private:
    void InitMap();
    void LoadDefaultProfiles();
    void LoadProfileDef(GCodeFlavor flavor);
    void LoadFlavorDef(GCodeFlavor flavor);

    // Flavours being resolved, to refuse an inheritance cycle.
    QList<GCodeFlavor> m_resolving;
};
