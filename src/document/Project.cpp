#include "Project.h"

#include "ProjectFileState.h"
#include "ShapeIterator.h"

#include "settings/DebugLog.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/MinList.h"
#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "shapeops/ShapeCopier.h"
#include "shapes/BarCodeShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/TextShape.h"
#include "core/Layer.h"

#include <QRegularExpression>

std::function<Rect2()> Project::s_currentViewBounds;
std::function<void(const Rect2 &)> Project::s_setViewBounds;
std::function<void(Project *, CutSetting *, int, const QList<Shape *> &)>
    Project::s_deleteLayerUndo;
std::function<void()> Project::s_saveDeviceDockState;

namespace {

Project::czPage newProjectPage(const QString &name)
{
    Project::czPage page;
    page.name = name;
    page.shapes = new MinList;
    page.shapes->ownsNodes = true;
    return page;
}

void markFirstOperationTabsDirty(Shape *s)
{
    if (CutSetting *cut = s->GetCut())
        cut->tabsDirty = true;
}

} // namespace

bool Project::PageSettings::operator==(const PageSettings &o) const
{
    return stockWidth == o.stockWidth && stockHeight == o.stockHeight && thickness == o.thickness
        && origin == o.origin && zZero == o.zZero && device == o.device && units == o.units
        && safeZ == o.safeZ && retractZ == o.retractZ && pocketLift == o.pocketLift
        && useRetract == o.useRetract;
}

Project::Project()
{
    baseSettings.stockWidth = 100.0f;
    baseSettings.stockHeight = 100.0f;
    baseSettings.thickness = 10.0f;
    pages.append(newProjectPage(tr("Page %1").arg(1)));
    appVersion = VersionString;
}

Project::~Project()
{
    // The images of this project's shapes live in its own cache, whichever
    // project is current.
    BitmapCache *previous = BitmapCache::Current();
    BitmapCache::SetCurrent(&bitmapCache);
    for (czPage &page : pages) {
        deletePageShapes(page.shapes);
        page.shapes = nullptr;
    }
    for (const QString &key : std::as_const(m_imageListKeys))
        bitmapCache.RemoveImage(key);
    BitmapCache::SetCurrent(previous == &bitmapCache ? nullptr : previous);
    pages.clear();
    associations.clear();
    m_primCache.Clear();
    m_vertCache.Clear();
}

void Project::deletePageShapes(MinList *list)
{
    if (!list)
        return;
    while (list->head) {
        MinNode *node = list->RemNode(list->head);
        delete static_cast<Shape *>(node);
    }
    delete list;
}

void Project::MakeBitmapCacheCurrent(bool current)
{
    if (current)
        BitmapCache::SetCurrent(&bitmapCache);
    else if (BitmapCache::Current() == &bitmapCache)
        BitmapCache::SetCurrent(nullptr);
}

// --- Current page and view ------------------------------------------------------

MinList *Project::PageShapes(int i) const
{
    if (i < 0 || i >= pages.size())
        return nullptr;
    return pages.at(i).shapes;
}

int Project::pageIndexOfList(const MinList *list) const
{
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).shapes == list)
            return i;
    }
    return -1;
}

void Project::SetCurrentPage(int n)
{
    int page = std::max(n, 0);
    if (page >= pages.size())
        page = int(pages.size()) - 1;
    if (page == currentPage) {
        if (page < 0 || !viewedPageShapes || viewedPageShapes == pages.at(page).shapes)
            return;
    }
    SaveCurrentPageView();
    currentPage = page;
    ENG.operations->UncacheAll();
    ApplyActivePageSettings();
    if (Globs::Proj() == this && s_setViewBounds && currentPage >= 0
        && currentPage < pages.size()) {
        viewedPageShapes = pages.at(currentPage).shapes;
        if (pages.at(currentPage).hasViewBounds)
            s_setViewBounds(pages.at(currentPage).viewBounds);
    }
}

void Project::SaveCurrentPageView()
{
    if (Globs::Proj() != this || !s_currentViewBounds)
        return;
    if (!viewedPageShapes && currentPage >= 0 && currentPage < pages.size())
        viewedPageShapes = pages.at(currentPage).shapes;
    int target = currentPage;
    if (viewedPageShapes) {
        target = pageIndexOfList(viewedPageShapes);
        if (target < 0)
            return;
    }
    if (target < 0 || target >= pages.size())
        return;
    const Rect2 view = s_currentViewBounds();
    if (!(view.w > 0.0f) || !(view.h > 0.0f))
        return;
    pages[target].viewBounds = view;
    pages[target].hasViewBounds = true;
}

void Project::RestoreCurrentPageView()
{
    if (Globs::Proj() != this || !s_setViewBounds || currentPage < 0 || currentPage >= pages.size())
        return;
    viewedPageShapes = pages.at(currentPage).shapes;
    if (pages.at(currentPage).hasViewBounds)
        s_setViewBounds(pages.at(currentPage).viewBounds);
}

Shape *Project::FirstShape() const
{
    const MinList *list = PageShapes(currentPage);
    return list ? static_cast<Shape *>(list->head) : nullptr;
}

Shape *Project::LastShape() const
{
    const MinList *list = PageShapes(currentPage);
    return list ? static_cast<Shape *>(list->tail) : nullptr;
}

// --- Pages ------------------------------------------------------------------------

int Project::AddPage()
{
    const int index = int(pages.size());
    pages.append(newProjectPage(MakeUniquePageName(tr("Page %1").arg(index + 1))));
    modified = true;
    return index;
}

int Project::AddPageAt(int i)
{
    const int index = std::min(std::max(i, 0), int(pages.size()));
    pages.insert(index, newProjectPage(MakeUniquePageName(tr("Page %1").arg(index + 1))));
    modified = true;
    return index;
}

QString Project::MakeUniquePageName(const QString &name) const
{
    auto taken = [this](const QString &candidate) {
        for (int i = 0; i < pages.size(); ++i) {
            if (PageName(i) == candidate)
                return true;
        }
        return false;
    };
    if (!taken(name))
        return name;
    for (int k = 1;; ++k) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(k);
        if (!taken(candidate))
            return candidate;
    }
}

QString Project::duplicateName(const QString &source) const
{
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\(\\d+\\)$"));
    const QRegularExpressionMatch match = numbered.match(source);
    const QString base = match.hasMatch() ? match.captured(1) : source;
    for (int k = 1;; ++k) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(k);
        bool taken = false;
        for (int i = 0; i < pages.size() && !taken; ++i)
            taken = PageName(i) == candidate;
        if (!taken)
            return candidate;
    }
}

int Project::DuplicatePageAt(int i)
{
    if (i < 0 || i >= pages.size())
        return -1;
    QList<Shape *> sources;
    for (MinNode *n = pages.at(i).shapes ? pages.at(i).shapes->head : nullptr; n; n = n->next)
        sources.append(static_cast<Shape *>(n));

    ShapeCopier copier(this, ShapeCopier::CopyOperations);
    copier.CopyShapes(sources, 0);
    copier.FixAssociations();
    copier.FixArrays();

    czPage page = newProjectPage(duplicateName(PageName(i)));
    for (Shape *copy : copier.Output()) {
        page.shapes->AddNode(page.shapes->tail, copy);
        copy->UpdateRefCounts(+1);
        markFirstOperationTabsDirty(copy);
    }
    page.hasOverrides = pages.at(i).hasOverrides;
    page.overrides = pages.at(i).overrides;
    pages.insert(i + 1, page);
    copier.SetAssociations();
    modified = true;
    return i + 1;
}

void Project::RemovePage(int i)
{
    if (i < 0 || i >= pages.size() || pages.size() < 2)
        return;
    czPage page = pages.takeAt(i);
    deletePageShapes(page.shapes);
    currentPage = std::max(std::min(currentPage, int(pages.size()) - 1), 0);
    ApplyActivePageSettings();
    modified = true;
}

Project::czPage Project::TakePageAt(int i)
{
    if (i < 0 || i >= pages.size())
        return czPage();
    SaveCurrentPageView();
    if (i < currentPage)
        --currentPage;
    return pages.takeAt(i);
}

void Project::InsertPageAt(int i, const czPage &page)
{
    if (!page.shapes)
        return;
    SaveCurrentPageView();
    const int index = std::min(std::max(i, 0), int(pages.size()));
    pages.insert(index, page);
    if (index < currentPage)
        ++currentPage;
}

void Project::MovePage(int from, int to)
{
    if (from < 0 || from >= pages.size())
        return;
    to = std::min(std::max(to, 0), int(pages.size()) - 1);
    if (from == to)
        return;
    pages.move(from, to);
    if (from == currentPage)
        currentPage = to;
    else if (from < currentPage && currentPage <= to)
        --currentPage;
    else if (to <= currentPage && currentPage < from)
        ++currentPage;
    ApplyActivePageSettings();
    modified = true;
}

QString Project::PageName(int i) const
{
    if (i < 0 || i >= pages.size())
        return QString();
    const QString &name = pages.at(i).name;
    return name.isEmpty() ? tr("Page %1").arg(i + 1) : name;
}

QString Project::PageRawName(int i) const
{
    if (i < 0 || i >= pages.size())
        return QString();
    return pages.at(i).name;
}

void Project::SetPageName(int i, const QString &name)
{
    if (i < 0 || i >= pages.size() || pages.at(i).name == name)
        return;
    pages[i].name = name;
    modified = true;
}

bool Project::IsNewAndEmpty() const
{
    for (const czPage &page : pages) {
        if (page.shapes && page.shapes->head)
            return false;
    }
    return notes.isEmpty() && !modified && filePath.isEmpty();
}

// --- Shapes ----------------------------------------------------------------------------

void Project::afterShapeEdit(Shape *s, int page, bool updateRefs, int delta)
{
    if (updateRefs)
        s->UpdateRefCounts(delta);
    if (page >= 0 && page < pages.size())
        pages[page].thumbnailDirty = true;
    modified = true;
    markFirstOperationTabsDirty(s);
}

void Project::AddShape(Shape *s, bool updateRefs)
{
    // A missing current page (after taking the last page) must not crash.
    MinList *list = PageShapes(currentPage);
    if (!s || !list || s->next || s->prev || list->head == s)
        return;
    list->AddNode(list->tail, s);
    afterShapeEdit(s, currentPage, updateRefs, +1);
}

void Project::AddShape(Shape *s, bool updateRefs, Shape *after)
{
    if (!s)
        return;
    if (!after) {
        AddShapeToPage(s, updateRefs, currentPage, true, nullptr);
        return;
    }
    const int page = FindPageOf(after);
    if (page >= 0)
        AddShapeToPage(s, updateRefs, page, false, after);
}

void Project::AddShapeToPage(Shape *s, bool updateRefs, int page, bool atFront, Shape *after)
{
    MinList *list = PageShapes(page);
    if (!s || !list || s->next || s->prev || list->head == s)
        return;
    if (after) {
        if (!list->IsInList(after))
            return;
        list->AddNode(after, s);
    } else if (atFront) {
        list->AddNode(nullptr, s);
    } else {
        list->AddNode(list->tail, s);
    }
    afterShapeEdit(s, page, updateRefs, +1);
}

void Project::RemoveShapeFromPage(Shape *s, bool updateRefs, int page)
{
    // Unlinking a node of another list would corrupt both lists' ends and counts.
    MinList *list = PageShapes(page);
    if (!s || !list || !list->IsInList(s))
        return;
    list->RemNode(s);
    afterShapeEdit(s, page, updateRefs, -1);
}

void Project::RemoveShape(Shape *s, bool updateRefs)
{
    const int page = FindPageOf(s);
    if (page >= 0)
        RemoveShapeFromPage(s, updateRefs, page);
}

bool Project::ContainsShape(Shape *s) const { return FindPageOf(s) >= 0; }

int Project::FindPageOf(Shape *s) const
{
    if (!s)
        return -1;
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i).shapes && pages.at(i).shapes->IsInList(s))
            return i;
    }
    return -1;
}

int Project::GetShapeCount() const
{
    const MinList *list = PageShapes(currentPage);
    if (!list)
        return 0;
    int count = 0;
    for (MinNode *n = list->head; n; n = n->next) {
        ++count;
        auto *shape = static_cast<Shape *>(n);
        if (shape->GetType() == ShapeType::Group)
            count += static_cast<GroupShape *>(shape)->GetChildCount();
    }
    return count;
}

namespace {

// A text or bar code whose content is variable text.
bool projectHasVariableText(Shape *shape)
{
    if (shape->GetType() == ShapeType::Text)
        return static_cast<TextShape *>(shape)->evalType != TEXT_EVAL_NONE;
    if (shape->GetType() == ShapeType::BarCode)
        return static_cast<BarCodeShape *>(shape)->VariableTextEval != 0;
    return false;
}

} // namespace

void Project::EvaluateTextShapes()
{
    ShapeIterator it(FirstShape());
    for (bool more = *it != nullptr; more; more = it.Next(true)) {
        Shape *shape = *it;
        if (!projectHasVariableText(shape))
            continue;
        shape->MarkTransformChanged();
        shape->SetFlags(ShapeFlag::ContentChangedMask);
        shape->SetTabsDirty();
        shape->MarkShapeDirty();
        shape->GetPath();
    }
}

bool Project::EnabledLayersContainVariableText() const
{
    ShapeIterator it(FirstShape());
    for (bool more = *it != nullptr; more; more = it.Next(true)) {
        Shape *shape = *it;
        if (!projectHasVariableText(shape))
            continue;
        if (const CutSetting *cut = shape->GetCut(); cut && cut->doOutput)
            return true;
    }
    return false;
}

void Project::SetAllTabsDirty(Layer *layer)
{
    for (Shape *shape : GetUngroupedLayerShapes(layer))
        shape->SetTabsDirty();
}

void Project::DeleteLayer(Layer *layer)
{
    const QList<Shape *> shapes = GetAllLayerShapes(layer, nullptr);
    const QList<CutSetting *> &palette = ENG.cutSettingLists[0];
    CutSetting *cut = nullptr;
    if (layer && layer->index >= 0 && layer->index < palette.size())
        cut = palette.at(layer->index);
    // Behind all others is the last index; the list's length is one past it.
    const int priority = std::max(int(palette.size()) - 1, 0);
    if (s_deleteLayerUndo) {
        s_deleteLayerUndo(this, cut, priority, shapes);
        return;
    }
    if (cut)
        cut->priority = priority;
    for (Shape *shape : shapes) {
        if (shape->parent) {
            GroupShape *group = shape->parent;
            group->RemoveShape(shape, true);
            shape->UpdateRefCounts(-1);
            delete shape;
        } else {
            RemoveShape(shape, true);
            delete shape;
        }
    }
}

void Project::UpdateNotes(int showOnLoad, const QString &text)
{
    showNotesOnLoad = showOnLoad;
    notes = text;
}

// --- Sharing of path lists ----------------------------------------------------------

void Project::EnableVertPrimCache(bool enable)
{
    m_vertPrimCacheEnabled = enable;
    if (enable) {
        ReShare();
    } else {
        m_primCache.Clear();
        m_vertCache.Clear();
    }
}

void Project::SharePrimVert(PathShape *path)
{
    if (!path || !m_vertPrimCacheEnabled)
        return;
    m_primCache.Register(path->prims);
    m_vertCache.Register(path->verts);
}

void Project::ReShare()
{
    if (!m_vertPrimCacheEnabled)
        return;
    ShapeIterator it(FirstShape());
    for (bool more = *it != nullptr; more; more = it.Next(true)) {
        Shape *shape = *it;
        if (shape->GetType() == ShapeType::Path)
            SharePrimVert(static_cast<PathShape *>(shape));
        else if (shape->GetType() == ShapeType::Text)
            static_cast<TextShape *>(shape)->Share();
    }
}
