// Files brought into the open project: artwork through the translator
// registry, images, another project's pages and circuit-board sets.
#include "MainWindow.h"

#include "EditWindow.h"
#include "Ui_MainWindow.h"
#include "core/Core_Clock.h"
#include "core/Core_Keys.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/Layer.h"
#include "document/Project.h"
#include "document/ShapeIterator.h"
#include "io/Translator.h"
#include "io/TranslatorDescriptor.h"
#include "settings/DebugLog.h"
#include "settings/Preferences.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "ui/dialogs/GerberImportWizard.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"
#include "ui/mainwindow/Core_CutPalette.h"
#include "undo/UndoAddNewShapes.h"
#include "undo/UndoGroupRecords.h"
#include "undo/UndoImportShape.h"
#include "undo/UndoPageRecords.h"
#include "undo/UndoSelectionRecords.h"
#include "undo/UndoSystem.h"
#include "undo/UndoTransformRecords.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>
#include <QUrl>

#include <memory>
#include <optional>

namespace {

QString importAppName() { return QStringLiteral("Ostrane"); }

constexpr qint64 LargeImageBytes = 100000000;
constexpr qint64 OutsideWarningQuietMs = 30000;
constexpr int PercentPerFile = 100;

// The circuit-board set under way: its progress dialog, the file being
// read and the palette slot its shapes go on. GUI thread only.
struct PCBImportState {
    QProgressDialog *progress = nullptr;
    int fileIndex = 0;
    int fileCount = 0;
    int paletteSlot = -1;
};
PCBImportState s_pcb;

// The last outside-workspace warning, on the application clock; -1 never.
qint64 s_outsideWarningAtMs = -1;

// 0 no choice, 1 keep the imported group, 2 ungroup it (3D model wizard).
int s_importGroupOverride = 0;

bool shiftHeld() { return Core_Keys::KeyboardModifiers().testFlag(Qt::ShiftModifier); }

void placeAt(Shape *shape, const Point2 &point, ALIGN_H alignH, ALIGN_V alignV)
{
    const Point2 corner = shape->GetBounds()->GetCorner(alignH, alignV);
    shape->Translate(point - corner);
}

void setLayerDeep(Shape *shape, Layer *layer)
{
    shape->SetLayer(layer);
    if (shape->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            setLayerDeep(child, layer);
    }
}

QList<Shape *> currentPageShapes(const Project *project)
{
    QList<Shape *> shapes;
    const MinList *list = project->PageShapes(project->CurrentPage());
    for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
        shapes.append(static_cast<Shape *>(n));
    return shapes;
}

QString itemsOf(const QStringList &extensions)
{
    QStringList items;
    for (const QString &extension : extensions)
        items.append(QStringLiteral("*.") + extension);
    return items.join(QLatin1Char(' '));
}

} // namespace

Point2 MainWindow::ViewCentre() const { return m_ui->ewEdit->ViewCenter(); }

QStringList MainWindow::BuildImportFilterList()
{
    const QString images = itemsOf(TranslatorDescriptor::GetImageFormats());
    const QString models = itemsOf(TranslatorDescriptor::GetModelFormats());
    const QString pcb = GerberImportWizard::FileFilter();
    QStringList vector;
    for (const TranslatorDescriptor *format : TranslatorDescriptor::All()) {
        if (!format->CanImport())
            continue;
        for (const QString &extension : format->Extensions()) {
            if (TranslatorDescriptor::GetModelFormats().contains(extension, Qt::CaseInsensitive)
                || TranslatorDescriptor::UsesAbsoluteCoordinates(extension))
                continue;
            vector.append(QStringLiteral("*.") + extension);
        }
    }
    const QString vectors = vector.join(QLatin1Char(' '));
    return { tr("All supported (%1)")
                 .arg(QStringList { vectors, images, models, pcb }.join(QLatin1Char(' '))),
             tr("Image files (%1)").arg(images), tr("Vector files (%1)").arg(vectors),
             tr("3D object files (%1)").arg(models), tr("PCB files (%1)").arg(pcb) };
}

void MainWindow::on_actionImport_triggered() { ImportFile(); }

void MainWindow::ImportFile()
{
    const QStringList filters = BuildImportFilterList();
    int filterIndex = 0;
    Preferences *prefs = Globs::Prefs();
    const QStringList paths
        = Globs::GetFilename(this, tr("Import a file"), filters, filterIndex,
                             prefs ? prefs->LastImportPath : QString(), CZOpenMode_OpenMany);
    if (paths.isEmpty())
        return;
    if (prefs)
        prefs->LastImportPath = QFileInfo(paths.first()).absolutePath();
    const Point2 centre = ViewCentre();
    if (GerberImportWizard::IsPCBFileSet(paths)) {
        ImportPCBFiles(paths, centre);
        return;
    }
    for (const QString &path : paths)
        ImportFile(path, centre, true, false, ALIGN_HCENTER, ALIGN_VCENTER);
}

QString MainWindow::GetImportBitmapPath()
{
    const QStringList filters {
        tr("Image files (%1)").arg(itemsOf(TranslatorDescriptor::GetImageFormats()))
    };
    int filterIndex = 0;
    const Preferences *prefs = Globs::Prefs();
    const QStringList paths
        = Globs::GetFilename(this, tr("Import an image"), filters, filterIndex,
                             prefs ? prefs->LastImportPath : QString(), CZOpenMode_OpenOne);
    return paths.value(0);
}

bool MainWindow::ImportFile(const QString &path, const Point2 &point, bool addUndo, bool noQuestion,
                            ALIGN_H alignH, ALIGN_V alignV)
{
    Project *project = ENG.project;
    if (!project)
        return false;
    const QFileInfo info(path);
    const QString baseName = info.fileName().section(QLatin1Char('.'), 0, 0);
    const QString suffix = info.suffix().toLower();

    if (suffix == u"rane" && project->GetShapeCount() == 0 && !noQuestion
        && project->PageCount() == 1) {
        const int choice = Core_Message::ShowWarnThreeChoices(
            tr("Import %1 Project?").arg(importAppName()),
            tr("You are about to import the vectors from another %1 project into your\nempty "
               "project. This will lose the cut settings and import ONLY the shapes.\nDid you "
               "mean to 'Open' the project file instead?")
                .arg(importAppName()),
            tr("&Open"), tr("&Import"), tr("&Cancel"), 0, this);
        if (choice == 2)
            return true;
        if (choice == 0) {
            OpenProject(path, true, true);
            return true;
        }
    }
    if ((suffix == u"rane" || suffix == u"czrn2" || suffix == u"czrn")
        && ImportProjectPages(path, addUndo))
        return true;

    const Preferences *prefs = Globs::Prefs();
    Point2 target = point;
    if (prefs && prefs->CenterImportedShapes)
        target = ENG.workspace.WorkpieceSize() * 0.5f;
    Shape *result = ImportFileShapes(path, target, true, alignH, alignV);
    if (!result)
        return false;

    const bool select = !prefs || prefs->SelectImportedShapes;
    const bool group = result->GetType() == ShapeType::Group;
    if (addUndo) {
        UndoSystem *undo = Globs::Undo();
        undo->BeginGroup();
        auto *record = new UndoImportShape(result, tr("Import ") + baseName, select, nullptr);
        undo->AddUndo(record);
        if (group && s_importGroupOverride != 1
            && (s_importGroupOverride == 2 || !(prefs && prefs->GroupImportedShapes)))
            undo->AddUndo(new UndoUngroupShapes({ static_cast<GroupShape *>(result) }, select));
        undo->SetGroupName(record->GetName());
        undo->EndGroup();
    } else {
        project->AddShape(result, true);
        if (group) {
            // Opened as a project: the shapes stand alone, none selected.
            std::unique_ptr<UndoNode>(
                new UndoUngroupShapes({ static_cast<GroupShape *>(result) }, true));
            std::unique_ptr<UndoNode>(new UndoChangeSelection(QList<Shape *>()));
        }
    }
    project->ReShare();
    if (addUndo) {
        project->modified = true;
        SendLaserEvent(LE_DOCUMENT_CHANGED);
        StartAutoSaveTimer();
    }
    return true;
}

Shape *MainWindow::ImportFileShapes(const QString &path, const Point2 &point, bool place,
                                    ALIGN_H alignH, ALIGN_V alignV)
{
    s_importGroupOverride = 0;
    const QFileInfo info(path);
    const QString baseName = info.completeBaseName();
    const QString suffix = info.suffix();

    if (TranslatorDescriptor::IsImageFile(path)) {
        auto image = std::make_unique<BitmapShape>();
        image->SetLayer(Core_CutPalette::GetLayer(ENG.model.paletteIndex));
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly) && file.size() <= LargeImageBytes)
            bytes = file.readAll();
        QString reason;
        if (!bytes.isEmpty() && image->LoadFrom(bytes, true, true, &reason)) {
            image->File = info.absoluteFilePath();
            if (!shiftHeld())
                placeAt(image.get(), point, alignH, alignV);
            return image.release();
        }
        const QString text = info.size() > LargeImageBytes
            ? tr("Unable to open image '%1.%2', file is possibly too large or corrupt")
            : tr("Unable to open image '%1.%2', file is possibly corrupt");
        Core_Message::ShowError(
            tr("Open failed"),
            text.arg(Core_Message::Escaped(baseName), Core_Message::Escaped(suffix)));
        return nullptr;
    }

    std::unique_ptr<Translator> translator = TranslatorDescriptor::GetTranslatorFor(suffix, true);
    if (!translator) {
        Core_Message::ShowError(tr("Open failed"),
                                tr("%1 doesn't recognize the extension %2\nin filename: %3")
                                    .arg(importAppName(), Core_Message::Escaped(suffix),
                                         Core_Message::Escaped(info.absoluteFilePath())));
        return nullptr;
    }
    translator->fileName = info.absoluteFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Core_Message::ShowError(
            tr("Open failed"),
            tr("There was an error opening %1").arg(Core_Message::Escaped(path)));
        return nullptr;
    }
    const qint64 size = file.size();
    uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    if (!bytes) {
        // Said, where the reader would have returned in silence: the user
        // chose this file and should learn why nothing came of it.
        Core_Message::ShowError(
            tr("Open failed"),
            tr("The file '%1' is empty or could not be read.").arg(Core_Message::Escaped(path)));
        return nullptr;
    }

    Shape *result = nullptr;
    QElapsedTimer timer;
    timer.start();
    {
        // A set's files report into the set's dialog; a lone file gets its own.
        std::optional<QProgressDialog> dialog;
        QProgressDialog *target = s_pcb.progress;
        int base = 0;
        if (target) {
            target->setLabelText(tr("Importing %1 (%2 of %3)...")
                                     .arg(info.fileName())
                                     .arg(s_pcb.fileIndex + 1)
                                     .arg(s_pcb.fileCount));
            base = s_pcb.fileIndex * PercentPerFile;
        } else {
            dialog.emplace(this);
            dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
            dialog->setWindowTitle(tr("Importing"));
            dialog->setLabelText(tr("Importing %1...").arg(info.fileName()));
            dialog->setRange(0, 100);
            dialog->setMinimumWidth(300);
            dialog->setMinimumDuration(
                TranslatorDescriptor::GetGerberFormats().contains(suffix, Qt::CaseInsensitive)
                    ? 0
                    : 300);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setAutoReset(false);
            dialog->setAutoClose(false);
            target = &*dialog;
        }
        QPointer<QProgressDialog> shown(target);
        translator->progress = [shown, base](int done, int total) {
            if (!shown)
                return false;
            if (total > 0)
                shown->setValue(base + int(qint64(done) * PercentPerFile / total));
            QCoreApplication::processEvents();
            return shown && !shown->wasCanceled();
        };
        bool imported = false;
        try {
            result = translator->Import(reinterpret_cast<const char *>(bytes), size);
            imported = true;
            translator->progress = {};
            if (dialog)
                dialog->reset();
            if (result && s_pcb.paletteSlot >= 0)
                setLayerDeep(result, Core_CutPalette::GetLayer(s_pcb.paletteSlot));
            if (!result) {
                ProtocolMessage(0, tr("Nothing imported"));
            } else {
                if (DoLogging)
                    qDebug() << "Import:" << timer.elapsed() << "ms";
                ProtocolMessage(0, tr("File imported in %1 milliseconds").arg(timer.elapsed()));
            }
        } catch (...) {
            translator->progress = {};
            if (!imported)
                result = nullptr;
            Core_Message::ShowError(tr("Import Crash"),
                                    tr("The import failed spectacularly.\nThe crash has been "
                                       "averted, but we recommend that you save and restart %1.")
                                        .arg(importAppName()));
        }
    }
    file.unmap(bytes);
    file.close();
    translator.reset();
    if (!result)
        return nullptr;

    const bool absolute = TranslatorDescriptor::UsesAbsoluteCoordinates(suffix);
    if (place && !absolute) {
        if (!shiftHeld())
            placeAt(result, point, alignH, alignV);
    } else if (absolute && !s_pcb.progress) {
        const Rect2 bounds = *result->GetBounds();
        const Point2 size = Globs::CurrentSize();
        const QPointF offset = ENG.workspace.WorkspaceOffset();
        const float ox = float(offset.x());
        const float oy = float(offset.y());
        const bool outside = size.x > 0 && size.y > 0
            && (bounds.x < -ox || bounds.y < -oy || bounds.x + bounds.w > size.x - ox
                || bounds.y + bounds.h > size.y - oy);
        if (outside) {
            qDebug() << "Import: placed outside the workspace at" << bounds.x << bounds.y
                     << bounds.w << bounds.h << "- workspace is" << size.x << "x" << size.y
                     << "from" << -ox << "," << -oy;
            const qint64 now = Core_Clock::MonotonicMs();
            const bool show
                = s_outsideWarningAtMs < 0 || now - s_outsideWarningAtMs >= OutsideWarningQuietMs;
            s_outsideWarningAtMs = now;
            if (show) {
                Core_Message::ShowWarn(
                    tr("Imported outside the workspace"),
                    tr("%1 was placed at the coordinates stored in the file, so that it lines up "
                       "with the other layers of the same board.\n\nPart or all of it falls "
                       "outside the current workspace (%2 x %3 mm).\n\nSelect every layer of the "
                       "board together before moving them - moving them separately will pull "
                       "them out of alignment.")
                        .arg(Core_Message::Escaped(info.fileName()))
                        .arg(double(size.x), 0, 'f', 1)
                        .arg(double(size.y), 0, 'f', 1));
            }
        }
    }

    const Preferences *prefs = Globs::Prefs();
    if (result->GetType() == ShapeType::Group && prefs && prefs->GroupImportedShapes) {
        auto *group = static_cast<GroupShape *>(result);
        Shape *child = group->FirstChild();
        if (child && !GroupShape::NextSibling(child)) {
            group->RemoveShape(child, false);
            child->SetXForm(child->XForm * group->XForm);
            delete group;
            return child;
        }
    }
    return result;
}

bool MainWindow::ImportProjectPages(const QString &path, bool addUndo)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<Project::czPage> pages;
    {
        Project source;
        const bool read = source.ReadImportPages(&file);
        file.close();
        if (!read || source.PageCount() < 2)
            return false;
        pages.reserve(source.PageCount());
        while (source.PageCount() > 0)
            pages.append(source.TakePageAt(0));
    }
    Project *project = ENG.project;
    if (addUndo) {
        UndoSystem *undo = Globs::Undo();
        undo->BeginGroup();
        undo->AddUndo(new UndoImportPages(pages));
        undo->SetGroupName(tr("Import Pages"));
        undo->EndGroup();
    } else if (project) {
        int index = project->PageCount();
        if (!project->FirstShape()) {
            index = project->CurrentPage();
            Project::czPage empty = project->TakePageAt(index);
            delete empty.shapes;
        }
        for (int k = 0; k < pages.size(); ++k)
            project->InsertPageAt(index + k, pages.at(k));
        project->SetCurrentPage(index);
        project->modified = true;
        SendLaserEvent(LE_PROJECT_RELOAD);
    }
    if (project)
        project->ReShare();
    return true;
}

bool MainWindow::ImportPCBFiles(const QList<QString> &paths, const Point2 &point)
{
    GerberImportWizard wizard(paths, this);
    if (Core_Prompt::RunModal(&wizard) != QDialog::Accepted)
        return false;
    const QList<GerberImportEntry> rows = wizard.Entries();
    if (rows.isEmpty() || !ENG.project)
        return false;

    QProgressDialog dialog(this);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.setWindowTitle(tr("Importing"));
    dialog.setRange(0, PercentPerFile * int(rows.size()));
    dialog.setMinimumWidth(300);
    dialog.setMinimumDuration(0);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setValue(0);
    s_pcb.progress = &dialog;
    s_pcb.fileCount = int(rows.size());

    UndoSystem *undo = Globs::Undo();
    undo->BeginGroup();
    int imported = 0;
    QList<QList<Shape *>> rowShapes;
    QList<Shape *> all;
    for (int i = 0; i < rows.size(); ++i) {
        s_pcb.fileIndex = i;
        s_pcb.paletteSlot = rows.at(i).paletteSlot;
        const QList<Shape *> before = currentPageShapes(ENG.project);
        const QSet<Shape *> noted(before.begin(), before.end());
        const bool ok
            = ImportFile(rows.at(i).path, point, true, false, ALIGN_HCENTER, ALIGN_VCENTER);
        QList<Shape *> added;
        for (Shape *shape : currentPageShapes(ENG.project)) {
            if (!noted.contains(shape))
                added.append(shape);
        }
        rowShapes.append(added);
        all += added;
        dialog.setValue((i + 1) * PercentPerFile);
        if (ok)
            ++imported;
        if (dialog.wasCanceled())
            break;
    }

    int outlineRow = -1;
    for (int i = 0; i < rowShapes.size() && outlineRow < 0; ++i) {
        if (!rows.at(i).isDrill && rows.at(i).function == GerberImportEntry::BoardOutline
            && !rowShapes.at(i).isEmpty())
            outlineRow = i;
    }
    if (outlineRow >= 0) {
        QList<Shape *> copies;
        for (int d = 0; d < rowShapes.size(); ++d) {
            if (!rows.at(d).receivesOutline || rowShapes.at(d).isEmpty())
                continue;
            for (Shape *shape : rowShapes.at(outlineRow)) {
                Shape *copy = shape->Copy(nullptr);
                setLayerDeep(copy, Core_CutPalette::GetLayer(rows.at(d).paletteSlot));
                copies.append(copy);
            }
        }
        if (!copies.isEmpty()) {
            undo->AddUndo(new UndoAddNewShapes(copies, nullptr, true));
            all += copies;
        }
    }
    if (!all.isEmpty()) {
        Rect2 board = *all.first()->GetBounds();
        for (Shape *shape : std::as_const(all))
            board.Include(*shape->GetBounds());
        const Point2 centre = ENG.workspace.WorkpieceSize() * 0.5f;
        undo->AddUndo(new UndoMoveShapes(all, centre - board.GetCenter()));
        const Preferences *prefs = Globs::Prefs();
        if (prefs && prefs->SelectImportedShapes)
            undo->AddUndo(new UndoChangeSelection(all));
    }
    undo->SetGroupName(tr("Import PCB"));
    undo->EndGroup();

    s_pcb = PCBImportState();
    dialog.reset();
    return imported > 0;
}

bool MainWindow::ImportPCBUrlList(const QMimeData *mime, const Point2 &point)
{
    if (!mime)
        return false;
    QStringList paths;
    for (const QUrl &url : mime->urls()) {
        const QString local = url.toLocalFile();
        if (local.isEmpty())
            return false;
        paths.append(local);
    }
    if (!GerberImportWizard::IsPCBFileSet(paths))
        return false;
    ImportPCBFiles(paths, point);
    return true;
}
