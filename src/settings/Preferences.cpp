#include "Preferences.h"

#include "PreferencesHooks.h"
#include "PreferencesKeys.h"
#include "PlatformHelpers.h"
#include "core/Check.h"
#include "core/Core_Theme.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Point2.h"
#include "core/PlatformColorScheme.h"
#include "core/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// The free-form settings of the current machine definition, if any.
SettingsObject *prefsCurrentDeviceSettings()
{
    const auto current = PreferencesHooks::Instance().currentDeviceSettings;
    return current ? current() : nullptr;
}

void prefsAddRecent(QStringList &list, const QString &path)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i) == path)
            list.removeAt(i);
    }
    list.prepend(path);
    while (list.size() > Preferences::MaxRecentFiles)
        list.removeAt(Preferences::MaxRecentFiles);
}

bool prefsRecentAt(const QStringList &list, int index, QString &out)
{
    if (index < 0 || index >= list.size())
        return false;
    out = list.at(index);
    return true;
}

bool prefsRemoveRecent(QStringList &list, int index)
{
    if (index < 0 || index >= list.size())
        return false;
    list.removeAt(index);
    return true;
}

void prefsStoreSortedFonts(QList<CZFont> &target, const QList<CZFont> &fonts)
{
    target = fonts;
    std::stable_sort(target.begin(), target.end());
}

} // namespace

Preferences::Preferences()
    : m_classicStyleName(QCoreApplication::translate("Preferences", "Legacy Style"))
{
}

Preferences::~Preferences() { releaseDevices(); }

Preferences &Preferences::operator=(const Preferences &other)
{
    if (this == &other)
        return *this;

    for (const PreferencesKey &key : Keys()) {
        if (key.rule == PreferencesKey::Rule::HandleVisibility && !other.SaveDragHandleStates)
            continue;
        switch (key.type) {
        case PreferencesKey::Type::Bool:
            this->*key.boolMember = other.*key.boolMember;
            break;
        case PreferencesKey::Type::Int:
            this->*key.intMember = other.*key.intMember;
            break;
        case PreferencesKey::Type::Float:
            this->*key.floatMember = other.*key.floatMember;
            break;
        case PreferencesKey::Type::String:
            this->*key.stringMember = other.*key.stringMember;
            break;
        }
    }

    RestAppAuths = other.RestAppAuths;
    RecentFiles = other.RecentFiles;
    RecentTemplates = other.RecentTemplates;
    ToolLibraries = other.ToolLibraries;
    ArtLibraries = other.ArtLibraries;
    SerialPortExcludes = other.SerialPortExcludes;
    WindowState = other.WindowState;
    FontFavorites = other.FontFavorites;
    FontRecents = other.FontRecents;
    FontsHidden = other.FontsHidden;
    Misc = other.Misc;
    UserWebTools = other.UserWebTools;
    Version = other.Version;
    TelemetryInstallId = other.TelemetryInstallId;
    MirrorX = other.MirrorX;
    MirrorY = other.MirrorY;
    m_devUnits = other.m_devUnits;
    m_contUnits = other.m_contUnits;
    m_clearSecretsRead = other.m_clearSecretsRead;

    // The two objects never share a device.
    releaseDevices();
    if (const auto copy = PreferencesHooks::Instance().copyDevices) {
        copy(*this, other);
    } else {
        CORE_CHECK(other.DeviceList.isEmpty(), /* the copy has no devices */);
    }

    // Loading reads into a scratch object and assigns it here, so this is
    // where a load reaches the application.
    if (isLive())
        applyToApplication();
    return *this;
}

bool Preferences::isLive() const { return ENG.prefs == this; }

void Preferences::applyToApplication() const
{
    ENG.designUnits.SetUnits(UNITS(units));
    if (const auto changed = PreferencesHooks::Instance().liveChanged)
        changed();
}

void Preferences::releaseDevices()
{
    if (const auto release = PreferencesHooks::Instance().releaseDevices) {
        release(*this);
        return;
    }
    // Without the hook nothing here can delete a definition: they leak.
    CORE_CHECK(DeviceList.isEmpty(), DeviceList.clear());
}

// Free-form device settings -------------------------------------------------------

bool Preferences::DevGet(QLatin1StringView key, bool &value) const
{
    const SettingsObject *device = prefsCurrentDeviceSettings();
    return device && device->Get(key, value);
}

bool Preferences::DevGet(QLatin1StringView key, float &value) const
{
    const SettingsObject *device = prefsCurrentDeviceSettings();
    return device && device->Get(key, value);
}

bool Preferences::DevGet(QLatin1StringView key, int &value) const
{
    const SettingsObject *device = prefsCurrentDeviceSettings();
    return device && device->Get(key, value);
}

bool Preferences::DevGet(QLatin1StringView key, QString &value) const
{
    const SettingsObject *device = prefsCurrentDeviceSettings();
    return device && device->Get(key, value);
}

bool Preferences::DevGet(QLatin1StringView key, QList<double> &value) const
{
    const SettingsObject *device = prefsCurrentDeviceSettings();
    if (!device)
        return false;
    // SettingsObject refills the list even when an element is no number;
    // here the out value changes only on success.
    QList<double> read;
    if (!device->Get(key, read))
        return false;
    value = read;
    return true;
}

void Preferences::DevSet(QLatin1StringView key, bool value)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Set(key, value);
}

void Preferences::DevSet(QLatin1StringView key, float value)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Set(key, value);
}

void Preferences::DevSet(QLatin1StringView key, int value)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Set(key, value);
}

void Preferences::DevSet(QLatin1StringView key, const QString &value)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Set(key, value);
}

void Preferences::DevSet(QLatin1StringView key, const QList<double> &value)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Set(key, value);
}

void Preferences::DevClear(QLatin1StringView key)
{
    if (SettingsObject *device = prefsCurrentDeviceSettings())
        device->Clear(key);
}

// Settings the device may override ------------------------------------------------

int Preferences::GridShade()
{
    DevGet(QLatin1StringView("GridShade"), m_GridShade);
    return m_GridShade;
}

void Preferences::GridShade(int value)
{
    m_GridShade = value;
    DevSet(QLatin1StringView("GridShade"), value);
}

float Preferences::GridSpacing()
{
    DevGet(QLatin1StringView("GridSpacing"), m_GridSpacing);
    return m_GridSpacing;
}

void Preferences::GridSpacing(float value)
{
    m_GridSpacing = value;
    DevSet(QLatin1StringView("GridSpacing"), value);
}

float Preferences::GridSnap()
{
    DevGet(QLatin1StringView("GridSnap"), m_GridSnap);
    return m_GridSnap;
}

void Preferences::GridSnap(float value)
{
    m_GridSnap = value;
    DevSet(QLatin1StringView("GridSnap"), value);
}

float Preferences::ObjSnap()
{
    DevGet(QLatin1StringView("ObjSnap"), m_ObjSnap);
    return m_ObjSnap;
}

void Preferences::ObjSnap(float value)
{
    m_ObjSnap = value;
    DevSet(QLatin1StringView("ObjSnap"), value);
}

bool Preferences::GridSnapEnabled()
{
    DevGet(QLatin1StringView("GridSnapEnabled"), m_GridSnapEnabled);
    return m_GridSnapEnabled;
}

void Preferences::GridSnapEnabled(bool value)
{
    m_GridSnapEnabled = value;
    DevSet(QLatin1StringView("GridSnapEnabled"), value);
}

bool Preferences::ObjSnapEnabled()
{
    DevGet(QLatin1StringView("ObjSnapEnabled"), m_ObjSnapEnabled);
    return m_ObjSnapEnabled;
}

void Preferences::ObjSnapEnabled(bool value)
{
    m_ObjSnapEnabled = value;
    DevSet(QLatin1StringView("ObjSnapEnabled"), value);
}

float Preferences::ClickSelTolerance()
{
    DevGet(QLatin1StringView("ClickSelTolerance"), m_ClickSelTolerance);
    return m_ClickSelTolerance;
}

void Preferences::ClickSelTolerance(float value)
{
    m_ClickSelTolerance = value;
    DevSet(QLatin1StringView("ClickSelTolerance"), value);
}

CUT_ORIGIN Preferences::CutOrigin()
{
    DevGet(QLatin1StringView("CutOrigin"), m_CutOrigin);
    return CUT_ORIGIN(m_CutOrigin);
}

void Preferences::CutOrigin(CUT_ORIGIN value)
{
    m_CutOrigin = value;
    DevSet(QLatin1StringView("CutOrigin"), int(value));
}

ALIGN_H Preferences::AlignH()
{
    DevGet(QLatin1StringView("AlignH"), m_AlignH);
    return ALIGN_H(m_AlignH);
}

void Preferences::AlignH(ALIGN_H value)
{
    m_AlignH = value;
    DevSet(QLatin1StringView("AlignH"), int(value));
}

ALIGN_V Preferences::AlignV()
{
    DevGet(QLatin1StringView("AlignV"), m_AlignV);
    return ALIGN_V(m_AlignV);
}

void Preferences::AlignV(ALIGN_V value)
{
    m_AlignV = value;
    DevSet(QLatin1StringView("AlignV"), int(value));
}

float Preferences::SupportHeight()
{
    DevGet(QLatin1StringView("SupportHeight"), m_SupportHeight);
    return m_SupportHeight;
}

void Preferences::SupportHeight(float value)
{
    m_SupportHeight = value;
    DevSet(QLatin1StringView("SupportHeight"), value);
}

// Unit systems --------------------------------------------------------------------

UNITS Preferences::dev_units()
{
    const bool hasDevice = prefsCurrentDeviceSettings() != nullptr;
    int stored = 0;
    UNITS result;
    if (DevGet(QLatin1StringView("Units"), stored)) {
        result = UNITS(stored);
    } else {
        result = UNITS(units);
        if (hasDevice)
            DevSet(QLatin1StringView("Units"), int(result));
    }
    // Machines are driven with speeds per minute.
    if (result == UNITS_MM_SEC) {
        result = UNITS_MM_MIN;
        if (hasDevice)
            DevSet(QLatin1StringView("Units"), int(result));
    }
    m_devUnits = result;
    return result;
}

void Preferences::dev_units(UNITS value)
{
    m_devUnits = value;
    DevSet(QLatin1StringView("Units"), int(value));
}

UNITS Preferences::cont_units()
{
    int stored = 0;
    if (DevGet(QLatin1StringView("ControlUnits"), stored)) {
        m_contUnits = UNITS(stored);
        return m_contUnits;
    }
    // Distances as the design shows them, speeds on the device's time base.
    const bool inch = units >= UNITS_IN_SEC;
    const UNITS device = dev_units();
    const bool perMinute
        = device == UNITS_MM_MIN || device == UNITS_IN_MIN || device == UNITS_IN_MM_MIN;
    UNITS result = inch ? (perMinute ? UNITS_IN_MIN : UNITS_IN_SEC)
                        : (perMinute ? UNITS_MM_MIN : UNITS_MM_SEC);
    if (prefsCurrentDeviceSettings()) {
        if (result == UNITS_MM_SEC)
            result = UNITS_MM_MIN;
        DevSet(QLatin1StringView("ControlUnits"), int(result));
    }
    m_contUnits = result;
    return result;
}

void Preferences::cont_units(UNITS value)
{
    m_contUnits = value;
    if (!prefsCurrentDeviceSettings())
        return;
    DevSet(QLatin1StringView("ControlUnits"), int(value));
    if (value > UNITS_MM_MIN)
        DevSet(QLatin1StringView("LastControlUnits_Imperial"), int(value));
    else
        DevSet(QLatin1StringView("LastControlUnits_Metric"), int(value));
}

// Themes ----------------------------------------------------------------------------

namespace {

// Automatic follows the platform's colour scheme.
bool prefsThemeModeIsDark(int32_t mode)
{
    if (mode == Preferences::ThemeMode_Auto)
        return CZ_PlatformIsDark();
    return mode == Preferences::ThemeMode_Dark;
}

QString prefsStyleThemePath(PreferencesHooks::StyleThemePath which)
{
    const PreferencesHooks &hooks = PreferencesHooks::Instance();
    return hooks.styleThemePath ? hooks.styleThemePath(which) : QString();
}

} // namespace

void Preferences::SetTheme(ThemeMode mode)
{
    AppThemeMode = mode;
    ApplyAppTheme();
    ApplyWorkspaceTheme();
}

void Preferences::SetWorkspaceTheme(ThemeMode mode)
{
    WorkspaceThemeMode = mode;
    ApplyWorkspaceTheme();
}

void Preferences::SetUseThemeLayerPalette(bool use)
{
    UseThemeLayerPalette = use;
    ApplyWorkspaceTheme();
}

QString Preferences::ThemePathForMode(ThemeMode mode) const
{
    return prefsStyleThemePath(prefsThemeModeIsDark(mode) ? PreferencesHooks::StyleDark
                                                          : PreferencesHooks::StyleLight);
}

void Preferences::ApplyAppTheme()
{
    const QString wanted = ThemePathForMode(ThemeMode(AppThemeMode));
    Core_Theme *theme = Globs::Theme();
    if (wanted.isEmpty() || !theme)
        return;
    if (!theme->isLoaded() || theme->filePath() != wanted) {
        // A failed load would leave the theme in use unloaded, and every
        // style sheet resolved against it empty: try the file aside first.
        Core_Theme probe(Core_Theme::Light);
        if (probe.loadTheme(wanted) && theme->loadTheme(wanted)) {
            theme->applyTheme();
            if (const auto applied = PreferencesHooks::Instance().appThemeApplied)
                applied();
        }
    }
    if (theme->isLoaded() && theme->filePath() == wanted) {
        // Read at the next start before any window; a failure is not worth a box.
        QString error;
        if (!SafeFileWriter::Write(CZ_GetThemePrefFilePath(), wanted.toUtf8(), &error))
            qWarning().noquote() << "Theme choice not saved:" << error;
    }
}

void Preferences::ApplyWorkspaceTheme()
{
    Core_Theme *app = Globs::Theme();
    Core_Theme *workspace = Globs::WorkspaceTheme();
    if (!app || !workspace)
        return;
    QString path;
    if (WorkspaceThemeMode == ThemeMode_Dark)
        path = prefsStyleThemePath(PreferencesHooks::StyleDark);
    else if (WorkspaceThemeMode == ThemeMode_Light)
        path = prefsStyleThemePath(PreferencesHooks::StyleLight);
    else
        path = app->filePath();
    if (!UseThemeLayerPalette) {
        const bool dark = WorkspaceThemeMode == ThemeMode_Dark
            || (WorkspaceThemeMode != ThemeMode_Light && app->schemeType() == Core_Theme::Dark);
        path = prefsStyleThemePath(dark ? PreferencesHooks::ClassicDark
                                        : PreferencesHooks::ClassicLight);
    }
    if (workspace->isLoaded() && workspace->filePath() == path)
        return;
    if (path.isEmpty() || !workspace->loadTheme(path))
        workspace->loadTheme(app->schemeType());
}

// Geometry --------------------------------------------------------------------------

void Preferences::ApplySnapping(Point2 &p)
{
    const float snap = GridSnap();
    if (snap == 0.0f)
        return;
    if (!GridSnapEnabled())
        return;
    // std::round takes halves away from zero.
    p.x = std::round(p.x / snap) * GridSnap();
    p.y = std::round(p.y / snap) * GridSnap();
}

Point2 Preferences::AlignedPointFromBounds(const Rect2 &r)
{
    const Point2 centre(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
    float dx = 0.0f;
    float dy = 0.0f;
    const ALIGN_H h = AlignH();
    const ALIGN_V v = AlignV();
    if (h == ALIGN_RIGHT)
        dx = r.w / 2.0f;
    else if (h == ALIGN_LEFT)
        dx = -r.w / 2.0f;
    // Top is the larger y: the design workspace grows upward.
    if (v == ALIGN_TOP)
        dy = r.h / 2.0f;
    else if (v == ALIGN_BOTTOM)
        dy = -r.h / 2.0f;
    if (MirrorX)
        dx = -dx;
    if (MirrorY)
        dy = -dy;
    return Point2(centre.x + dx, centre.y + dy);
}

Point2 Preferences::ApplyMirroring(const Point2 &p) const
{
    return Point2(MirrorX ? -p.x : p.x, MirrorY ? -p.y : p.y);
}

void Preferences::ApplyMirroring(ALIGN_H &h, ALIGN_V &v) const
{
    if (MirrorX) {
        if (h == ALIGN_LEFT)
            h = ALIGN_RIGHT;
        else if (h == ALIGN_RIGHT)
            h = ALIGN_LEFT;
    }
    if (MirrorY) {
        if (v == ALIGN_TOP)
            v = ALIGN_BOTTOM;
        else if (v == ALIGN_BOTTOM)
            v = ALIGN_TOP;
    }
}

// Recent files ----------------------------------------------------------------------

void Preferences::AddRecentProjectFile(const QString &path)
{
    prefsAddRecent(RecentFiles, path);
    CZ_AddRecentFile(path);
}

void Preferences::AddRecentTemplateFile(const QString &path)
{
    prefsAddRecent(RecentTemplates, path);
}

bool Preferences::GetRecentFileName(int index, QString &name) const
{
    QString path;
    if (!prefsRecentAt(RecentFiles, index, path))
        return false;
    name = QFileInfo(path).fileName();
    return true;
}

bool Preferences::GetRecentTemplateName(int index, QString &name) const
{
    QString path;
    if (!prefsRecentAt(RecentTemplates, index, path))
        return false;
    name = QFileInfo(path).fileName();
    return true;
}

bool Preferences::GetRecentFilePath(int index, QString &path) const
{
    return prefsRecentAt(RecentFiles, index, path);
}

bool Preferences::GetRecentTemplatePath(int index, QString &path) const
{
    return prefsRecentAt(RecentTemplates, index, path);
}

bool Preferences::RemoveRecentFile(int index) { return prefsRemoveRecent(RecentFiles, index); }

bool Preferences::RemoveRecentTemplate(int index)
{
    return prefsRemoveRecent(RecentTemplates, index);
}

// Fonts -------------------------------------------------------------------------------

void Preferences::SaveFontsFavorite(const QList<CZFont> &fonts)
{
    prefsStoreSortedFonts(FontFavorites, fonts);
}

void Preferences::SaveFontsRecent(const QList<CZFont> &fonts)
{
    prefsStoreSortedFonts(FontRecents, fonts);
}

void Preferences::SaveHiddenFonts(const QList<CZFont> &fonts)
{
    prefsStoreSortedFonts(FontsHidden, fonts);
}

bool Preferences::IsFontHidden(const CZFont &font) const
{
    // The list is sorted by name ignoring case: find the first entry of that
    // name, then look through every entry that shares it for an exact match.
    const auto byName = [](const CZFont &entry, const QString &name) {
        return QString::compare(entry.name, name, Qt::CaseInsensitive) < 0;
    };
    auto it = std::lower_bound(FontsHidden.cbegin(), FontsHidden.cend(), font.name, byName);
    for (; it != FontsHidden.cend(); ++it) {
        if (QString::compare(it->name, font.name, Qt::CaseInsensitive) != 0)
            break;
        if (it->name == font.name && (it->flags & 2) == (font.flags & 2))
            return true;
    }
    return false;
}

// Libraries ---------------------------------------------------------------------------

QString Preferences::LibraryPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo file(path);
    if (file.exists())
        return file.canonicalFilePath();
    const QString folder = file.absolutePath();
    if (QFileInfo::exists(folder))
        return QDir(folder).canonicalPath() + QLatin1Char('/') + file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

bool Preferences::AddLibrary(QStringList &list, const QString &path)
{
    const QString normalised = LibraryPath(path);
    if (normalised.isEmpty() || list.contains(normalised))
        return false;
    list.append(normalised);
    return true;
}
