#include "Globs.h"

#include "CoreGUI.h"
#include "Engine.h"
#include "app/PlatformHelpers.h"
#include "app/Preferences.h"
#include "machine/protocol/UserDeviceDef.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Both records live here so that GUI is built before ENG and destroyed after
// it, whatever order the linker gives the other files.
CoreGUI GUI;
Engine ENG;

namespace Globs {

Preferences *Prefs()
{
    return ENG.prefs;
}

Project *Proj()
{
    return ENG.project;
}

UserDeviceDef *UserDevice()
{
    return ENG.userDevice;
}

MainWindow *MainWnd()
{
    return GUI.mainWindow;
}

Core_MachineControl *MachineControl()
{
    return GUI.machineControl;
}

OperationsManager *Operations()
{
    return &ENG.operations;
}

ToolModel *Tool()
{
    return &ENG.toolModel;
}

UnitConv *DevUnits()
{
    return &ENG.deviceUnits;
}

UnitConv *ContUnits()
{
    return &ENG.controlUnits;
}

UnitConv *DesignUnits()
{
    return &ENG.designUnits;
}

Point2 CurrentSize()
{
    return ENG.workspace.CurrentSize();
}

Point2 MachineSize()
{
    return ENG.workspace.MachineSize();
}

// No device definition can be selected until the device model exists; with
// none selected the answer is false.
bool MirrorX()
{
    return ENG.userDevice && ENG.userDevice->MirrorX;
}

bool MirrorY()
{
    return ENG.userDevice && ENG.userDevice->MirrorY;
}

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

QStringList GetFilename(QWidget *parent, const QString &caption, const QStringList &filters,
                        int &filterIndex, const QString &folder, CZOpenMode mode,
                        const QString &fileName, const QString &defaultSuffix)
{
    QFileDialog dialog(parent, caption, QString(), QString());
    dialog.setNameFilters(filters);

    if (mode == CZOpenMode_Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(folder);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == CZOpenMode_OpenMany ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
        dialog.setDirectory(folder);
    }

    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));

    if (const Preferences *prefs = ENG.prefs; prefs && prefs->BypassSystemDialogs)
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);

    dialog.setModal(true);
    if (parent)
        parent->setEnabled(false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QStringList result;
    if (accepted) {
        filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
        result = dialog.selectedFiles();
    }
    if (parent)
        parent->setEnabled(true);

    if (mode == CZOpenMode_Save && !result.isEmpty())
        result[0] = RepairSaveSuffix(result.first(), filters, filterIndex, defaultSuffix);
    return result;
}

QStringList GetFilename(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &folder, CZOpenMode mode, const QString &fileName,
                        const QString &defaultSuffix)
{
    int filterIndex = 0;
    return GetFilename(parent, caption, QStringList{filter}, filterIndex, folder, mode, fileName,
                       defaultSuffix);
}

} // namespace Globs
