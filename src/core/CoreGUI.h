#pragma once

#include "HotkeyManager.h"

#include <QMap>
#include <QString>

class QObject;
class QWidget;
class QDockWidget;
class MainWindow;
class EditWindow;
class Core_MachineControl;
class Core_InputMethodGraphics;

// The user-interface half of the global records: the main window and what
// it publishes, plus objects the whole user interface shares. The pointers are
// set and cleared by the main window and start-up on the GUI thread; GUI owns
// none of the windows it points to.
class CoreGUI {
public:
    CoreGUI();
    ~CoreGUI();

    CoreGUI(const CoreGUI &) = delete;
    CoreGUI &operator=(const CoreGUI &) = delete;

    MainWindow *mainWindow = nullptr;
    // The same window as a plain widget, for code that must not know MainWindow.
    QWidget *mainWidget = nullptr;
    QWidget *centralWidget = nullptr;
    // Receiver of SendLaserEvent/PostLaserEvent (the main window).
    QObject *notifyTarget = nullptr;
    EditWindow *editWindow = nullptr;
    Core_MachineControl *machineControl = nullptr;

    // Filled by the profile step of start-up.
    QString profileKey;
    QString profileName;
    QString profileIcon;
    bool isDefaultProfile = false; // the settings folder is the default one

    HotkeyManager hotkeys;

    // The device docks, keyed by their settings key such as "DockState_Move":
    // the dock and whether it shows by default.
    QMap<QString, QDockWidget *> deviceDocks;
    QMap<QString, bool> deviceDockDefaultVisible;

    Core_InputMethodGraphics *inputMethodGraphics = nullptr;
    bool operationEditorOpen = false; // REST refuses cut updates meanwhile
};

extern CoreGUI GUI;
