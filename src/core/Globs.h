#pragma once

#include "Point2.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class OperationsManager;
class ToolModel;
class UnitConv;
class WorkspaceProperties;
class MainWindow;
class Core_MachineControl;
class Core_Style;
class Core_Theme;
class Preferences;
class Project;
class UserDeviceDef;
class AppApiManager;
class PendantApiManager;
class PerDeviceAppApiManager;
class UndoSystem;

// How Globs::GetFilename opens its dialog. Other values act as OpenOne.
enum CZOpenMode : int {
    CZOpenMode_OpenOne = 0,
    CZOpenMode_OpenMany = 1,
    CZOpenMode_Save = 2,
};

// Accessors of the global records, so no other code names ENG or GUI, and
// the two services almost every dialog needs.
// The records are built and these are defined in the composition root
// (app/Globs.cpp); here the records' types are only declared.
namespace Globs {

Preferences *Prefs();
Project *Proj();
UserDeviceDef *UserDevice();
MainWindow *MainWnd();
// The main window as a widget (null before it exists), for code below the UI.
QWidget *MainWidget();
Core_MachineControl *MachineControl();
OperationsManager *Operations();
// The one edit history of the run (defined with the undo system).
UndoSystem *Undo();
ToolModel *Tool();
// The application theme, which colours the user interface, and the
// workspace theme, which colours the design view, tools and previews. Both
// live for the whole run.
Core_Theme *Theme();
Core_Theme *WorkspaceTheme();
// The one style of the run: fonts, icon sizes and style sheets.
Core_Style *Style();
// The style's display font height in pixels (Style()->fontHeight()), for
// drawings below the user interface, which cannot see the style's type. Tests
// set it on the style, so drawings measure alike on every machine.
float StyleFontHeight();
// The REST APIs' authorisation managers of the run; null until they exist.
AppApiManager *AppApi();
PendantApiManager *PendantApi();
PerDeviceAppApiManager *PerDeviceAppApi();
UnitConv *DevUnits();
UnitConv *ContUnits();
UnitConv *DesignUnits();

// The size of the view the workspace shows, and the machine's work area.
Point2 CurrentSize();
Point2 MachineSize();

// The current device's mirror flags; false while no device is selected.
bool MirrorX();
bool MirrorY();

// The settings folder of this run, resolved at the first call and kept.
QString GetSettingsFolder();

// Runs a modal file dialog and returns the chosen paths (empty on cancel).
// filterIndex comes back as the filter the user ended with (-1 when it is
// not one of filters). In save mode the first path's suffix is repaired.
QStringList GetFilename(QWidget *parent, const QString &caption, const QStringList &filters,
                        int &filterIndex, const QString &folder, CZOpenMode mode,
                        const QString &fileName = QString(),
                        const QString &defaultSuffix = QString());
QStringList GetFilename(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &folder, CZOpenMode mode, const QString &fileName = QString(),
                        const QString &defaultSuffix = QString());

// Test seam: answers GetFilename instead of a dialog (the caption and mode
// of the request in, the chosen paths out; empty cancels). Null shows
// dialogs again. Returns the chooser it replaces.
using FilenameChooser = std::function<QStringList(const QString &caption, CZOpenMode mode)>;
FilenameChooser SetFilenameChooser(FilenameChooser chooser);

// The extensions a name filter lists: "CSV files (*.csv *.txt)" -> csv, txt.
QStringList FilterExtensions(const QString &filter);
// The save-mode suffix repair of GetFilename, without a dialog; returns the
// path to use (made absolute when rewritten).
QString RepairSaveSuffix(const QString &path, const QStringList &filters, int filterIndex,
                         const QString &defaultSuffix);

} // namespace Globs
