// The open project's life in the main window: close, new, open, save, the
// recent-file menus and the project setup.
#include "MainWindow.h"

#include "EditWindow.h"
#include "Ui_MainWindow.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/Layer.h"
#include "core/SafeFileWriter.h"
#include "document/LoadingErrors.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "settings/DebugLog.h"
#include "settings/PlatformHelpers.h"
#include "settings/Preferences.h"
#include "shapes/Shape.h"
#include "text/VariableTextManager.h"
#include "toolpath/LayerFuncs.h"
#include "ui/dialogs/NotesDialog.h"
#include "ui/dialogs/ProjectSetupDialog.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include <algorithm>

namespace {

const QString ProjectExtension = QStringLiteral("rane");
const QString LaserProjectExtension = QStringLiteral("czrn2");
const QString TemplateExtension = QStringLiteral("ozt");
const QString projectsUntitled = QStringLiteral("<untitled>");
// A stock cut to the art with no margin still gets this much in each direction.
constexpr float MinimumFittedStockMm = 5.0f;

QString projectsAppName() { return QStringLiteral("Ostrane"); }

bool hasNoName(const Project *project)
{
    return project->filePath.isEmpty() || project->filePath == projectsUntitled;
}

// Every top-level shape of every page.
QList<Shape *> allPageShapes(const Project *project)
{
    QList<Shape *> shapes;
    for (int i = 0; i < project->PageCount(); ++i) {
        const MinList *list = project->PageShapes(i);
        for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
            shapes.append(static_cast<Shape *>(n));
    }
    return shapes;
}

bool jobIsRunning()
{
    Protocol *protocol = ENG.protocol;
    return protocol && protocol->IsBusy() && protocol->GetProgress() >= 0.0f;
}

} // namespace

std::function<bool(const QString &)> MainWindow::s_switchToDevice;

void MainWindow::SetupProjects()
{
    SetupRecentFiles();
    UpdateRecentFiles();
    // A project made before the window (by its owner) stays the owner's.
    if (ENG.project)
        m_adoptedProject = ENG.project;
    else
        NewProject(false);
    tickTimerId = startTimer(TickIntervalMs);
}

void MainWindow::TeardownProjects()
{
    if (m_projectsTornDown)
        return;
    m_projectsTornDown = true;
    StopAutoSaveTimer();
    if (tickTimerId)
        killTimer(tickTimerId);
    tickTimerId = 0;
    if (ENG.project && ENG.project != m_adoptedProject) {
        m_mainSelection.Clear();
        Globs::Undo()->Purge();
        delete ENG.project;
        ENG.project = nullptr;
        ENG.operations->Reset();
        Globs::Undo()->Purge();
    }
}

bool MainWindow::CloseProject()
{
    m_ui->ewEdit->EscapeDragTool();
    if (Project *project = ENG.project) {
        if (project->modified && project->FirstShape()) {
            const int choice = Core_Message::ShowWarnThreeChoices(
                tr("Save Project?"),
                tr("Your project has been modified\n\nWould you like to save before closing?"),
                tr("&Save"), tr("&Discard"), tr("&Cancel"), 0, this);
            if (choice == 2)
                return false;
            if (choice == 0 && !SaveProject(false, false))
                return false;
        }
        m_mainSelection.Clear();
        Globs::Undo()->Purge();
        if (project == m_adoptedProject)
            m_adoptedProject = nullptr; // its owner deletes it
        else
            delete project;
        ENG.project = nullptr;
        CleanupAutoSave();
    }
    m_ui->ewEdit->ReleaseBackgroundImage();
    ENG.operations->Reset();
    Globs::Undo()->Purge();
    LayerFuncs::ZeroCutRefCounts();
    // Merge records belong to the project that named them.
    TextMgr.Reset();
    SendLaserEvent(LE_SELECTION_CHANGED);
    SendLaserEvent(LE_PROJECT_RELOAD);
    if (g_ShapeCount.load() != 0 && DoLogging)
        qDebug() << "Shape count after close (should be zero):" << g_ShapeCount.load();
    return true;
}

void MainWindow::NewProject(bool showSetup)
{
    auto *project = new Project;
    ENG.project = project;
    project->EnableVertPrimCache(true);
    project->MakeBitmapCacheCurrent(true);
    project->filePath.clear();
    project->modified = false;
    if (const Preferences *prefs = Globs::Prefs()) {
        project->fileMirrorX = prefs->MirrorX;
        project->fileMirrorY = prefs->MirrorY;
    }
    m_importNamedPath.clear();
    ENG.operations->Reset();
    for (Layer *layer : std::as_const(ENG.layers)) {
        layer->hidden = false;
        layer->fade = false;
        layer->name.clear();
    }
    TextMgr.Reset();
    if (showSetup)
        NewProjectSetup();
}

void MainWindow::NewProjectSetup()
{
    const CNCProjectSetup start = ENG.project ? ENG.project->cncSetup : CNCProjectSetup();
    ProjectSetupDialog dialog(ProjectSetupDialog::Mode::NewProject, start, this);
    const int result = Core_Prompt::RunModal(&dialog);
    if (result == QDialog::Accepted) {
        if (!CloseProject())
            return;
        NewProject(false);
        ENG.project->SetCNCProjectSetup(dialog.result());
        ENG.workspace.SetWorkpieceSize(
            Point2(ENG.project->cncSetup.stockWidth, ENG.project->cncSetup.stockHeight));
        SendLaserEvent(LE_PROJECT_RELOAD);
        return;
    }
    const Point2 size = Globs::CurrentSize();
    if (!(size.x > 0 && size.y > 0))
        QCoreApplication::exit(-1); // no workspace to work in
}

void MainWindow::OpenProjectEditDialog(bool pageSetupOnly)
{
    if (!ENG.project)
        return;
    ProjectSetupDialog dialog(pageSetupOnly ? ProjectSetupDialog::Mode::PageSetupOnly
                                            : ProjectSetupDialog::Mode::Edit,
                              ENG.project->cncSetup, this);
    if (Core_Prompt::RunModal(&dialog) == QDialog::Accepted) {
        const CNCProjectSetup setup = dialog.result();
        if (!(setup == ENG.project->cncSetup)) {
            ENG.project->SetCNCProjectSetup(setup);
            ENG.project->modified = true;
            ENG.workspace.SetWorkpieceSize(Point2(setup.stockWidth, setup.stockHeight));
            StartAutoSaveTimer();
        }
    }
}

bool MainWindow::OpenProjectDialog()
{
    QStringList filters = BuildImportFilterList();
    filters.prepend(
        QStringLiteral("%1 Files (*.%2 *.%3 *.%4 )")
            .arg(projectsAppName(), ProjectExtension, LaserProjectExtension, TemplateExtension));
    int filterIndex = 0;
    const Preferences *prefs = Globs::Prefs();
    const QStringList names
        = Globs::GetFilename(this, tr("Open Project"), filters, filterIndex,
                             prefs ? prefs->LastProjectPath : QString(), CZOpenMode_OpenOne);
    if (names.isEmpty() || names.first().isEmpty() || !CloseProject())
        return false;
    OpenProject(names.first(), true, true);
    return true;
}

bool MainWindow::OpenProject(const QString &path, OpenProjectOptions options)
{
    m_openRequested = true;
    m_lastOpenRequest = QFileInfo(path).absoluteFilePath();
    qInfo() << "Open requested:" << m_lastOpenRequest;
    OpenProject(path, options.testFlag(OpenProject_AddToRecentFiles),
                options.testFlag(OpenProject_ShowNotes));
    return m_lastOpenSucceeded;
}

void MainWindow::OpenProject(const QString &path, bool remember, bool showNotes)
{
    m_lastOpenSucceeded = false;
    if (!CloseProject())
        return;
    g_LoadingErrors.clear();

    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const bool isTemplate = suffix == TemplateExtension;
    const bool isProject = suffix == ProjectExtension;
    QFile file(path);
    // A failed open leaves an empty project without asking for its setup:
    // at start-up nothing may wait on a dialog the user did not ask for.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        NewProject(false);
        Core_Message::ShowError(
            tr("Project not found"),
            tr("The file '%1' could not be found").arg(Core_Message::Escaped(path)));
        return;
    }
    TextMgr.Reset();

    auto *project = new Project;
    ENG.project = project;
    project->EnableVertPrimCache(true);
    project->MakeBitmapCacheCurrent(true);
    m_importNamedPath.clear();
    const Point2 importPoint = Globs::CurrentSize() * 0.5f;

    Preferences *prefs = Globs::Prefs();
    if (isProject || isTemplate) {
        if (isTemplate)
            remember = false;
        QString version;
        QString deviceName;
        Project::GetProjectInfo(&file, version, deviceName);
        bool goOn = true;
        if (CompareVersions(version, VersionString) > 0) {
            goOn = Core_Message::ShowWarn(
                tr("Project created with newer version"),
                tr("This file was saved with a newer version of %1 (%2).\nIt may not load "
                   "correctly and resaving it could cause data loss.\nContinue?")
                    .arg(projectsAppName(), Core_Message::Escaped(version)),
                true, false, this);
        }
        file.close();
        // Only a project the user goes on with may change the machine, and
        // never under a running job.
        const UserDeviceDef *device = Globs::UserDevice();
        if (goOn && !jobIsRunning() && device && !deviceName.isEmpty()
            && deviceName != device->DisplayName && s_switchToDevice)
            s_switchToDevice(deviceName);
        if (!goOn) {
            delete ENG.project;
            ENG.project = nullptr;
            NewProject(false);
        } else {
            QElapsedTimer timer;
            timer.start();
            QString error;
            if (!project->OpenFile(path, &error)) {
                qWarning() << "Open failed:" << error;
                delete ENG.project;
                ENG.project = nullptr;
                NewProject(false);
            } else {
                if (DoLogging)
                    qDebug() << "Import:" << timer.elapsed() << " msecs";
                project->filePath = isTemplate ? QString() : info.absoluteFilePath();
                project->modified = false;
                if (remember && prefs)
                    prefs->LastProjectPath = info.absolutePath();
                if (!g_LoadingErrors.isEmpty()) {
                    QString text;
                    for (const QString &warning : std::as_const(g_LoadingErrors))
                        text += warning + QLatin1Char('\n');
                    g_LoadingErrors.clear();
                    // The texts quote the file.
                    Core_Message::ShowWarn(tr("Project file warnings:"),
                                           Core_Message::Escaped(text.trimmed()), false, false,
                                           this);
                } else {
                    ProtocolMessage(0,
                                    tr("Project loaded in %1 milliseconds").arg(timer.elapsed()));
                }
                project->CorrectMirroringForNewOrigin();
                m_lastOpenSucceeded = true;
            }
        }
    } else {
        file.close();
        if (ImportFile(path, importPoint, false, false, ALIGN_HCENTER, ALIGN_VCENTER)) {
            fitStockToImportedArt();
            if (remember) {
                project->filePath = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                    + QLatin1Char('.') + ProjectExtension;
                // Saving it must ask first: a project of that name may exist.
                m_importNamedPath = project->filePath;
                project->modified = true;
                if (prefs)
                    prefs->LastImportPath = info.absolutePath();
            } else {
                project->filePath.clear();
            }
            m_lastOpenSucceeded = true;
        }
    }

    if (prefs) {
        if (isTemplate)
            prefs->AddRecentTemplateFile(info.absoluteFilePath());
        else if (remember)
            prefs->AddRecentProjectFile(info.absoluteFilePath());
        UpdateRecentFiles();
    }
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_REDRAW);
    if (ENG.project)
        ENG.workspace.SetWorkpieceSize(
            Point2(ENG.project->cncSetup.stockWidth, ENG.project->cncSetup.stockHeight));
    if (m_lastOpenSucceeded && modifiedSinceOpenNeedsAutoSave())
        StartAutoSaveTimer();

    if (showNotes && ENG.project && ENG.project->showNotesOnLoad == 1) {
        NotesDialog notes(ENG.project->notes, this);
        Core_Prompt::RunModal(&notes);
    }
}

bool MainWindow::modifiedSinceOpenNeedsAutoSave() const
{
    return ENG.project && ENG.project->modified;
}

void MainWindow::fitStockToImportedArt()
{
    Project *project = ENG.project;
    const QList<Shape *> shapes = allPageShapes(project);
    if (shapes.isEmpty())
        return;
    Rect2 art = *shapes.first()->GetBounds();
    for (Shape *shape : shapes)
        art.Include(*shape->GetBounds());
    const UnitConv *units = Globs::DesignUnits();
    const float factor = units->distFactor > 0 ? units->distFactor : 1.0f;
    Preferences *prefs = Globs::Prefs();
    const float stored = prefs ? prefs->FitStockMargin : 5.0f;
    const int decimals = units->type >= UNITS_IN_SEC ? 3 : 2;
    const std::optional<double> value = Core_Prompt::GetNumber(
        this, tr("Resize Stock"),
        tr("Resize the stock to fit the imported art?\nMargin on each side (%1):")
            .arg(units->distAbbrev),
        double(stored * factor), 0.0, 100.0 * factor, decimals, 1.0);
    if (!value)
        return;
    const float margin = float(*value) / factor;
    if (prefs && margin != prefs->FitStockMargin) {
        prefs->FitStockMargin = margin;
        SendLaserEvent(LE_SAVE_PREFERENCES);
    }
    const Point2 offset(margin - art.x, margin - art.y);
    for (Shape *shape : shapes)
        shape->Translate(offset);
    CNCProjectSetup setup = project->cncSetup;
    setup.stockWidth = std::max(2 * margin + art.w, margin > 0 ? 0.0f : MinimumFittedStockMm);
    setup.stockHeight = std::max(2 * margin + art.h, margin > 0 ? 0.0f : MinimumFittedStockMm);
    project->SetCNCProjectSetup(setup);
}

bool MainWindow::SaveProject(bool saveAs, bool asTemplate)
{
    Project *project = ENG.project;
    if (!project)
        return false;
    // An entry being edited commits its value when it loses the focus.
    m_ui->ewEdit->setFocus(Qt::OtherFocusReason);

    Preferences *prefs = Globs::Prefs();
    QString target = project->filePath;
    const bool importNamed = !m_importNamedPath.isEmpty() && project->filePath == m_importNamedPath;
    if (saveAs || asTemplate || hasNoName(project) || importNamed) {
        QString folder = CZ_GetDocumentsFolder();
        QString name;
        if (!hasNoName(project)) {
            const QFileInfo current(project->filePath);
            folder = current.absolutePath();
            name = current.completeBaseName();
        } else if (prefs && !prefs->LastProjectPath.isEmpty()) {
            folder = prefs->LastProjectPath;
        }
        const QString filter = asTemplate
            ? tr("%1 Project Template (*.%2)").arg(projectsAppName(), TemplateExtension)
            : tr("%1 Project (*.%2)").arg(projectsAppName(), ProjectExtension);
        const QStringList names
            = Globs::GetFilename(this, asTemplate ? tr("Save Template") : tr("Save Project"),
                                 filter, folder, CZOpenMode_Save, name);
        if (names.isEmpty() || names.first().isEmpty())
            return false;
        target = names.first();
        if (!asTemplate)
            project->filePath = target;
    }

    StopAutoSaveTimer();
    if (!asTemplate && prefs)
        prefs->LastProjectPath = QFileInfo(target).absolutePath();

    // The whole document is built first and replaces the file crash-safe,
    // so a failed write leaves the old file as it was.
    QByteArray bytes;
    bool written = false;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const UserDeviceDef *device = Globs::UserDevice();
        project->BuildThumbnail();
        project->savingAsTemplate = asTemplate;
        written = project->WriteTo(&buffer, 1, device ? device->DisplayName : QString());
        project->savingAsTemplate = false;
    }
    QString reason;
    const SafeFileWriter::Status status = written
        ? SafeFileWriter::WriteFile(target, bytes, &reason)
        : SafeFileWriter::Status::WriteFailed;
    if (!SafeFileWriter::Succeeded(status)) {
        const QString text = status == SafeFileWriter::Status::OpenFailed
            ? tr("%1 was unable to create '%2'")
            : tr("%1 encountered an error when saving '%2'");
        QString body = text.arg(projectsAppName(), Core_Message::Escaped(target));
        if (!reason.isEmpty())
            body += QStringLiteral("\n\n") + Core_Message::Escaped(reason);
        Core_Message::ShowError(tr("Save failed"), body, false, false, this);
        StartAutoSaveTimer();
        return false;
    }

    if (asTemplate) {
        if (prefs) {
            prefs->AddRecentTemplateFile(QFileInfo(target).absoluteFilePath());
            UpdateRecentFiles();
        }
    } else {
        m_importNamedPath.clear();
        if (prefs) {
            prefs->ProjectSaveVersion
                = project->filePath.endsWith(QLatin1String("czrn"), Qt::CaseInsensitive) ? 0 : 1;
            prefs->AddRecentProjectFile(QFileInfo(project->filePath).absoluteFilePath());
            UpdateRecentFiles();
        }
        ProtocolMessage(-1,
                        tr("Project file saved as %1.").arg(QFileInfo(target).completeBaseName()));
        project->modified = false;
        SendLaserEvent(LE_PROJECT_RELOAD);
    }
    CleanupAutoSave();
    autoSaveStartedAt = Core_Clock::EpochMs() / 1000;
    return true;
}

void MainWindow::ForceFileExtension(QString &path, QString &suffix, const QString &filter)
{
    if (!suffix.isEmpty())
        return;
    const qsizetype start = filter.indexOf(QLatin1String("(*."));
    if (start < 0)
        return;
    const qsizetype from = start + 3;
    const qsizetype end = filter.indexOf(QLatin1Char(')'), from);
    if (from >= filter.size() || end < 0)
        return;
    const QString extension = filter.mid(from, end - from);
    if (!path.endsWith(QLatin1Char('.')))
        path += QLatin1Char('.');
    path += extension;
    suffix = extension;
}

void MainWindow::SetupRecentFiles()
{
    const auto makeMenu
        = [this](const QString &title, const char *name, QList<QAction *> &actions) {
              auto *menu = new QMenu(title, m_ui->menu_File);
              menu->setObjectName(QLatin1String(name));
              menu->setIcon(QIcon(QStringLiteral(":/res/icons/blank.png")));
              m_ui->menu_File->insertMenu(m_ui->action_Open, menu);
              for (int i = 0; i < Preferences::MaxRecentFiles; ++i) {
                  auto *action = new QAction(this);
                  action->setVisible(false);
                  connect(action, &QAction::triggered, this, &MainWindow::OpenRecentProject);
                  menu->addAction(action);
                  actions.append(action);
              }
              return menu;
          };
    recentProjectsMenu = makeMenu(tr("&Recent Projects", "recent project files menu item name"),
                                  "recentProjectsMenu", recentProjectActions);
    if (DoLogging)
        qDebug() << "Recent projects initialized";
    recentTemplatesMenu = makeMenu(tr("Recent &Templates", "recent template files menu item name"),
                                   "recentTemplatesMenu", recentTemplateActions);
    if (DoLogging)
        qDebug() << "Recent templates initialized";
}

void MainWindow::UpdateRecentFiles()
{
    Preferences *prefs = Globs::Prefs();
    struct RecentList {
        QMenu *menu;
        QList<QAction *> &actions;
        QStringList *entries;
        bool (Preferences::*remove)(int);
    };
    RecentList lists[] = {
        { recentProjectsMenu, recentProjectActions, prefs ? &prefs->RecentFiles : nullptr,
          &Preferences::RemoveRecentFile },
        { recentTemplatesMenu, recentTemplateActions, prefs ? &prefs->RecentTemplates : nullptr,
          &Preferences::RemoveRecentTemplate },
    };
    for (RecentList &list : lists) {
        if (!list.menu)
            continue;
        if (!list.entries || list.entries->isEmpty()) {
            list.menu->setEnabled(false);
            for (QAction *action : list.actions)
                action->setVisible(false);
            continue;
        }
        list.menu->setEnabled(true);
        for (int i = int(list.entries->size()) - 1; i >= 0; --i) {
            if (!QFileInfo::exists(list.entries->at(i)))
                (prefs->*list.remove)(i);
        }
        for (int i = 0; i < int(list.actions.size()); ++i) {
            QAction *action = list.actions.at(i);
            if (i < list.entries->size()) {
                const QString &path = list.entries->at(i);
                action->setText(QStringLiteral("%1%2 | %3")
                                    .arg(i < 9 ? QStringLiteral("&") : QString())
                                    .arg(i + 1)
                                    .arg(path));
                action->setData(path);
                action->setVisible(true);
            } else {
                action->setVisible(false);
            }
        }
    }
}

void MainWindow::OpenRecentProject()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        OpenProject(action->data().toString(), true, true);
}

void MainWindow::on_action_New_triggered() { NewProjectSetup(); }

void MainWindow::on_action_Open_triggered() { OpenProjectDialog(); }

void MainWindow::on_action_Save_triggered()
{
    if (ENG.project)
        SaveProject(false, false);
}

void MainWindow::on_actionSave_As_triggered()
{
    if (ENG.project)
        SaveProject(true, false);
}

void MainWindow::on_actionSave_As_Template_triggered()
{
    if (ENG.project)
        SaveProject(true, true);
}

void MainWindow::on_actionProject_Edit_triggered() { OpenProjectEditDialog(false); }
