#include "MainWindow.h"

#include "settings/DebugLog.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "document/Core_MainSelection.h"
#include "core/LaserEvent.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

QString MainWindow::deferredOpenFilename;

namespace {

constexpr int FirstShownDelayMs = 10;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(nullptr)
{
    // The main window is always top-level; the argument exists for symmetry
    // with other widgets only.
    Q_UNUSED(parent);

    GUI.mainWindow = this;
    GUI.mainWidget = this;
    GUI.notifyTarget = this;
    Core_MainSelection::Publish(&m_mainSelection);

    setWindowTitle(NameString);
    setObjectName(QStringLiteral("MainWindow"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    GUI.centralWidget = central;
    resize(1280, 800);

    m_highlightLabel = new QLabel;
    m_highlightLabel->setObjectName(QStringLiteral("highlightLabel"));
    // Hints carry file names and controller replies: never markup.
    m_highlightLabel->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_highlightLabel, 6);

    QTimer::singleShot(FirstShownDelayMs, this, &MainWindow::main_first_shown);
}

MainWindow::~MainWindow()
{
    Core_MainSelection::Withdraw(&m_mainSelection);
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

bool MainWindow::OpenProject(const QString &path, OpenProjectOptions options)
{
    Q_UNUSED(options);
    m_openRequested = true;
    m_lastOpenRequest = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(m_lastOpenRequest);
    if (!info.isFile() || !info.isReadable()) {
        qWarning() << "Cannot open" << m_lastOpenRequest << ": no readable file there.";
        return false;
    }
    qInfo() << "Open requested:" << m_lastOpenRequest;
    return true;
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
