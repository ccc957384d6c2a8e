#include "Project.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/MinList.h"
#include "document/OperationsManager.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"

#include <QSet>

namespace {

void settingsFromSetup(Project::PageSettings &s, const CNCProjectSetup &setup)
{
    s.stockWidth = setup.stockWidth;
    s.stockHeight = setup.stockHeight;
    s.thickness = setup.maxDepth;
    s.origin = setup.projectOrigin;
    s.zZero = setup.zZero;
    s.units = setup.projUnits;
    s.safeZ = setup.safeZ;
    s.retractZ = setup.retractZ;
    s.pocketLift = setup.pocketLift;
    s.useRetract = setup.useRetractZ;
}

} // namespace

int Project::ResolveSetupPage(int i) const
{
    if (i >= pages.size())
        i = int(pages.size()) - 1;
    for (; i >= 0; --i) {
        if (pages.at(i).hasOverrides)
            return i;
    }
    return -1;
}

Project::PageSettings Project::GetPageSettings(int i) const
{
    PageSettings settings = baseSettings;
    const int source = ResolveSetupPage(i);
    if (source >= 0) {
        const PageSettings &o = pages.at(source).overrides;
        settings.stockWidth = o.stockWidth;
        settings.stockHeight = o.stockHeight;
        settings.thickness = o.thickness;
        settings.origin = o.origin;
        settings.zZero = o.zZero;
    }
    return settings;
}

bool Project::PageHasOverrides(int i) const
{
    return i >= 0 && i < pages.size() && pages.at(i).hasOverrides;
}

void Project::SetPageOverrides(int i, const PageSettings &s)
{
    if (i < 0 || i >= pages.size())
        return;
    pages[i].hasOverrides = true;
    pages[i].overrides = s;
    pages[i].thumbnailDirty = true;
    ApplyActivePageSettings();
}

void Project::ClearPageOverrides(int i)
{
    if (!PageHasOverrides(i))
        return;
    czPage &page = pages[i];
    page.hasOverrides = false;
    page.overrides = PageSettings();
    page.overrides.safeZ = 0.0f;
    page.overrides.retractZ = 0.0f;
    page.overrides.pocketLift = 0.0f;
    page.thumbnailDirty = true;
    ApplyActivePageSettings();
}

void Project::SetCNCProjectSetup(const CNCProjectSetup &s)
{
    cncSetup = s;
    const QString device = baseSettings.device;
    settingsFromSetup(baseSettings, s);
    baseSettings.device = device;
    if (const UserDeviceDef *current = Globs::UserDevice())
        baseSettings.device = current->DisplayName;
    ApplyActivePageSettings();
}

QString Project::DeviceGuidOf(const UserDeviceDef *device)
{
    return device ? device->GUID : QString();
}

bool Project::StoreDeviceProjectDefaults(const QString &deviceGuid, const CNCProjectSetup &setup)
{
    const Preferences *prefs = Globs::Prefs();
    if (!prefs || deviceGuid.isEmpty())
        return false;
    for (UserDeviceDef *device : prefs->DeviceList) {
        if (device && device->GUID == deviceGuid) {
            setup.WriteTo(device);
            return true;
        }
    }
    return false;
}

void Project::LoadCNCProjectSetupFromCurDevice()
{
    const UserDeviceDef *device = Globs::UserDevice();
    if (!device)
        return;
    cncSetup.ReadFrom(device);
    settingsFromSetup(baseSettings, cncSetup);
    baseSettings.device = device->DisplayName;
}

void Project::ApplyActivePageSettings()
{
    const PageSettings s = GetPageSettings(currentPage);
    cncSetup.stockWidth = s.stockWidth;
    cncSetup.stockHeight = s.stockHeight;
    cncSetup.projectOrigin = s.origin;
    cncSetup.zZero = s.zZero;
    cncSetup.projUnits = s.units;
    cncSetup.safeZ = s.safeZ;
    cncSetup.retractZ = s.retractZ;
    cncSetup.pocketLift = s.pocketLift;
    cncSetup.maxDepth = s.thickness;
    cncSetup.useRetractZ = s.useRetract;
    cncSetup.UpdateComputedValues();
    for (CutSetting *op : ENG.operations->GetOperations()) {
        if (op)
            op->UpdateStartAndFinalDepthsForStock(s.thickness);
    }
    const Point2 size(s.stockWidth, s.stockHeight);
    const Point2 current = ENG.workspace.WorkpieceSize();
    if (current.x != size.x || current.y != size.y)
        ENG.workspace.SetWorkpieceSize(size);
}

void Project::ApplyActivePageDevice()
{
    UserDeviceDef *current = Globs::UserDevice();
    const QString wanted = GetPageSettings(currentPage).device;
    if (!current || wanted.isEmpty() || wanted == current->DisplayName)
        return;
    Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    for (UserDeviceDef *device : std::as_const(prefs->DeviceList)) {
        if (device && device->DisplayName == wanted && device != current) {
            if (s_saveDeviceDockState)
                s_saveDeviceDockState();
            SendLaserEvent(LE_PREFERENCES_CHANGED);
            SendLaserEvent(LE_ACTIVE_DEVICE_CHANGED, static_cast<void *>(device));
            return;
        }
    }
}

void Project::NormalizePageDeviceSettings()
{
    for (czPage &page : pages) {
        if (!page.hasOverrides)
            continue;
        page.overrides.device = baseSettings.device;
        page.overrides.units = baseSettings.units;
        page.overrides.safeZ = baseSettings.safeZ;
        page.overrides.retractZ = baseSettings.retractZ;
        page.overrides.pocketLift = baseSettings.pocketLift;
        page.overrides.useRetract = baseSettings.useRetract;
    }
}

void Project::GetProjectOrigin(Point2 &out) const { cncSetup.GetCoordForProjectOrigin(out); }

void Project::CorrectMirroringForNewOrigin()
{
    if (!mirrorFromFile)
        return;
    const Preferences *prefs = Globs::Prefs();
    const bool mirrorX = prefs && prefs->MirrorX;
    const bool mirrorY = prefs && prefs->MirrorY;
    const bool dx = fileMirrorX != mirrorX;
    const bool dy = fileMirrorY != mirrorY;
    if (!dx && !dy)
        return;
    const float sx = dx ? -1.0f : 1.0f;
    const float sy = dy ? -1.0f : 1.0f;

    // Every page, since the flags are corrected once for the whole project.
    QList<ArrayShape *> arrays;
    QSet<ArrayShape *> seenArrays;
    for (const czPage &page : std::as_const(pages)) {
        if (!page.shapes)
            continue;
        Rect2 bounds;
        bool any = false;
        for (MinNode *n = page.shapes->head; n; n = n->next) {
            const Rect2 *b = static_cast<Shape *>(n)->GetBounds();
            if (!b)
                continue;
            if (any) {
                bounds.Include(*b);
            } else {
                bounds = *b;
                any = true;
            }
        }
        const Point2 c = any ? bounds.GetCenter() : Point2(0.0f, 0.0f);
        for (MinNode *n = page.shapes->head; n; n = n->next) {
            auto *shape = static_cast<Shape *>(n);
            if (shape->GetType() == ShapeType::Text && shape->HasFlag(ShapeFlag::usesOther))
                continue;
            if (shape->array) {
                auto *array = static_cast<ArrayShape *>(shape->array);
                if (!seenArrays.contains(array)) {
                    seenArrays.insert(array);
                    arrays.append(array);
                }
            }
            Matrix2 m = shape->XForm;
            m.Translate(Point2(-c.x, -c.y));
            m.Scale(sx, sy);
            m.Translate(c);
            shape->SetXForm(m);
        }
    }
    for (ArrayShape *array : std::as_const(arrays)) {
        if (dx) {
            array->layout.colReverseDir = !array->layout.colReverseDir;
            array->layout.rowShift = -array->layout.rowShift;
        }
        if (dy) {
            array->layout.rowReverseDir = !array->layout.rowReverseDir;
            array->layout.colShift = -array->layout.colShift;
        }
        array->MarkTransformChanged();
    }
    if (dx)
        fileMirrorX = !fileMirrorX;
    if (dy)
        fileMirrorY = !fileMirrorY;
    modified = true;
}
