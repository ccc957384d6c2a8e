#include "core/Globs.h"

#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/SettingsFolder.h"
#include "document/OperationsManager.h"
#include "machine/device/UserDeviceDef.h"
#include "rest/RestApiManagerBase.h"
#include "ui/kit/Core_Style.h"

#include <QDir>
#include <QFileInfo>

// Both records live here so that GUI is built before ENG and destroyed after
// it, whatever order the linker gives the other files.
CoreGUI GUI;
Engine ENG;

// Here rather than in core/, which does not see the manager's type.
Engine::Engine()
    : operations(std::make_unique<OperationsManager>())
    , style(std::make_unique<Core_Style>())
{
}

Engine::~Engine() = default;

namespace Globs {

Preferences *Prefs() { return ENG.prefs; }

Project *Proj() { return ENG.project; }

UserDeviceDef *UserDevice() { return ENG.userDevice; }

MainWindow *MainWnd() { return GUI.mainWindow; }

QWidget *MainWidget() { return GUI.mainWidget; }

Core_MachineControl *MachineControl() { return GUI.machineControl; }

OperationsManager *Operations() { return ENG.operations.get(); }

ToolModel *Tool() { return &ENG.toolModel; }

Core_Theme *Theme() { return &ENG.theme; }

Core_Theme *WorkspaceTheme() { return &ENG.workspaceTheme; }

Core_Style *Style() { return ENG.style.get(); }

float StyleFontHeight() { return ENG.style->fontHeight(); }

AppApiManager *AppApi() { return dynamic_cast<AppApiManager *>(ENG.restAppApi); }

PendantApiManager *PendantApi() { return ENG.pendantApi; }

PerDeviceAppApiManager *PerDeviceAppApi() { return ENG.perDeviceAppApi; }

UnitConv *DevUnits() { return &ENG.deviceUnits; }

UnitConv *ContUnits() { return &ENG.controlUnits; }

UnitConv *DesignUnits() { return &ENG.designUnits; }

Point2 CurrentSize() { return ENG.workspace.CurrentSize(); }

Point2 MachineSize() { return ENG.workspace.MachineSize(); }

// False while no device is selected.
bool MirrorX() { return ENG.userDevice && ENG.userDevice->MirrorX; }

bool MirrorY() { return ENG.userDevice && ENG.userDevice->MirrorY; }

QString GetSettingsFolder()
{
    if (ENG.settingsFolder.isEmpty())
        ENG.settingsFolder = _GetSettingsFolder(false);
    return ENG.settingsFolder;
}

QStringList FilterExtensions(const QString &filter)
{
    const qsizetype open = filter.indexOf(QLatin1Char('('));
    QString text = open < 0 ? filter : filter.mid(open + 1);
    text.replace(QLatin1Char(' '), QLatin1Char(';'));
    text.chop(1);
    text.remove(QStringLiteral("*."));
    return text.split(QLatin1Char(';'));
}

namespace {

bool globsSuffixListed(const QString &suffix, const QStringList &filters)
{
    for (const QString &filter : filters) {
        for (const QString &extension : FilterExtensions(filter)) {
            // An empty entry (a doubled blank in a filter) names no suffix.
            if (!extension.isEmpty() && extension.compare(suffix, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

QString globsWithExtension(const QFileInfo &info, const QString &extension)
{
    return QFileInfo(info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                     + QLatin1Char('.') + extension)
        .absoluteFilePath();
}

} // namespace

QString RepairSaveSuffix(const QString &path, const QStringList &filters, int filterIndex,
                         const QString &defaultSuffix)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();

    if (!defaultSuffix.isEmpty()) {
        if (suffix.isEmpty())
            return globsWithExtension(info, defaultSuffix);
        if (suffix.compare(defaultSuffix, Qt::CaseInsensitive) == 0
            || globsSuffixListed(suffix, filters))
            return path;
        return QFileInfo(path + QLatin1Char('.') + defaultSuffix).absoluteFilePath();
    }

    if (filterIndex < 0 || filterIndex >= filters.size())
        return path;
    const QStringList selected = FilterExtensions(filters.at(filterIndex));
    const QString wanted = selected.isEmpty() ? QString() : selected.first();
    if (!suffix.isEmpty() && globsSuffixListed(suffix, filters))
        return path;
    if (wanted.isEmpty())
        return path;
    if (!suffix.isEmpty())
        return globsWithExtension(info, wanted);
    return QFileInfo(path + QLatin1Char('.') + wanted).absoluteFilePath();
}

} // namespace Globs
