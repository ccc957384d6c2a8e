#include "MainWindow.h"

#include "Core_CutPalette.h"
#include "EditWindow.h"
#include "Ui_MainWindow.h"
#include "settings/DebugLog.h"
#include "core/CoreConstants.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "document/Core_MainSelection.h"
#include "core/LaserEvent.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "settings/Preferences.h"
#include "core/UnitConv.h"
#include "app/Core_Preferences.h"
#include "core/Check.h"
#include "document/Core_Checks.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "core/Core_Keys.h"
#include "machine/connection/Connection.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/protocol/Protocol.h"
#include "rest/RestApiManagerBase.h"
#include "ui/control/CNCControlDock.h"
#include "ui/control/ConsoleWidget.h"
#include "ui/control/JobControlWidget.h"
#include "ui/control/MacroDock.h"
#include "ui/design/ArtBrowser.h"
#include "ui/design/PagesPanel.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/dialogs/HelpDialog.h"
#include "ui/kit/Core_DpiUtils.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/DockTabTitles.h"
#include "ui/operations/LayersPanel.h"
#include "ui/operations/OperationsLibrary.h"
#include "ui/operations/OperationsView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QUdpSocket>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

QString MainWindow::deferredOpenFilename;

namespace {

constexpr int FirstShownDelayMs = 10;

// The stream thread's "Connection lost" as translated, which the tick
// compares protocol messages with.
QString connectionLostText;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(nullptr)
    , m_ui(std::make_unique<Ui_MainWindow>())
{
    // The main window is always top-level; the argument exists for symmetry
    // with other widgets only.
    Q_UNUSED(parent);

    // No device yet. From here on bus codes reach this window, whose later
    // members may not exist yet: the handlers test what they use.
    ENG.connection = nullptr;
    ENG.protocol = nullptr;
    ENG.protocolInitialised = false;
    GUI.mainWindow = this;
    GUI.mainWidget = this;
    GUI.notifyTarget = this;
    updatingControls = true;
    Core_MainSelection::Publish(&m_mainSelection);

    if (!GUI.isDefaultProfile && !GUI.profileIcon.isEmpty())
        QApplication::setWindowIcon(
            QIcon(QStringLiteral(":/res/icons/%1.svg").arg(GUI.profileIcon)));

    startClock.start();

    // The preferences file is read later (LoadPreferences); until then the
    // standard entries of the size pairs and millimetres per minute hold.
    m_prefs = std::make_unique<Preferences>();
    ENG.prefs = m_prefs.get();
    m_prefs->dev_units(UNITS_MM_MIN);
    m_prefs->design_units(UNITS_MM_MIN);
    m_prefs->DisplayDensityIndex = 0;

    setObjectName(QStringLiteral("MainWindow"));
    m_ui->setupUi(this);
    GUI.centralWidget = m_ui->centralWidget;
    setStyleSheet(QString::fromLatin1(ToolbarHandleStyleSheet));

    auto *tabTitles = new DockTabTitles(this);
    tabTitles->setTabIcons(
        {
            { QStringLiteral("OperationsView"),
              QIcon(QStringLiteral(":/res/icons/SpindleOn_256.png")) },
            { QStringLiteral("JobControlWidget"),
              QIcon(QStringLiteral(":/res/icons/play-128.vsv")) },
            { QStringLiteral("CNCControlDock"), QIcon(QStringLiteral(":/res/icons/move-128.vsv")) },
            { QStringLiteral("LayersPanel"),
              QIcon(QStringLiteral(":/res/icons/layers-dock/lod-cut-multi.vsv")) },
            { QStringLiteral("OperationsLibrary"),
              QIcon(QStringLiteral(":/res/icons/filetype-operation-library-256.vsv")) },
            { QStringLiteral("PagesPanel"),
              QIcon(QStringLiteral(":/res/icons/page-duplicate-256.vsv")) },
            { QStringLiteral("ShapePropertiesWidget"),
              QIcon(QStringLiteral(":/res/icons/audit/pentagon.vsv")) },
            { QStringLiteral("ArtBrowser"),
              QIcon(QStringLiteral(":/res/icons/filetype-art-library-256.vsv")) },
            { QStringLiteral("VariableTextWidget"),
              QIcon(QStringLiteral(":/res/icons/audit/variable.vsv")) },
            { QStringLiteral("ConsoleWidget"),
              QIcon(QStringLiteral(":/res/icons/audit/square-terminal.vsv")) },
            { QStringLiteral("MacroDock"), QIcon(QStringLiteral(":/res/icons/audit/zap.vsv")) },
        },
        QIcon(QStringLiteral(":/res/icons/move-128.vsv")));

    // The drawing tools stack in one column at the left, tools first.
    removeToolBar(m_ui->tbTools);
    removeToolBar(m_ui->tbBoolTools);
    addToolBar(Qt::LeftToolBarArea, m_ui->tbTools);
    addToolBar(Qt::LeftToolBarArea, m_ui->tbBoolTools);
    m_ui->tbTools->setVisible(true);
    m_ui->tbBoolTools->setVisible(true);

    m_ui->operationsView->hide();
    m_ui->splitterGandP->setStretchFactor(0, 1);
    m_ui->splitterGandP->setStretchFactor(1, 8);
    GUI.editWindow = m_ui->ewEdit;
    m_ui->ewEdit->setAttribute(Qt::WA_InputMethodEnabled, true);

    // Their shortcuts act anywhere in the window.
    addActions({ m_ui->actionStartLaser, m_ui->actionSend_to_Laser, m_ui->actionPause_Laser,
                 m_ui->actionStop_Laser, m_ui->actionHome_Laser, m_ui->actionFrame_Laser,
                 m_ui->actionRubber_Band_Frame_Laser });

    m_ui->actionDelete_Overlapping_Lines->setVisible(false);
    m_ui->actionTest_QNumEntry->setVisible(false);
    m_ui->actionPathTree_Debug->setVisible(false);
    m_ui->tbArrangeLong->hide();

    createDocks();
    appendWindowToggles();

    // The design view draws every debug aid until told otherwise; the
    // choices show only while debug drawing is on.
    for (QAction *debug : { m_ui->actionDebug_BezierPoints, m_ui->actionDebug_BoundingBox,
                            m_ui->actionDebug_ClosingPrim }) {
        debug->setChecked(true);
        debug->setVisible(false);
    }

    GUI.machineControl = new Core_MachineControl(this);

    auto *units = new QWidget(this);
    units->setObjectName(QStringLiteral("UnitsContainer"));
    auto *unitsLayout = new QVBoxLayout(units);
    unitsLayout->setSpacing(2);
    unitsMmButton = new QRadioButton(tr("mm"), units);
    unitsMmButton->setObjectName(QStringLiteral("unitsMmButton"));
    unitsMmButton->setCheckable(true);
    unitsMmButton->setChecked(true);
    unitsLayout->addWidget(unitsMmButton);
    unitsInButton = new QRadioButton(tr("in"), units);
    unitsInButton->setObjectName(QStringLiteral("unitsInButton"));
    unitsInButton->setCheckable(true);
    unitsLayout->addWidget(unitsInButton);
    m_ui->tbNumericEdits->addSeparator();
    m_ui->tbNumericEdits->addWidget(units);

    m_highlightLabel = new QLabel;
    m_highlightLabel->setObjectName(QStringLiteral("highlightLabel"));
    // Hints carry file names and controller replies: never markup.
    m_highlightLabel->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_highlightLabel, 6);

    SetupCanvas();
    SetupProjects();

    // Every key of the application passes the keypad jog first.
    qApp->installEventFilter(this);
    currentEditTool = 1;
    InitCutList();

    for (QMenu *menu : { m_ui->menuFilePrefs, m_ui->menuFileBundles })
        for (QAction *action : menu->actions())
            action->setMenuRole(QAction::NoRole);
    for (QAction *action : { m_ui->actionExit, m_ui->actionSettingsMenu }) {
        action->setIconVisibleInMenu(false);
        action->setIcon(QIcon());
    }
    m_ui->actionSettingsMenu->setMenuRole(QAction::NoRole);

    bindCommandSocket();

    UpdateToolsStatus();
    UpdateActionsStatus();
    UpdateProjectBasedControls();
    UpdateSelectionBasedControls();
    SetActiveCutButton(0);

    LoadPreferences(false);
    Core_Preferences::ConfigureBackup();
    SetCurrentDevice(nullptr, QString(), true);
    EnableTools(true);

    m_ui->tbPages->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ui->tbPages->setMovable(true);
    m_ui->btnPageSetup->setIcon(QIcon(QStringLiteral(":/res/icons/page-settings-256.png")));

    m_ui->dwTop->raise();
    m_ui->actionView_Style->setEnabled(false);

    PostPrefsSetup();
    updatingControls = false;

    QTimer::singleShot(FirstShownDelayMs, Qt::PreciseTimer, this, &MainWindow::main_first_shown);
    SendLaserEvent(LE_VIEW_OPTIONS);
    Core_CutPalette::LoadDefaultLayers();

    unitsCache = -1;
    openModelessDialog = nullptr;
    savedEditTool = 1;
    recentFontTimer = new QTimer(this);
    recentFontTimer->setObjectName(QStringLiteral("recentFontTimer"));
    connectionLostText = QCoreApplication::translate("gcode_thread", "Connection lost");

    m_ui->actionInspect_Project_Shapes->setEnabled(false);
    m_ui->actionInspect_Project_Shapes->setVisible(false);
    // The docking directions act only from their buttons and menu.
    for (const QList<QAction *> &actions :
         { m_ui->tbDocking->actions(), m_ui->menuDock->actions() })
        for (qsizetype i = 0; i < std::min<qsizetype>(4, actions.size()); ++i)
            actions.at(i)->setShortcut(QKeySequence());

    cutIcon = QIcon(QStringLiteral(":/res/icons/type_cut.png"));
    fillIcon = QIcon(QStringLiteral(":/res/icons/type_fill.png"));
    offsetFillIcon = QIcon(QStringLiteral(":/res/icons/type_offset_fill.png"));

    GUI.hotkeys.DoStartup();
    GUI.hotkeys.LoadFrom(Globs::GetSettingsFolder() + QStringLiteral("/hotkeys.json"));

    for (QMenu *menu : { m_ui->menuProfiles, m_ui->menuMove_Laser_to_Selection })
        for (QAction *action : menu->actions())
            action->setVisible(false);

    defaultWindowState = saveState(0);
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);

    // The REST layer goes before the project and the device it serves.
    delete ENG.restAppApi;
    ENG.restAppApi = nullptr;
    delete ENG.pendantApi;
    ENG.pendantApi = nullptr;
    delete ENG.perDeviceAppApi;
    ENG.perDeviceAppApi = nullptr;
    delete ENG.restBridge;
    ENG.restBridge = nullptr;

    operationsDock = nullptr;
    // The project goes first, then the preferences are written, then the
    // device is released.
    TeardownProjects();
    SavePreferences();
    ReleaseCurrentDevice();

    Core_MainSelection::Withdraw(&m_mainSelection);
    Core_CutPalette::SetPaletteActions({});
    for (Layer *layer : std::as_const(m_paletteLayers))
        ENG.layers.removeAll(layer);
    qDeleteAll(m_paletteLayers);
    if (GUI.editWindow == m_ui->ewEdit)
        GUI.editWindow = nullptr;
    if (ENG.prefs == m_prefs.get())
        ENG.prefs = nullptr;
    if (GUI.machineControl && GUI.machineControl->parent() == this)
        GUI.machineControl = nullptr;
    // Start-up clears these before destroying the window; a window destroyed
    // any other way must not leave them dangling.
    if (GUI.mainWindow == this) {
        GUI.mainWindow = nullptr;
        GUI.mainWidget = nullptr;
        GUI.centralWidget = nullptr;
    }
    if (GUI.notifyTarget == this)
        GUI.notifyTarget = nullptr;
}

void MainWindow::createDocks()
{
    GUI.deviceDocks.clear();
    GUI.deviceDockDefaultVisible.clear();

    machineControlDock = new CNCControlDock(this);
    registerDock("DockState_Move", machineControlDock);
    jobControlDock = m_ui->dwBottom;
    registerDock("DockState_JobControl", jobControlDock);
    consoleDock = new ConsoleWidget(this);
    registerDock("DockState_Console", consoleDock);
    macrosDock = new MacroDock(this);
    registerDock("DockState_Macros", macrosDock);
    variableTextDock = new VariableTextWidget(this);
    registerDock("DockState_VariableText", variableTextDock);
    shapePropertiesDock = new ShapePropertiesWidget(this);
    registerDock("DockState_ShapeProperties", shapePropertiesDock);
    layersDock = new LayersPanel(this);
    registerDock("DockState_LayersPanel", layersDock);
    operationsDock = m_ui->dwTop;
    registerDock("DockState_OperationsView", operationsDock);
    operationsLibraryDock = new OperationsLibrary(this);
    registerDock("DockState_OperationsLibrary", operationsLibraryDock);
    pagesDock = new PagesPanel(this);
    registerDock("DockState_PagesPanel", pagesDock);

    for (QDockWidget *dock : std::initializer_list<QDockWidget *> {
             layersDock, machineControlDock, consoleDock, macrosDock, variableTextDock,
             shapePropertiesDock, pagesDock, operationsLibraryDock })
        tabifyDockWidget(m_ui->dwTop, dock);
    shapePropertiesDock->hide();
    machineControlDock->show();

    artBrowserDock = new ArtBrowser(nullptr);
    registerDock("DockState_ArtBrowser", artBrowserDock);
    addDockWidget(Qt::LeftDockWidgetArea, artBrowserDock);
    artBrowserDock->hide();

    m_ui->dwTop->raise();
    m_ui->dwBottom->raise();
}

void MainWindow::registerDock(const char *key, QDockWidget *dock)
{
    const QString name = QString::fromLatin1(key);
    GUI.deviceDocks.insert(name, dock);
    GUI.deviceDockDefaultVisible.insert(name, DockVisibleByDefault(name));
}

bool MainWindow::DockVisibleByDefault(const QString &key)
{
    return key != QLatin1String("DockState_ShapeProperties")
        && key != QLatin1String("DockState_ArtBrowser");
}

void MainWindow::appendWindowToggles()
{
    // Docks and tool bars by the names their toggles show under, as the
    // Window menu has always listed them.
    const QList<QWidget *> order {
        artBrowserDock,      m_ui->tbArrangement, m_ui->tbArrangeLong,   m_ui->tbBoolTools,
        consoleDock,         macrosDock,          m_ui->tbCutPalette,    m_ui->tbDocking,
        machineControlDock,  jobControlDock,      m_ui->tbMain,          m_ui->tbNumericEdits,
        shapePropertiesDock, m_ui->tbText,        m_ui->tbTools,         variableTextDock,
        layersDock,          operationsDock,      operationsLibraryDock, pagesDock,
    };
    for (QWidget *widget : order) {
        QAction *toggle = nullptr;
        if (auto *dock = qobject_cast<QDockWidget *>(widget))
            toggle = dock->toggleViewAction();
        else if (auto *bar = qobject_cast<QToolBar *>(widget))
            toggle = bar->toggleViewAction();
        CORE_CHECK(toggle, continue);
        m_ui->menuWindow->addAction(toggle);
    }
}

quint16 MainWindow::CommandPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("OSTRANE_COMMAND_PORT", &ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : DefaultCommandPort;
}

void MainWindow::bindCommandSocket()
{
    commandSocket = new QUdpSocket(this);
    commandSocket->setObjectName(QStringLiteral("commandSocket"));
    // Loopback only, and exclusively: with the platform's default mode a
    // second instance would share the port and take half the datagrams.
    if (!commandSocket->bind(QHostAddress::LocalHost, CommandPort(),
                             QAbstractSocket::DontShareAddress)) {
        delete commandSocket;
        commandSocket = nullptr;
    }
}

void MainWindow::ReplaceSelection(const QList<Shape *> &shapes)
{
    Core_MainSelection::Replace(shapes);
}

void MainWindow::ShowHighlitMessage(const QString &text, bool info)
{
    ShowHighlitMessage(text, info ? Toasts::Info : Toasts::Success);
}

void MainWindow::ShowHighlitMessage(const QString &text, Toasts::Kind kind)
{
    m_hintShown = true;
    if (Toasts::active()) {
        Toasts::showHint(text);
        return;
    }
    const char *sheet = "LabelStatusInfo";
    switch (kind) {
    case Toasts::Success:
        sheet = "LabelStatusSuccess";
        break;
    case Toasts::Warning:
        sheet = "LabelStatusWarning";
        break;
    case Toasts::Error:
        sheet = "LabelStatusCritical";
        break;
    case Toasts::Info:
        break;
    }
    m_highlightLabel->setText(text);
    if (Core_Style *style = Globs::Style())
        m_highlightLabel->setStyleSheet(style->getStyleSheet(QLatin1String(sheet)));
    statusBar()->repaint();
}

void MainWindow::ClearHighlitMessage()
{
    if (!m_hintShown)
        return;
    m_highlightLabel->clear();
    if (Core_Style *style = Globs::Style())
        m_highlightLabel->setStyleSheet(style->getStyleSheet(QStringLiteral("LabelStatusNormal")));
    statusBar()->repaint();
    m_hintShown = false;
}

QString MainWindow::FileToOpenFromArguments(const QStringList &arguments)
{
    QString file;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--prefsdir")) {
            ++i; // its folder
            continue;
        }
        if (argument == QLatin1String("-d") || argument == QLatin1String("--forcenew")
            || argument.startsWith(QLatin1String("--fullnest-"))
            || argument.startsWith(QLatin1String("--traceDebug")))
            continue;
        file = argument;
    }
    return file;
}

void MainWindow::main_first_shown()
{
    if (DoLogging)
        qDebug() << "Main window showing";
    if (const Preferences *prefs = Globs::Prefs())
        SetDisplayFontHeight(prefs->DisplayDensityIndex == 1 ? prefs->DisplayFontOffsetHDPI
                                                             : prefs->DisplayFontHeight);
    runStartupChecks();
    if (!m_openRequested) {
        const QString path = deferredOpenFilename.isEmpty()
            ? FileToOpenFromArguments(QCoreApplication::arguments())
            : deferredOpenFilename;
        if (!path.isEmpty())
            OpenProject(path, OpenProject_AddToRecentFiles | OpenProject_ShowNotes);
    }

    if (prefsLoadFailed) {
        // The first run: the notes open on their start-up page while the
        // flag still says so.
        HelpDialog help(this);
        help.ShowStartupNotes();
        Core_Prompt::RunModal(&help);
        prefsLoadFailed = false;
    }
    if (shxFolderMissing) {
        shxFolderMissing = false;
        const QString folder = Globs::Prefs() ? Globs::Prefs()->SHXPath : QString();
        Core_Message::ShowError(tr("SHX Font Load"),
                                tr("SHX Font directory unavailable or does not exist: ")
                                    + Core_Message::Escaped(folder),
                                false, false, this);
    }
    if (DoLogging)
        qDebug() << "Show window complete";
}

void MainWindow::LoadPreferences(bool alreadyLoaded)
{
    if (!alreadyLoaded && !Core_Preferences::Load()) {
        prefsLoadFailed = true;
        return;
    }
    Preferences *prefs = Globs::Prefs();
    CORE_CHECK(prefs, return);
    m_ui->actionLock_Aspect->setChecked(prefs->LockAspect);
    if (prefs->UseThemeLayerPalette)
        LoadThemeCutColors();
    else
        LoadDefaultCutColors();
    UpdateCutColors();
    SetToolbarSizes(
        prefs->DisplayDensityIndex == 1 ? prefs->ToolButtonSizeHDPI : prefs->ToolButtonSize, false);
    SetDisplayFontHeight(prefs->DisplayDensityIndex == 1 ? prefs->DisplayFontOffsetHDPI
                                                         : prefs->DisplayFontHeight);
    if (DoLogging)
        qDebug() << "Preferences loaded";
}

void MainWindow::PostPrefsSetup()
{
    LoadSHXFonts();
    if (DoLogging)
        qDebug() << "SHX fonts loaded";
    UpdateUIUnits();
}

bool MainWindow::SavePreferences()
{
    Preferences *prefs = Globs::Prefs();
    CORE_CHECK(prefs, return false);
    prefs->LockAspect = m_ui->actionLock_Aspect->isChecked();
    return Core_Preferences::Save();
}

void MainWindow::LoadSHXFonts()
{
    const QString folder = Globs::Prefs() ? Globs::Prefs()->SHXPath : QString();
    // Stroke fonts are not read yet; only a folder that vanished is reported.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        shxFolderMissing = true;
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        emit application->fontDatabaseChanged();
}

void MainWindow::SetCurrentDevice(UserDeviceDef *device, const QString &port, bool quiet)
{
    Q_UNUSED(port);
    Q_UNUSED(quiet);
    if (device)
        return; // devices are chosen through the job control dock
    ReleaseCurrentDevice();
    ENG.userDevice = nullptr;
    ENG.userDeviceId.clear();
}

void MainWindow::ReleaseCurrentDevice()
{
    // The protocol stops its stream thread as it goes; the connection it
    // used goes after it.
    Protocol *protocol = ENG.protocol;
    Connection *connection = ENG.connection;
    ENG.protocol = nullptr;
    ENG.connection = nullptr;
    ENG.protocolInitialised = false;
    delete protocol;
    delete connection;
}

void MainWindow::SetUIToControlOrEdit(bool control)
{
    if (control == m_ui->operationsView->isVisible())
        return;
    if (control) {
        editModeState = saveState(0);
        for (QToolBar *bar : { m_ui->tbMain, m_ui->tbTools, m_ui->tbBoolTools, m_ui->tbArrangement,
                               m_ui->tbArrangeLong, m_ui->tbNumericEdits, m_ui->tbText,
                               m_ui->tbCutPalette, m_ui->tbDocking })
            bar->hide();
        for (QDockWidget *dock : std::initializer_list<QDockWidget *> {
                 artBrowserDock, layersDock, variableTextDock, shapePropertiesDock, operationsDock,
                 operationsLibraryDock, pagesDock })
            if (dock)
                dock->hide();
        m_ui->ewEditPageContainer->hide();
        m_ui->operationsView->show();
    } else {
        m_ui->operationsView->hide();
        m_ui->ewEditPageContainer->show();
        restoreState(editModeState, 0);
    }
}

QRect MainWindow::StoredWindowRect(const QRect &frame, const QRect &client, const QRect &normal,
                                   bool maximized, const QRect &available, double ratio)
{
    // The frame allowance, plus a pixel that only survives truncation at a
    // ratio of 1.
    const int dx = (frame.right() - frame.left()) - (client.right() - client.left());
    const int dy = (frame.bottom() - frame.top()) - (client.bottom() - client.top());
    const QPoint offset(int(dx + 1.0 / ratio), int(dy + 1.0 / ratio));
    const QPoint corner = available.topLeft() + offset;
    const QRect window = (maximized ? normal : client).translated(-corner);
    return Core_DpiUtils::toPhysical(window, ratio);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Protocol *protocol = ENG.protocol;
    if (protocol && protocol->StreamsJobs() && protocol->IsBusy()
        && !Core_Message::ShowWarn(
            tr("Confirm Close"),
            tr("You are currently streaming to your device. Are you sure you want to close?"), true,
            false, this)) {
        event->ignore();
        return;
    }
    if (openModelessDialog) {
        openModelessDialog->close();
        QCoreApplication::processEvents();
    }
    if (m_ui->operationsView->isVisible())
        SetUIToControlOrEdit(false);

    Preferences *prefs = Globs::Prefs();
    CORE_CHECK(prefs, event->accept(); return);
    prefs->WindowState = saveState(0);
    ENG.closeRequested = true;

    QScreen *screen = this->screen();
    const double ratio = devicePixelRatioF();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect physical = StoredWindowRect(frameGeometry(), geometry(), normalGeometry(),
                                            isMaximized(), available, ratio);
    prefs->WindowPosX = float(physical.left());
    prefs->WindowPosY = float(physical.top());
    prefs->WindowSizeX = float(physical.width());
    prefs->WindowSizeY = float(physical.height());
    prefs->WindowIsMaximized = isMaximized();
    prefs->WindowScreenHash = screen ? Core_DpiUtils::hashScreen(*screen) : QString();
    prefs->WindowScale = float(ratio);
    if (DoLogging) {
        qDebug().noquote() << "\n\tSaving Main Window Position";
        qDebug().noquote() << "\t\t- Application Screen:\t" << (screen ? screen->name() : QString())
                           << "\tDPI:\t" << ratio;
        qDebug().noquote() << "\t\t- Current Screen Hash:\t\t" << prefs->WindowScreenHash;
        qDebug().noquote() << "\t\t- Window Geometry:\t\tVirtual:\t" << geometry()
                           << "\tPhysical:\t" << physical;
        qDebug().noquote() << "\t\t- Window Scale:\t\t\t" << ratio << "\n";
    }
    // The preferences file is written by the destructor.
    event->accept();
}

void MainWindow::on_actionExit_triggered()
{
    if (m_ui->ewEdit->isHidden())
        SetUIToControlOrEdit(false);
    close();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (firstShowDone)
        return;
    firstShowDone = true;
    // The saved layout comes after defaultWindowState was taken, so the
    // layout reset still finds the built one.
    if (const Preferences *prefs = Globs::Prefs(); prefs && !prefs->WindowState.isEmpty())
        restoreState(prefs->WindowState, 0);
}

bool MainWindow::EditCommandsAllowed() const
{
    // The design view hidden means control mode. The editing tools that
    // refuse edit commands mid-stroke answer through the view once it has
    // tools.
    return !m_ui->ewEdit || m_ui->ewEdit->isVisibleTo(this);
}

void MainWindow::UpdateActionsStatus()
{
    Core_Checks::UpdateSelectionStatus(m_mainSelection);
    const SelectionStatus &s = Core_Checks::Status();
    const bool e = EditCommandsAllowed();
    const bool t = s.anySelected && !s.allLocked;
    const int n = s.arrangeableNodeCount;
    const bool one = s.anySelected && !s.atLeastTwo;
    Ui_MainWindow &ui = *m_ui;

    const auto enable = [](std::initializer_list<QAction *> actions, bool on) {
        for (QAction *action : actions)
            action->setEnabled(on);
    };
    ui.actionCopy->setEnabled(s.anySelected);
    enable({ ui.actionDuplicate, ui.actionCut, ui.actionDelete,
             ui.actionPush_backward_in_draw_order, ui.actionPush_forward_in_draw_order,
             ui.actionPush_to_front, ui.actionPush_to_back, ui.actionGrid_Array,
             ui.actionCircularArray, ui.actionWarp_Selection,
             ui.actionRubber_band_outline_from_selection },
           s.anySelected && e);
    ui.actionUndo_History->setEnabled(e);
    ui.actionReverse_Shape_Direction->setEnabled(s.anySelected && !s.anyUnlockedGroup
                                                 && !s.anyConvertible && !s.anyBitmap);
    ui.actionGroup->setEnabled(s.unlockedCount >= 2 && s.atLeastTwo
                               && (s.arrayCount == 0 || s.sameArray) && e);
    enable({ ui.actionClose_Path, ui.actionClose_selected_shapes_with_tolerance },
           s.oneOpenPath && e);
    ui.actionAuto_Join_selected_shapes->setEnabled(s.twoOpenPaths && e);
    ui.actionUngroup->setEnabled(s.anyUnlockedGroup && e);
    ui.actionConvert_to_Path->setEnabled(s.anyConvertible && e);
    ui.actionConvert_to_Bitmap->setEnabled(s.anyNonBitmap && e);
    ui.actionBreak_apart->setEnabled(s.unlockedCount > 0 && s.noGroupOrBitmap && e);
    ui.actionApply_Path_to_Text->setEnabled(s.pathToTextPair && e);
    ui.actionCopy_Along_Path->setEnabled(s.copyAlongPathPair && e);
    enable({ ui.actionRefresh_Image, ui.actionReplace_Image, ui.actionReplace_Image_To_Fit },
           s.allBitmaps && e);
    ui.actionFrame_Selection->setEnabled(true);
    enable({ ui.actionFlip_Horizontal, ui.actionFlip_Vertical, ui.actionRotate_90_Clockwise,
             ui.actionRotate_90_Counter_Clockwise, ui.actionTwo_Point_Rotate_Scale,
             ui.actionMove_Selection, ui.actionDock_Left, ui.actionDock_Right, ui.actionDock_Up,
             ui.actionDock_Down, ui.actionNesting, ui.actionSVGNest },
           t && e);
    ui.actionMirror_Across_Line->setEnabled(s.lastIsLine && s.atLeastTwo && e);

    // Node editing arranges nodes: two align, three distribute.
    const bool align = n == 0 ? s.atLeastTwo && e : n == 1 ? false : e;
    const bool distribute = n == 0 ? s.atLeastThree && e : n >= 3 && e;
    enable({ ui.actionAlignment_Tools, ui.actionAlign_Bottom, ui.actionAlign_Top,
             ui.actionAlign_Left, ui.actionAlign_Right, ui.actionAlign_Horizontal_Centers,
             ui.actionAlign_Vertical_Centers, ui.actionAlign_Vertically,
             ui.actionAlign_Horizontally },
           align);
    ui.actionAlign_Centers->setEnabled(s.atLeastTwo && e && n == 0);
    enable({ ui.actionDistribute_Vertically, ui.actionDistribute_Horizontally,
             ui.actionDistribute_Horizontal_Centered, ui.actionDistribute_Horizontal_Spaced,
             ui.actionDistribute_Vertical_Centered, ui.actionDistribute_Vertical_Spaced },
           distribute);
    enable({ ui.actionMove_H_Together, ui.actionMove_V_Together, ui.actionMake_same_width,
             ui.actionMake_same_height },
           s.atLeastTwo && !s.allLocked && n == 0 && e);
    enable({ ui.actionMove_to_Lower_Left, ui.actionMove_to_Lower_Right, ui.actionMove_to_Upper_Left,
             ui.actionMove_to_Upper_Right, ui.actionMove_to_Left, ui.actionMove_to_Right,
             ui.actionMove_to_Top, ui.actionMove_to_Bottom, ui.actionMove_to_Page_Center,
             ui.actionMove_to_Laser_Position },
           t && n == 0 && e);
    enable({ ui.actionMove_Laser_to_Selection_Center, ui.actionMove_Laser_to_Top_of_Selection,
             ui.actionMove_Laser_to_Bottom_of_Selection, ui.actionMove_Laser_to_Left_of_Selection,
             ui.actionMove_Laser_to_Right_of_Selection,
             ui.actionMove_Laser_to_Lower_Left_of_Selection,
             ui.actionMove_Laser_to_Upper_Left_of_Selection,
             ui.actionMove_Laser_to_Lower_Right_of_Selection,
             ui.actionMove_Laser_to_Upper_Right_of_Selection, ui.actionTab_Wizard },
           s.anySelected);
    ui.actionOffset->setEnabled(s.anySelected && !s.allBitmapsOrNone && e);
    enable({ ui.actionSet_First_Target_Position, ui.actionSet_Second_Target_Position }, one && e);
    ui.actionResize_Slots->setEnabled(t && !s.allBitmapsOrNone && e);
    bool compoundPath = false;
    if (m_mainSelection.Count() == 1)
        if (PathShape *path = m_mainSelection.Shapes().first()->GetPath())
            compoundPath = path->IsCompound();
    ui.actionWeld_Shapes->setEnabled(
        e && ((s.allWeldable && m_mainSelection.Count() >= 2) || compoundPath));
    ui.actionCut_Shapes->setEnabled(s.lastIsClosed && e);
    ui.actionLock_Selected_Shapes->setEnabled(s.anyUnlocked);
    ui.actionUnlock_Selected_Shapes->setEnabled(s.anyLocked);
    enable({ ui.actionBoolean_Tools, ui.actionUnion, ui.actionSubtract, ui.actionIntersection },
           s.booleanPair && e);
    ui.actShapeMaker->setEnabled(s.anyShapeMakerShape && e);
    ui.actionGenerate_Tangent_Circle->setEnabled(s.threeCircles && e);
    enable({ ui.actionTrace_Image, ui.actionSave_Processed_Bitmap },
           one && s.allBitmapsOrNone && e);
    ui.actionAdjust_Image->setEnabled(s.anyBitmap && one && e);
    ui.actionSelect_Circles->setEnabled(ENG.project && ENG.project->GetShapeCount() > 0);
    ui.actionSVGNest->setVisible(false);
}

void MainWindow::UpdateToolsStatus() { m_ui->actionSelect->setChecked(currentEditTool == 1); }

void MainWindow::EnableTools(bool enable)
{
    const bool e = EditCommandsAllowed();
    Ui_MainWindow &ui = *m_ui;
    for (QAction *action :
         { ui.action_Save,         ui.actionExport,           ui.actionSelect,
           ui.actionDraw_Lines,    ui.actDrawFreehand,        ui.actEraser,
           ui.actionRectangle,     ui.actionEllipse,          ui.actionTriangle,
           ui.actionPentagon,      ui.actionPolygon,          ui.actionOctagon,
           ui.actionStar,          ui.actionDualStar,         ui.actionEditNodes,
           ui.actionScissors,      ui.actionAddTabs,          ui.actionStart_Points,
           ui.actionPan_Drag_View, ui.actionEditText,         ui.actionRound_Corners,
           ui.actCoveCorners,      ui.actionDogbone_Corners,  ui.actionTbone_Corners,
           ui.actionMeasure,       ui.actionDeform_Selection, ui.actionCreate_BarCode })
        action->setEnabled(enable);
    for (QAction *action : { ui.actionImport, ui.actionUndo_History, ui.actionOffset,
                             ui.actionWarp_Selection, ui.actionResize_Slots })
        action->setEnabled(enable && e);
    ui.actShapeMaker->setEnabled(enable && e && Core_Checks::Status().anyShapeMakerShape);
}

void MainWindow::UpdateProjectBasedControls()
{
    bool runnable = false;
    if (const Project *project = ENG.project) {
        QSet<Shape *> onPage;
        project->GetShapesOnCurrentPage(onPage);
        runnable = !onPage.isEmpty() && !ENG.operations->GetOperations().isEmpty();
    }
    m_ui->actionSave_cut_file->setEnabled(runnable);
}

void MainWindow::UpdateSelectionBasedControls()
{
    const bool any = m_mainSelection.Count() > 0 && EditCommandsAllowed();
    m_ui->actionLock_Aspect->setEnabled(any);
    m_ui->actionOptimize_selected_shapes->setEnabled(any);
}

bool MainWindow::KeysBelongToTextEntry(QWidget *focus, QWidget *mainWindow)
{
    if (!focus)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus); line && !line->isReadOnly())
        return true;
    if (auto *text = qobject_cast<QTextEdit *>(focus); text && !text->isReadOnly())
        return true;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus); plain && !plain->isReadOnly())
        return true;
    if (qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QComboBox *>(focus)
        || qobject_cast<QKeySequenceEdit *>(focus))
        return true;
    QWidget *window = focus->window();
    if (window == mainWindow)
        return false;
    // Another window types, unless it carries the machine's jog panel.
    const auto panels = window->findChildren<CNCControlDock *>();
    return std::none_of(panels.begin(), panels.end(),
                        [](const CNCControlDock *panel) { return panel->isVisible(); });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !m_ui || !GUI.machineControl)
        return QMainWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (KeysBelongToTextEntry(QApplication::focusWidget(), this))
        return QMainWindow::eventFilter(watched, event);

    struct Direction {
        int code;
        int dx, dy;
    };
    // y grows upward, as on the keypad.
    static const Direction Directions[] = {
        { Core_Keys::MacKeypad1, -1, -1 }, { Core_Keys::MacKeypad2, 0, -1 },
        { Core_Keys::MacKeypad3, 1, -1 },  { Core_Keys::MacKeypad4, -1, 0 },
        { Core_Keys::MacKeypad6, 1, 0 },   { Core_Keys::MacKeypad7, -1, 1 },
        { Core_Keys::MacKeypad8, 0, 1 },   { Core_Keys::MacKeypad9, 1, 1 },
    };
    const int code = Core_Keys::MacKeypadCode(key);
    const auto found = std::find_if(std::begin(Directions), std::end(Directions),
                                    [code](const Direction &d) { return d.code == code; });
    if (found == std::end(Directions))
        return QMainWindow::eventFilter(watched, event);

    Core_MachineControl *control = GUI.machineControl;
    const bool press = type == QEvent::KeyPress;
    if (control->DoContinuousJog()) {
        if (found->dx != 0 && found->dy != 0)
            return QMainWindow::eventFilter(watched, event); // no diagonal moves
        if (!key->isAutoRepeat()) {
            if (found->dx < 0)
                press ? control->JogXNeg_pressed() : control->JogXNeg_released();
            else if (found->dx > 0)
                press ? control->JogXPos_pressed() : control->JogXPos_released();
            else if (found->dy < 0)
                press ? control->JogYNeg_pressed() : control->JogYNeg_released();
            else
                press ? control->JogYPos_pressed() : control->JogYPos_released();
        }
        return true;
    }
    if (!press)
        return QMainWindow::eventFilter(watched, event);
    control->JogXY(found->dx, found->dy, true);
    return true;
}

bool MainWindow::event(QEvent *event)
{
    if (IsLaserEventType(int(event->type())))
        return handleLaserEvent(static_cast<LaserEvent *>(event));
    return QMainWindow::event(event);
}

void MainWindow::SetToolbarSizes(int index, bool activeToolOnly)
{
    Core_Style *style = Globs::Style();
    style->setIconSizeFromIndex(index);
    const QSize toolbarIcons = style->iconSizeToolbars();
    const QSize dockIcons = style->iconSizeDockWidgets();
    if (!activeToolOnly) {
        for (QToolBar *bar :
             { m_ui->tbArrangement, m_ui->tbMain, m_ui->tbNumericEdits, m_ui->tbText, m_ui->tbTools,
               m_ui->tbBoolTools, m_ui->tbArrangeLong, m_ui->tbCutPalette, m_ui->tbDocking }) {
            bar->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
            bar->setIconSize(toolbarIcons);
            bar->repaint();
        }
        m_ui->dwBottom->RefreshSizing(dockIcons);
        m_ui->dwTop->RefreshSizing(dockIcons);
    }
    // The design view has no editing tools yet, so no tool has a tool bar
    // of its own to follow the size.
}

void MainWindow::SetDisplayFontHeight(float height)
{
    const Preferences *prefs = Globs::Prefs();
    const int density = prefs ? prefs->DisplayDensityIndex : 0;
    if (baseFontPixelSize == 0) {
        baseFontPixelSize = float(QFontInfo(unitsMmButton->font()).pixelSize());
        if (density == 0 && DoLogging) {
            const QFont appFont = QGuiApplication::font();
            const QFontMetricsF metrics(appFont);
            qDebug() << "DPI SCALING DISABLED - Font Variation";
            qDebug() << "\tUI Font Pixel Size:\t" << baseFontPixelSize;
            qDebug() << "\tApp Font Pixel Size:\t" << metrics.height();
            qDebug() << "\tApp Font Point Size:\t" << appFont.pointSizeF();
            qDebug() << "\tApp Font DPI:\t\t" << metrics.fontDpi();
        }
    }
    float resulting = height;
    if (density == 1 || height <= 7.0f) {
        float offset = density == 1 ? height : 0.0f;
        const float minimum = prefs ? float(prefs->DisplayFontOffsetMin) : -4.0f;
        const float maximum = prefs ? float(prefs->DisplayFontOffsetMax) : 4.0f;
        offset = std::max(offset, minimum);
        offset = std::min(offset, maximum);
        resulting = offset + baseFontPixelSize;
    }
    Globs::Style()->setFontHeight(resulting);
    // The window's style sheet, the layer and library docks and the page
    // tabs follow the height as they are built.
}

void MainWindow::UpdateUIUnits()
{
    const bool inches = Globs::DesignUnits()->type >= UNITS_IN_SEC;
    {
        const QSignalBlocker blockMm(unitsMmButton);
        const QSignalBlocker blockIn(unitsInButton);
        unitsMmButton->setChecked(!inches);
        unitsInButton->setChecked(inches);
    }
    const bool wasUpdating = updatingControls;
    updatingControls = true;
    // The entries that show design units join the switch as they are built.
    updatingControls = wasUpdating;
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QMainWindow::changeEvent(event);
}

bool MainWindow::handleLaserEvent(LaserEvent *event)
{
    switch (event->code()) {
    case LE_REDRAW:
        update();
        return true;
    case LE_LAYER_PANEL_REBUILT:
    case LE_NOP:
        return true;
    case LE_SELECTION_CHANGED:
        UpdateActionsStatus();
        UpdateSelectionBasedControls();
        return true;
    case LE_TOOL_SETTINGS_CHANGED: {
        // The plain form carries no sender tag.
        auto *withArg = dynamic_cast<LaserEvent_Arg *>(event);
        ENG.toolModel.UpdateToolSettings(withArg ? withArg->pointerArg() : nullptr);
        return true;
    }
    default:
        // The views and panels that handle the other codes come with their
        // subsystems.
        return false;
    }
}
