#include "UndoPageRecords.h"

#include "document/ShapeIterator.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/MinList.h"
#include "document/OperationsManager.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"

#include <QCoreApplication>

#include <algorithm>

std::function<void()> UndoPageRecord::s_commitPendingEdits;

namespace {

QList<Shape *> pageRecordsTopLevel(const Project *project, int page)
{
    QList<Shape *> shapes;
    const MinList *list = project->PageShapes(page);
    for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
        shapes.append(static_cast<Shape *>(n));
    return shapes;
}

void pageRecordsUncacheAll()
{
    if (OperationsManager *manager = Globs::Operations())
        manager->UncacheAll();
}

void pageRecordsCommit()
{
    if (UndoPageRecord::s_commitPendingEdits)
        UndoPageRecord::s_commitPendingEdits();
}

} // namespace

void UndoPageRecords_DeletePage(Project::czPage &page)
{
    // The list owns its shapes.
    delete page.shapes;
    page = Project::czPage();
}

UndoPageRecord::UndoPageRecord()
{
    pageRecordsCommit();
    if (const Project *project = Globs::Proj())
        m_previousPage = project->CurrentPage();
    m_previousSelection = Core_MainSelection::Shapes();
}

void UndoPageRecord::clearSelection() { Core_MainSelection::Replace({}); }

void UndoPageRecord::restoreSelection() const { Core_MainSelection::Replace(m_previousSelection); }

void UndoPageRecord::pagesChanged()
{
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

// --- Add, change, duplicate -----------------------------------------------------------------

UndoAddPage::UndoAddPage(int index)
    : m_requested(index)
{
    Redo();
}

UndoAddPage::~UndoAddPage() { UndoPageRecords_DeletePage(m_held); }

void UndoAddPage::Redo()
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    clearSelection();
    if (m_held.shapes) {
        project->InsertPageAt(m_index, m_held);
        m_held = Project::czPage();
    } else {
        m_index = m_requested < 0 ? project->AddPage() : project->AddPageAt(m_requested);
    }
    project->SetCurrentPage(m_index);
    pagesChanged();
}

void UndoAddPage::Undo()
{
    Project *project = Globs::Proj();
    if (!project || m_index < 0)
        return;
    m_held = project->TakePageAt(m_index);
    project->SetCurrentPage(m_previousPage);
    restoreSelection();
    pagesChanged();
}

UndoChangePage::UndoChangePage(int page)
    : m_page(page)
{
    Redo();
}

void UndoChangePage::Redo()
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    clearSelection();
    project->SetCurrentPage(m_page);
    project->modified = true;
    SendLaserEvent(LE_PROJECT_RELOAD);
}

void UndoChangePage::Undo()
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    project->SetCurrentPage(m_previousPage);
    restoreSelection();
    project->modified = true;
    SendLaserEvent(LE_PROJECT_RELOAD);
}

UndoDuplicatePage::UndoDuplicatePage(int source)
    : m_source(source)
{
    Redo();
}

UndoDuplicatePage::~UndoDuplicatePage() { UndoPageRecords_DeletePage(m_held); }

void UndoDuplicatePage::Redo()
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    clearSelection();
    if (m_held.shapes) {
        project->InsertPageAt(m_index, m_held);
        m_held = Project::czPage();
        for (Shape *shape : pageRecordsTopLevel(project, m_index))
            shape->UpdateRefCounts(+1);
    } else {
        m_index = project->DuplicatePageAt(m_source);
    }
    if (m_index >= 0)
        project->SetCurrentPage(m_index);
    pagesChanged();
}

void UndoDuplicatePage::Undo()
{
    Project *project = Globs::Proj();
    if (!project || m_index < 0)
        return;
    for (Shape *shape : pageRecordsTopLevel(project, m_index))
        shape->UpdateRefCounts(-1);
    m_held = project->TakePageAt(m_index);
    project->SetCurrentPage(m_previousPage);
    restoreSelection();
    pagesChanged();
}

// --- Import ---------------------------------------------------------------------------------

UndoImportPages::UndoImportPages(const QList<Project::czPage> &pages)
    : m_pages(pages)
    , m_count(int(pages.size()))
{
    if (const Project *project = Globs::Proj()) {
        QSet<Shape *> shapes;
        project->GetShapesOnCurrentPage(shapes);
        if (shapes.isEmpty()) {
            m_replaceEmpty = true;
            m_emptyIndex = project->CurrentPage();
        }
    }
    Redo();
}

UndoImportPages::~UndoImportPages()
{
    if (m_holdsPages) {
        for (Project::czPage &page : m_pages)
            UndoPageRecords_DeletePage(page);
    }
    UndoPageRecords_DeletePage(m_empty);
}

void UndoImportPages::Redo()
{
    Project *project = Globs::Proj();
    if (!project || !m_holdsPages || m_count == 0)
        return;
    clearSelection();
    if (m_replaceEmpty) {
        m_empty = project->TakePageAt(m_emptyIndex);
        m_insertAt = m_emptyIndex;
    } else {
        m_insertAt = project->PageCount();
    }
    for (int i = 0; i < m_pages.size(); ++i)
        project->InsertPageAt(m_insertAt + i, m_pages.at(i));
    m_pages.clear();
    m_holdsPages = false;
    project->SetCurrentPage(m_insertAt);
    pagesChanged();
}

void UndoImportPages::Undo()
{
    Project *project = Globs::Proj();
    if (!project || m_holdsPages || m_count == 0)
        return;
    m_pages.resize(m_count);
    for (int n = m_count; n >= 1; --n)
        m_pages[n - 1] = project->TakePageAt(m_insertAt + n - 1);
    if (m_replaceEmpty && m_empty.shapes) {
        project->InsertPageAt(m_emptyIndex, m_empty);
        m_empty = Project::czPage();
    }
    m_holdsPages = true;
    project->SetCurrentPage(m_previousPage);
    restoreSelection();
    pagesChanged();
}

// --- Move, remove, rename -----------------------------------------------------------------------

UndoMovePage::UndoMovePage(int from, int to)
    : m_from(from)
    , m_to(to)
{
    pageRecordsCommit();
    Redo();
}

void UndoMovePage::Redo()
{
    if (Project *project = Globs::Proj()) {
        project->MovePage(m_from, m_to);
        SendLaserEvent(LE_PROJECT_RELOAD);
        SendLaserEvent(LE_DOCUMENT_CHANGED);
    }
}

void UndoMovePage::Undo()
{
    if (Project *project = Globs::Proj()) {
        project->MovePage(m_to, m_from);
        SendLaserEvent(LE_PROJECT_RELOAD);
        SendLaserEvent(LE_DOCUMENT_CHANGED);
    }
}

bool UndoMovePage::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_MovePage)
        return false;
    auto *other = static_cast<UndoMovePage *>(previous);
    if (other->m_to != m_from)
        return false;
    m_from = other->m_from;
    return true;
}

UndoRemovePage::UndoRemovePage(int index)
    : m_index(index)
{
    Redo();
}

UndoRemovePage::~UndoRemovePage() { UndoPageRecords_DeletePage(m_held); }

void UndoRemovePage::Redo()
{
    Project *project = Globs::Proj();
    if (!project || m_index < 0 || m_index >= project->PageCount() || project->PageCount() < 2)
        return;
    clearSelection();
    m_held = project->TakePageAt(m_index);
    pageRecordsUncacheAll();
    project->SetCurrentPage(std::clamp(project->CurrentPage(), 0, project->PageCount() - 1));
    project->ApplyActivePageSettings();
    pagesChanged();
}

void UndoRemovePage::Undo()
{
    Project *project = Globs::Proj();
    if (!project || !m_held.shapes)
        return;
    project->InsertPageAt(m_index, m_held);
    m_held = Project::czPage();
    pageRecordsUncacheAll();
    project->SetCurrentPage(m_previousPage);
    project->ApplyActivePageSettings();
    restoreSelection();
    pagesChanged();
}

UndoRenamePage::UndoRenamePage(int index, const QString &name)
    : m_index(index)
    , m_new(name)
{
    if (const Project *project = Globs::Proj())
        m_old = project->PageRawName(index);
    Redo();
}

void UndoRenamePage::apply(const QString &name)
{
    Project *project = Globs::Proj();
    if (!project || m_index < 0 || m_index >= project->PageCount())
        return;
    project->SetPageName(m_index, name);
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoRenamePage::Redo() { apply(m_new); }

void UndoRenamePage::Undo() { apply(m_old); }

// --- Moving shapes to a page ----------------------------------------------------------------

QSet<Shape *> UndoMoveShapesToPage::MovingRoots(const QList<Shape *> &shapes)
{
    QSet<Shape *> roots;
    for (Shape *shape : shapes) {
        Shape *root = shape ? shape->RootParent() : nullptr;
        if (root && !root->HasFlag(ShapeFlag::locked))
            roots.insert(root);
    }
    Project *project = Globs::Proj();
    if (roots.isEmpty() || !project)
        return roots;
    // Moving the source of an array takes the array along.
    ShapeIterator it(project->FirstShape());
    for (Shape *shape = *it; shape; it.Next(true), shape = *it) {
        Shape *array = shape->array;
        if (array && roots.contains(shape->RootParent())) {
            Shape *arrayRoot = array->RootParent();
            if (!arrayRoot->HasFlag(ShapeFlag::locked))
                roots.insert(arrayRoot);
        }
    }
    return roots;
}

bool UndoMoveShapesToPage::CanMove(const QList<Shape *> &shapes)
{
    Project *project = Globs::Proj();
    if (!project)
        return false;
    const QSet<Shape *> roots = MovingRoots(shapes);
    if (roots.isEmpty())
        return false;
    const auto moving = [&](const Shape *s) { return roots.contains(s->RootParent()); };
    ShapeIterator it(project->FirstShape());
    for (Shape *shape = *it; shape; it.Next(true), shape = *it) {
        if (shape->HasFlag(ShapeFlag::isUsed) && shape->usedBy
            && moving(shape->usedBy) != moving(shape))
            return false;
        if (shape->array && moving(shape->array) != moving(shape))
            return false;
    }
    return true;
}

QString UndoMoveShapesToPage::RefusalText()
{
    return QCoreApplication::translate(
        "MoveToPage",
        "Can't move: shapes are locked, or a linked shape (text path, crop boundary) isn't "
        "selected");
}

UndoMoveShapesToPage::UndoMoveShapesToPage(const QList<Shape *> &shapes, int targetPage)
    : m_target(targetPage)
{
    Project *project = Globs::Proj();
    if (!project)
        return;
    m_source = project->CurrentPage();
    m_selection = shapes;
    const QSet<Shape *> roots = MovingRoots(shapes);
    Shape *before = nullptr;
    for (Shape *shape : pageRecordsTopLevel(project, m_source)) {
        if (roots.contains(shape)) {
            m_moved.append(shape);
            m_predecessors.append(before);
        }
        before = shape;
    }
    Redo();
}

bool UndoMoveShapesToPage::PagesValid() const
{
    const Project *project = Globs::Proj();
    return project && !m_moved.isEmpty() && m_source >= 0 && m_target >= 0
        && m_source < project->PageCount() && m_target < project->PageCount()
        && m_source != m_target;
}

void UndoMoveShapesToPage::Redo()
{
    Project *project = Globs::Proj();
    if (!PagesValid())
        return;
    Core_MainSelection::Replace({});
    for (Shape *shape : std::as_const(m_moved)) {
        project->RemoveShapeFromPage(shape, false, m_source);
        project->AddShapeToPage(shape, false, m_target, false, nullptr);
    }
    pageRecordsUncacheAll();
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoMoveShapesToPage::Undo()
{
    Project *project = Globs::Proj();
    if (!PagesValid())
        return;
    const QList<Shape *> onSource = pageRecordsTopLevel(project, m_source);
    QSet<Shape *> present(onSource.cbegin(), onSource.cend());
    for (int i = 0; i < m_moved.size(); ++i) {
        Shape *shape = m_moved.at(i);
        Shape *before = m_predecessors.at(i);
        project->RemoveShapeFromPage(shape, false, m_target);
        if (before && present.contains(before))
            project->AddShapeToPage(shape, false, m_source, false, before);
        else
            project->AddShapeToPage(shape, false, m_source, true, nullptr);
        present.insert(shape);
    }
    project->SetCurrentPage(m_source);
    pageRecordsUncacheAll();
    Core_MainSelection::Replace(m_selection);
    SendLaserEvent(LE_PROJECT_RELOAD);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

// --- Nesting onto new pages -------------------------------------------------------------------

QList<Shape *> PageNestData::rootShapes(const QList<Shape *> &shapes)
{
    QList<Shape *> roots;
    for (Shape *shape : shapes) {
        Shape *root = shape ? shape->RootParent() : nullptr;
        if (root && !roots.contains(root))
            roots.append(root);
    }
    return roots;
}

UndoNestToPages::UndoNestToPages(std::vector<PageNestData> pages)
    : m_pages(std::move(pages))
{
    Redo();
}

void UndoNestToPages::Redo()
{
    Project *project = Globs::Proj();
    if (!project || m_pages.empty() || m_applied)
        return;
    clearSelection();
    for (PageNestData &entry : m_pages) {
        entry.pageIndex = project->AddPage();
        if (!entry.name.isEmpty())
            project->SetPageName(entry.pageIndex, project->MakeUniquePageName(entry.name));
        project->SetCurrentPage(entry.pageIndex);
        entry.hadContainer = entry.container != nullptr;
        if (entry.container)
            project->AddShape(entry.container.release(), true);
        for (Shape *shape : std::as_const(entry.shapes)) {
            project->RemoveShape(shape, false);
            project->AddShape(shape, false);
        }
    }
    m_applied = true;
    project->SetCurrentPage(m_previousPage);
    pagesChanged();
}

void UndoNestToPages::Undo()
{
    Project *project = Globs::Proj();
    if (!project || m_pages.empty() || !m_applied)
        return;
    for (auto entry = m_pages.rbegin(); entry != m_pages.rend(); ++entry) {
        project->SetCurrentPage(entry->pageIndex);
        for (Shape *shape : std::as_const(entry->shapes))
            project->RemoveShape(shape, false);
        if (entry->hadContainer) {
            Shape *container = project->FirstShape();
            if (container) {
                project->RemoveShape(container, true);
                entry->container.reset(container);
            }
        }
        project->RemovePage(entry->pageIndex);
        entry->pageIndex = -1;
        project->SetCurrentPage(m_previousPage);
        for (Shape *shape : std::as_const(entry->shapes))
            project->AddShape(shape, false);
    }
    m_applied = false;
    project->SetCurrentPage(m_previousPage);
    restoreSelection();
    pagesChanged();
}
