#pragma once

#include "document/Selection.h"
#include "ui/kit/Toasts.h"

#include <QByteArray>
#include "core/Point2.h"
#include "core/Rect2.h"

#include <QElapsedTimer>
#include <QFlags>
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ArtBrowser;
class CNCControlDock;
class ConsoleWidget;
class EditWindow;
class JobControlWidget;
class LaserEvent;
class Layer;
class LayersPanel;
class MacroDock;
class OperationsLibrary;
class OperationsView;
class PagesPanel;
class QDialog;
class QDockWidget;
class QLabel;
class Preferences;
class Project;
class QAction;
class QLabel;
class QMenu;
class QMimeData;
class Shape;
class QRadioButton;
class QRect;
class QTimer;
class QUdpSocket;
class Shape;
class ShapePropertiesWidget;
class Ui_MainWindow;
class UserDeviceDef;
class VariableTextWidget;

// The application's main window: its form (menus, tool bars, the design view
// with its page tabs, the control-mode panel and the two docks) built once
// and kept for its whole life. It publishes itself in GUI as the main window
// and as the receiver of the notification events, and withdraws on
// destruction.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum OpenProjectOption {
        OpenProject_None = 0,
        OpenProject_AddToRecentFiles = 1,
        OpenProject_ShowNotes = 2,
    };
    Q_DECLARE_FLAGS(OpenProjectOptions, OpenProjectOption)

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a project, or imports another file type into a new document
    // (OpenProject below); true when the file was read.
    bool OpenProject(const QString &path, OpenProjectOptions options);
    QString lastOpenRequest() const { return m_lastOpenRequest; }

    // The file a desktop file-open event named; opened once the window has
    // first been shown.
    static QString deferredOpenFilename;

    // The file the command line names for opening: the last argument that is
    // no option of ours (arguments[0] is the program).
    static QString FileToOpenFromArguments(const QStringList &arguments);

    bool event(QEvent *event) override;

    // The local command datagrams' port: 19845, or OSTRANE_COMMAND_PORT.
    static constexpr quint16 DefaultCommandPort = 19845;
    static quint16 CommandPort();

    // Whether a device dock of the registry ("DockState_Move" and so on)
    // shows when a device has no stored state for it.
    static bool DockVisibleByDefault(const QString &key);

    // --- Preferences and the window's life ---------------------------------
    // Reads the preferences file unless alreadyLoaded, then applies the
    // preferences; a failed read sets prefsLoadFailed and applies nothing.
    void LoadPreferences(bool alreadyLoaded);
    // Completes the window once the preferences are applied.
    void PostPrefsSetup();
    // Stores the window's values into the preferences and writes the file;
    // false when it could not be written.
    bool SavePreferences();
    // Loads the SHX fonts of the folder "SHXPath" names; a missing folder
    // sets shxFolderMissing for the first show to report.
    void LoadSHXFonts();
    // The window rectangle stored at closing, in physical pixels, relative to
    // the screen's available area: the client area (the normal geometry when
    // maximized) less the frame allowance.
    static QRect StoredWindowRect(const QRect &frame, const QRect &client, const QRect &normal,
                                  bool maximized, const QRect &available, double ratio);
    // Enters control mode (the machine-code list instead of the design view,
    // the editing bars and docks hidden) or returns to the edit layout.
    void SetUIToControlOrEdit(bool control);
    // Selects a device, or none (device null): commands that need one hide.
    void SetCurrentDevice(UserDeviceDef *device, const QString &port, bool quiet);
    // Stops and deletes the current protocol and connection.
    void ReleaseCurrentDevice();

    // The dock layout at the end of construction, before a saved one is
    // restored; the layout reset goes back to it.
    QByteArray DefaultWindowState() const { return defaultWindowState; }
    QUdpSocket *CommandSocket() const { return commandSocket; }
    bool PrefsLoadFailed() const { return prefsLoadFailed; }

    // --- Action and control state -------------------------------------------
    // The editing, arranging, boolean and clipboard commands from a summary
    // of the main selection.
    void UpdateActionsStatus();
    // Checks the current editing tool's action.
    void UpdateToolsStatus();
    // The tool commands as a whole: on in edit mode, off in control mode.
    void EnableTools(bool enable);
    // The job commands that need a page with shapes and operations.
    void UpdateProjectBasedControls();
    // The entries that follow the selection's frame.
    void UpdateSelectionBasedControls();
    // True in edit mode while the current tool allows edit commands.
    bool EditCommandsAllowed() const;

    // --- The cut palette --------------------------------------------------------
    // Fills the colour table (theme or "/palette.json"), builds the 32
    // layers and the palette buttons; once, by the constructor.
    void InitCutList();
    void SetupCuts();
    void LoadThemeCutColors();
    void LoadDefaultCutColors();
    // Pushes the colour table into the layers and the button icons.
    void UpdateCutColors();
    void SetupCutColors();
    // A palette button pressed: the unlocked selected shapes move to the
    // slot's layer in one undo step (a tool layer may refuse them).
    void CutTriggered(int slot);
    void SetActiveCutButton(int slot);

    // Whether keys go to the focused widget as typing rather than to the
    // machine: an editable text field, a spin box, a combo box or a key
    // editor, or any widget of another window without a visible jog panel.
    static bool KeysBelongToTextEntry(QWidget *focus, QWidget *mainWindow);

    // Keypad keys jog the machine wherever the focus is, unless it types.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // A language change sets the form's texts again.
    void changeEvent(QEvent *event) override;

public:
    // Applies an icon size index of the preferences (through the application
    // style) to the tool bars and the docks; with activeToolOnly only the
    // active editing tool's own tool bar follows.
    void SetToolbarSizes(int index, bool activeToolOnly);

    // Applies a font height of the preferences: at the standard density a
    // height in pixels (7 or less means the base size), at high density an
    // offset from the base size within the preferences' limits. The base is
    // the interface font's pixel size as first measured.
    void SetDisplayFontHeight(float height);

    // Shows the design units on the unit switch (millimetres for the
    // millimetre codes, inches for the others) without emitting its signals.
    void UpdateUIUnits();

    // Makes the shapes the main selection and notifies the views.
    void ReplaceSelection(const QList<Shape *> &shapes);
    Selection &MainSelection() { return m_mainSelection; }

    // The highlighted status line: a hint toast while toasts are active,
    // otherwise the status-bar label in the style of the kind (info or
    // success by the flag). The text is shown as plain text.
    void ShowHighlitMessage(const QString &text, bool info);
    void ShowHighlitMessage(const QString &text, Toasts::Kind kind);
    void ClearHighlitMessage();

    // --- The design canvas: edit modes, undo and view actions ---------------
public:
    // Connects the canvas's actions and sets the first mode; construction calls it.
    void SetupCanvas();
    EditWindow *Canvas() const;
    // Chooses the canvas's editing mode (EditToolType) and restarts the mode timer.
    void SetEditMode(int code);
    int EditMode() const { return m_canvasEditMode; }
    // Set while long work runs (nesting, booleans, job output): the canvas
    // tick neither animates nor flashes.
    bool IsBusy() const { return m_canvasBusy; }
    void SetBusy(bool busy) { m_canvasBusy = busy; }
    // Deletes the main selection as one undo step, unless a tool is dragging
    // or refuses edits.
    void DeleteSelection(bool cut);
    void SetModeExpirationTimer();
    void ResetModeTimer();
    // The periodic check: mode 12 falls back to select once its time is up.
    void CheckModeExpiry();
    void UpdateUndoRedoStatus();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionDebug_Drawing_triggered(bool on);
    void on_pbShowLaserPos_clicked(bool on);
    void DisableBackspaceKey(bool disabled);

    // Hides every showing side dock, or brings back the ones the last hide
    // took, in their old sizes.
    void SetSidePanelVisibility(bool visible);
    void on_actionToggle_Side_Panels_triggered();
    bool SidePanelsHidden() const { return m_panelsHidden; }
    // The status-bar line naming the special output modes in force.
    void SetupSpecialModes();
    QString SpecialModesText() const;
    // 0: print and cut went off, so cylinder correction, split marking and
    // the print-and-cut alignment go off too; 1: print and cut came on.
    void HandleSpecialModeExclusivity(int mode);

private:
    int m_canvasEditMode = 0;
    bool m_panelsHidden = false;
    QList<QPointer<QDockWidget>> m_hiddenDocks;
    struct DockSize {
        QPointer<QDockWidget> dock;
        int width;
        int height;
    };
    QList<DockSize> m_dockSizes;
    QLabel *m_specialModesLabel = nullptr; // owned by the status bar
    bool m_canvasBusy = false;
    qint64 m_modeStartMs = 0;
    qint64 m_modeExpiryMs = 0; // 0: the mode never expires
public slots:
    void on_actionExit_triggered();

private slots:
    // Queued 10 ms after construction, so it runs once the event loop (and so
    // the shown window) is up.
    void main_first_shown();

private:
    bool handleLaserEvent(LaserEvent *event);
    void createDocks();
    void registerDock(const char *key, QDockWidget *dock);
    void appendWindowToggles();
    void bindCommandSocket();

    QElapsedTimer startClock;
    bool prefsLoadFailed = false;
    bool shxFolderMissing = false;
    bool firstShowDone = false; // the saved layout is restored once
    int unitsCache = -1;
    int currentEditTool = 1; // the selection tool
    int savedEditTool = 1;
    QByteArray defaultWindowState;
    QList<Layer *> m_paletteLayers; // the 32 palette layers, owned; ENG lists them
    bool paletteResetting = false; // set while a refused press resets the buttons
    QByteArray editModeState; // the layout to return to from control mode
    std::unique_ptr<Preferences> m_prefs; // published in ENG while the window lives
    QPointer<QDialog> openModelessDialog;
    QTimer *recentFontTimer = nullptr;
    QUdpSocket *commandSocket = nullptr; // child; null when the port was taken
    QIcon cutIcon;
    QIcon fillIcon;
    QIcon offsetFillIcon;

    // The docks; all children of the window.
    CNCControlDock *machineControlDock = nullptr;
    JobControlWidget *jobControlDock = nullptr;
    ConsoleWidget *consoleDock = nullptr;
    MacroDock *macrosDock = nullptr;
    VariableTextWidget *variableTextDock = nullptr;
    ShapePropertiesWidget *shapePropertiesDock = nullptr;
    LayersPanel *layersDock = nullptr;
    OperationsView *operationsDock = nullptr;
    OperationsLibrary *operationsLibraryDock = nullptr;
    PagesPanel *pagesDock = nullptr;
    ArtBrowser *artBrowserDock = nullptr;

    // The form record; the objects it points to belong to the window.
    std::unique_ptr<Ui_MainWindow> m_ui;

    // The display unit switch at the end of the numeric edits' tool bar.
    QRadioButton *unitsMmButton = nullptr;
    QRadioButton *unitsInButton = nullptr;
    bool updatingControls = false; // the window is setting its own controls
    float baseFontPixelSize = 0; // 0 until the first SetDisplayFontHeight

    // What the user selected in the design view; published for the engine
    // folders through Core_MainSelection.
    Selection m_mainSelection { Selection::Main };
    QString m_lastOpenRequest;
    bool m_openRequested = false; // an open ran since construction
    QLabel *m_highlightLabel = nullptr; // owned by the status bar
    bool m_hintShown = false;

    // --- Projects: open, save, recent files, auto-save and imports ---------
public:
    // The window's part of the open project's life: made by the constructor
    // (a new project, the recent menus, the tick) and ended by the destructor.
    void SetupProjects();
    void TeardownProjects();

    // Offers to save a modified project with shapes, then deletes it; false
    // when the user cancelled or the save failed (the project stays).
    bool CloseProject();
    void NewProject(bool showSetup);
    void NewProjectSetup();
    bool OpenProjectDialog();
    void OpenProject(const QString &path, bool remember, bool showNotes);
    void OpenProjectEditDialog(bool pageSetupOnly);

    // True when the file was written. Writes crash-safe: a failed write
    // leaves the old file whole.
    bool SaveProject(bool saveAs, bool asTemplate);
    static void ForceFileExtension(QString &path, QString &suffix, const QString &filter);
    void SetupRecentFiles();
    void UpdateRecentFiles();
    QMenu *RecentProjectsMenu() const { return recentProjectsMenu; }
    QMenu *RecentTemplatesMenu() const { return recentTemplatesMenu; }

    // The protocol's messages: queued from any thread, shown by the tick.
    void ProtocolMessage(int kind, const QString &text);
    void StartAutoSaveTimer();
    void StopAutoSaveTimer();
    bool AutoSaveTimerRunning() const { return autoSaveTimerId != 0; }
    void DoAutoSave();
    void ClearRestoreFile();
    void CleanupAutoSave();
    QString LastAutoSavePath() const { return lastAutoSavePath; }
    static QString RestoreFilePath();
    // Offers to recover an auto-saved project a crash left behind.
    void runStartupChecks();
    // The tick's work, callable by tests without waiting for the timer.
    void HandleTick();
    void HandleAutoSaveCheck();
    // Set while long work runs: the timers then do nothing.
    bool busyProcessing = false;
    qint64 autoSaveStartedAt = 0; // seconds since the epoch

    bool ImportFile(const QString &path, const Point2 &point, bool addUndo, bool noQuestion,
                    ALIGN_H alignH, ALIGN_V alignV);
    Shape *ImportFileShapes(const QString &path, const Point2 &point, bool place, ALIGN_H alignH,
                            ALIGN_V alignV);
    QStringList BuildImportFilterList();
    void ImportFile();
    QString GetImportBitmapPath();
    bool ImportProjectPages(const QString &path, bool addUndo);
    bool ImportPCBFiles(const QList<QString> &paths, const Point2 &point);
    bool ImportPCBUrlList(const QMimeData *mime, const Point2 &point);
    // The design point at the centre of the view.
    Point2 ViewCentre() const;

signals:
    // A line the tick put into the console (the console dock comes with the
    // machine panels), and an alarm with its explanation.
    void consoleLineAppended(const QString &text, int kind);
    void alarmShown(const QString &line, const QString &explanation, bool isAlarm);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_action_New_triggered();
    void on_action_Open_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionSave_As_Template_triggered();
    void on_actionImport_triggered();
    void on_actionProject_Edit_triggered();
    void OpenRecentProject();

private:
    struct QueuedMessage {
        QString text;
        int kind = 0;
    };
    int tickTimerId = 0;
    int autoSaveTimerId = 0;
    QString lastAutoSavePath;
    QList<QueuedMessage> protocolMessages;
    QMutex protocolMessageMutex;
    QString pendingAlarmLine;
    QMenu *recentProjectsMenu = nullptr;
    QMenu *recentTemplatesMenu = nullptr;
    QList<QAction *> recentProjectActions;
    QList<QAction *> recentTemplateActions;
    bool m_projectsTornDown = false;
    Project *m_adoptedProject = nullptr; // not the window's to delete
    bool m_autoSavedThisRun = false;
    bool m_lastOpenSucceeded = false;
    // The name given to a project made from an imported file: its first
    // save asks where to write, so a project of that name is never replaced
    // unasked.
    QString m_importNamedPath;
    static constexpr int TickIntervalMs = 250;
    bool modifiedSinceOpenNeedsAutoSave() const;
    void fitStockToImportedArt();
    void drainProtocolMessages();

public:
    // Switches to the device a project names; installed by the job-control
    // panel that lists the devices. Unset, projects never switch devices.
    static std::function<bool(const QString &deviceName)> s_switchToDevice;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MainWindow::OpenProjectOptions)
