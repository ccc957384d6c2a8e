#include "MainWindow.h"

#include "EditWindow.h"
#include "Ui_MainWindow.h"
#include "settings/DebugLog.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "document/Core_MainSelection.h"
#include "core/LaserEvent.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "settings/Preferences.h"
#include "core/UnitConv.h"
#include "ui/control/JobControlWidget.h"
#include "ui/kit/Core_Style.h"
#include "ui/operations/OperationsView.h"

#include <QCoreApplication>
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

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(nullptr)
    , m_ui(std::make_unique<Ui_MainWindow>())
{
    // The main window is always top-level; the argument exists for symmetry
    // with other widgets only.
    Q_UNUSED(parent);

    GUI.mainWindow = this;
    GUI.mainWidget = this;
    GUI.notifyTarget = this;
    Core_MainSelection::Publish(&m_mainSelection);

    setObjectName(QStringLiteral("MainWindow"));
    m_ui->setupUi(this);
    GUI.centralWidget = m_ui->centralWidget;
    GUI.editWindow = m_ui->ewEdit;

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

    QTimer::singleShot(FirstShownDelayMs, this, &MainWindow::main_first_shown);
}

MainWindow::~MainWindow()
{
    TeardownProjects();
    Core_MainSelection::Withdraw(&m_mainSelection);
    // Start-up clears these before destroying the window; a window destroyed
    // any other way must not leave them dangling.
    if (GUI.mainWindow == this) {
        GUI.mainWindow = nullptr;
        GUI.mainWidget = nullptr;
        GUI.centralWidget = nullptr;
    }
    if (GUI.editWindow == m_ui->ewEdit)
        GUI.editWindow = nullptr;
    if (GUI.notifyTarget == this)
        GUI.notifyTarget = nullptr;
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
    runStartupChecks();
    if (m_openRequested)
        return;
    const QString path = deferredOpenFilename.isEmpty()
        ? FileToOpenFromArguments(QCoreApplication::arguments())
        : deferredOpenFilename;
    if (!path.isEmpty())
        OpenProject(path, OpenProject_AddToRecentFiles | OpenProject_ShowNotes);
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
