#include "UserGCodeBlockManager.h"

#include "GCodeBlockManager.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace {

struct FlavorEntry {
    const char *key;
    const char *displayName;
};

// Indexed by GCodeFlavor.
const FlavorEntry kFlavors[GCodeFlavorCount] = {
    { "base", "ERROR" },
    { "grbl", "GRBL" },
    { "grbl_m3", "GRBL M3" },
    { "grblhal", "grblHAL" },
    { "fluidnc", "FluidNC" },
    { "gerbil_stm", "GRBL-STM" },
    { "wecreat", "WeCreat" },
    { "wecreat_http", "WeCreat HTTP" },
    { "smoothie", "Smoothie" },
    { "marlin", "Marlin" },
    { "linuxcnc", "LinuxCNC" },
    { "uccnc", "UCCNC" },
    { "rrf", "Duet / RepRap" },
    { "rrf_http", "Duet / RepRap HTTP" },
    { "creality_falcon", "Creality Falcon HTTP" },
    { "masso", "Masso" },
    { "generic", "Generic" },
    { "mach", "Mach 3/4" },
    { "buildbotics", "BuildBotics" },
    { "ddcs", "DDCS" },
    { "redline", "Redline" },
    { "richauto", "RichAuto" },
    { "ncstudio", "NCStudio" },
    { "centroid", "Centroid / Acorn" },
};

// The ten profile keys that become GCFValues; others are ignored.
const char *const kProfileKeys[] = {
    "AllowComms",        "DwellIsMilliseconds", "UseHardwareFlow",
    "EnableDTR",         "IsTextBased",         "S_Scale",
    "BaudRate",          "TransferMode",        "TargetBufferSize",
    "SaveFileExtension",
};

struct ResourceOverride {
    QMutex lock;
    QString profiles;
    QString defaults;
};

ResourceOverride &resourceOverride()
{
    static ResourceOverride value;
    return value;
}

bool validFlavor(GCodeFlavor flavor) { return flavor >= 0 && flavor < GCodeFlavorCount; }

// Reads a whole resource; a missing one reads as empty text, which then
// fails to parse and is reported like any broken file.
QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

GCodeFlavor inheritsOf(const QJsonObject &member)
{
    const QJsonValue parent = member.value(QLatin1String("inherits"));
    return parent.isString() ? UserGCodeBlockManager::StringToFlavor(parent.toString())
                             : GCodeFlavor_Base;
}

// A block is a string, or an array of strings joined as they are.
QString blockText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    QString text;
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray()) {
            if (element.isString())
                text += element.toString();
        }
    }
    return text;
}

// Parses a resource into its root object; false (with the debug line
// "<what> "<reason>" <offset>") when it does not parse.
bool readResourceRoot(const QString &path, const char *what, QJsonObject &root)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readResource(path), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << what << error.errorString() << error.offset;
        return false;
    }
    root = document.object();
    return true;
}

// Resolves the inheritance of flavour f in defs: the parent is resolved
// first, then merge(child, parent) fills in what the child takes from it.
// A flavour whose parent chain returns to itself keeps its own entries.
template<typename Def, typename Merge>
void resolveInherited(QMap<GCodeFlavor, Def> &defs, QMap<GCodeFlavor, bool> &loaded,
                      QList<GCodeFlavor> &resolving, GCodeFlavor f, const char *what, Merge merge)
{
    if (loaded.value(f))
        return;
    Def def = defs.value(f);
    resolving.append(f);
    if (resolving.contains(def.inherits)) {
        qDebug() << what << UserGCodeBlockManager::FlavorToString(f)
                 << "inherits in a cycle; ignored";
    } else {
        resolveInherited(defs, loaded, resolving, def.inherits, what, merge);
        merge(def, defs.value(def.inherits));
    }
    resolving.removeLast();
    defs.insert(f, def);
    loaded.insert(f, true);
}

} // namespace

QString UserGCodeBlockManager::ProfilesResource()
{
    ResourceOverride &o = resourceOverride();
    QMutexLocker locker(&o.lock);
    return o.profiles.isEmpty() ? QStringLiteral(":/res/configs/custom_gcode_profiles.json")
                                : o.profiles;
}

QString UserGCodeBlockManager::DefaultsResource()
{
    ResourceOverride &o = resourceOverride();
    QMutexLocker locker(&o.lock);
    return o.defaults.isEmpty() ? QStringLiteral(":/res/configs/custom_gcode_defaults.json")
                                : o.defaults;
}

void UserGCodeBlockManager::SetResourcesForTest(const QString &profiles, const QString &defaults)
{
    ResourceOverride &o = resourceOverride();
    QMutexLocker locker(&o.lock);
    o.profiles = profiles;
    o.defaults = defaults;
}

QMap<QString, GCodeFlavor> UserGCodeBlockManager::FlavorTypes()
{
    static const QMap<QString, GCodeFlavor> types = [] {
        QMap<QString, GCodeFlavor> map;
        for (int i = 0; i < GCodeFlavorCount; ++i)
            map.insert(QString::fromLatin1(kFlavors[i].key), static_cast<GCodeFlavor>(i));
        return map;
    }();
    return types;
}

GCodeFlavor UserGCodeBlockManager::StringToFlavor(const QString &key)
{
    return FlavorTypes().value(key, GCodeFlavor_Base);
}

QString UserGCodeBlockManager::FlavorToString(GCodeFlavor flavor)
{
    return validFlavor(flavor) ? QString::fromLatin1(kFlavors[flavor].key) : QString();
}

QString UserGCodeBlockManager::FlavorToDisplayName(GCodeFlavor flavor)
{
    return validFlavor(flavor) ? QString::fromLatin1(kFlavors[flavor].displayName) : QString();
}

const QList<GCodeFlavor> &UserGCodeBlockManager::GCodeDisplayFlavors()
{
    static const QList<GCodeFlavor> flavors {
        GCodeFlavor_Grbl,      GCodeFlavor_GrblM3,   GCodeFlavor_GrblHal,     GCodeFlavor_FluidNC,
        GCodeFlavor_GerbilStm, GCodeFlavor_Smoothie, GCodeFlavor_Marlin,      GCodeFlavor_LinuxCNC,
        GCodeFlavor_UCCNC,     GCodeFlavor_RRF,      GCodeFlavor_RRFHttp,     GCodeFlavor_Masso,
        GCodeFlavor_Generic,   GCodeFlavor_Mach,     GCodeFlavor_BuildBotics, GCodeFlavor_DDCS,
        GCodeFlavor_Redline,   GCodeFlavor_RichAuto, GCodeFlavor_NCStudio,    GCodeFlavor_Centroid,
    };
    return flavors;
}

UserGCodeBlockManager::UserGCodeBlockManager(GCodeBlockManager *engine)
    : blockManager(engine)
{
    InitMap();
}

void UserGCodeBlockManager::SetFlavor(GCodeFlavor value)
{
    flavor = value;
    if (blockManager)
        blockManager->flavor = value;
}

void UserGCodeBlockManager::InitMap()
{
    LoadDefaultProfiles();
    gcfValues.clear();
    for (int i = 0; i < GCodeFlavorCount; ++i) {
        const GCodeFlavor f = static_cast<GCodeFlavor>(i);
        const GCodeProfileDef &def = profileDefs[f]; // inserts an empty one where none is
        auto get = [&def](const char *key) { return def.config.value(QLatin1String(key)); };
        GCFValues values;
        values.AllowComms = get("AllowComms").toBool();
        values.DwellIsMilliseconds = get("DwellIsMilliseconds").toBool();
        values.UseHardwareFlow = get("UseHardwareFlow").toBool();
        values.EnableDTR = get("EnableDTR").toBool();
        values.IsTextBased = get("IsTextBased").toBool();
        values.S_Scale = get("S_Scale").toInt();
        values.BaudRate = get("BaudRate").toInt();
        values.TransferMode = get("TransferMode").toInt();
        values.TargetBufferSize = get("TargetBufferSize").toInt();
        values.SaveFileExtension = get("SaveFileExtension").toString();
        gcfValues.insert(f, values);
    }
}

void UserGCodeBlockManager::LoadDefaultProfiles()
{
    defaultProfileDefs.clear();
    QJsonObject root;
    if (readResourceRoot(ProfilesResource(), "Error parsing custom G-code profiles:", root)) {
        const QMap<QString, GCodeFlavor> types = FlavorTypes();
        for (auto it = types.cbegin(); it != types.cend(); ++it) {
            const QJsonValue member = root.value(it.key());
            if (!member.isObject())
                continue;
            const QJsonObject object = member.toObject();
            const QJsonValue config = object.value(QLatin1String("config"));
            if (!config.isObject())
                continue;
            GCodeProfileDef def;
            def.inherits = inheritsOf(object);
            const QJsonObject settings = config.toObject();
            for (const char *key : kProfileKeys) {
                const QLatin1String name(key);
                if (settings.contains(name))
                    def.config.insert(name, settings.value(name));
            }
            defaultProfileDefs.insert(it.value(), def);
        }
    }
    profileDefs = defaultProfileDefs;
    profileDefLoaded.clear();
    profileDefLoaded.insert(GCodeFlavor_Base, true);
    m_resolving.clear();
    for (GCodeFlavor f : profileDefs.keys())
        LoadProfileDef(f);
}

void UserGCodeBlockManager::LoadProfileDef(GCodeFlavor f)
{
    resolveInherited(profileDefs, profileDefLoaded, m_resolving, f, "Custom G-code profile",
                     [](GCodeProfileDef &def, const GCodeProfileDef &parent) {
                         for (auto it = parent.config.cbegin(); it != parent.config.cend(); ++it) {
                             const auto own = def.config.constFind(it.key());
                             if (own == def.config.cend() || own->isNull())
                                 def.config.insert(it.key(), it.value());
                         }
                     });
}

void UserGCodeBlockManager::LoadDefaultGCode()
{
    defaultFlavorDefs.clear();
    QJsonObject root;
    if (!readResourceRoot(DefaultsResource(), "Error parsing custom G-code defaults:", root))
        return;
    const QMap<QString, GCodeFlavor> types = FlavorTypes();
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        // Any member counts, even one that is no object (then it has no
        // blocks of its own and inherits base's).
        if (!root.contains(it.key()))
            continue;
        const QJsonObject object = root.value(it.key()).toObject();
        GCodeFlavorDef def;
        def.inherits = inheritsOf(object);
        const QJsonObject blocks = object.value(QLatin1String("blocks")).toObject();
        for (auto block = blocks.constBegin(); block != blocks.constEnd(); ++block)
            def.blocks.insert(block.key(), blockText(block.value()));
        defaultFlavorDefs.insert(it.value(), def);
    }
}

void UserGCodeBlockManager::ReconcileGCodeBlocks(bool defaultsOnly)
{
    if (!defaultFlavorDefs.contains(GCodeFlavor_Base)) {
        qDebug() << "No base default G-code blocks found!";
        return;
    }
    flavorDefs = defaultFlavorDefs;
    flavorDefLoaded.clear();
    flavorDefLoaded.insert(GCodeFlavor_Base, true);
    m_resolving.clear();
    for (GCodeFlavor f : flavorDefs.keys())
        LoadFlavorDef(f);

    const QMap<QString, QString> defaults = flavorDefs.value(flavor).blocks;
    QMap<QString, QString> user;
    if (!defaultsOnly) {
        for (auto it = userBlocks.cbegin(); it != userBlocks.cend(); ++it)
            user.insert(it.key(), it.value().toString());
    }
    if (blockManager)
        blockManager->LoadBlocks(defaults, user);
}

void UserGCodeBlockManager::LoadFlavorDef(GCodeFlavor f)
{
    resolveInherited(flavorDefs, flavorDefLoaded, m_resolving, f, "Custom G-code defaults of",
                     [](GCodeFlavorDef &def, const GCodeFlavorDef &parent) {
                         // An empty own text never clears an inherited block;
                         // a blank does.
                         for (auto it = parent.blocks.cbegin(); it != parent.blocks.cend(); ++it) {
                             const auto own = def.blocks.constFind(it.key());
                             if (own == def.blocks.cend() || own->isEmpty())
                                 def.blocks.insert(it.key(), it.value());
                         }
                     });
}

GCFValues UserGCodeBlockManager::GetGCFVal(GCodeFlavor f) const
{
    const auto found = gcfValues.constFind(f);
    if (found != gcfValues.cend())
        return found.value();
    return gcfValues.value(GCodeFlavor_Base, GCFValues());
}
