#include "UndoConvertToPath.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/TextShape.h"
#include "text/TextRenderFlags.h"
#include "undo/UndoShapeLinks.h"

namespace {

void convertRefreshText(Shape *text)
{
    UndoShapeLinks::ShapeRefresh(text);
    UndoShapeLinks::PathRefresh(text);
}

} // namespace

// --- UndoConvertToPath --------------------------------------------------------------

UndoConvertToPath::UndoConvertToPath(Shape *shape)
    : m_source(shape)
    , m_preceding(UndoShapeLinks::Predecessor(shape))
    , m_parent(shape->parent)
    , m_page(Globs::Proj() ? Globs::Proj()->FindPageOf(shape) : -1)
    , m_layer(shape->GetLayer())
    , m_operations(Globs::Operations()->GetOperationsForShape(shape, false))
{
    if (m_page < 0 && Globs::Proj())
        m_page = Globs::Proj()->CurrentPage();
    const bool isText = shape->GetType() == ShapeType::Text;
    if (isText && shape->HasFlag(ShapeFlag::usesOther))
        m_attachedPath = UndoShapeLinks::AttachmentOf(shape);
    m_owner = UndoShapeLinks::OwnerOf(shape);

    // A text with variable text is converted as it would be output.
    const bool evaluate = isText && static_cast<TextShape *>(shape)->evalType != 0;
    if (evaluate) {
        GlobalTextEvaluate = true;
        convertRefreshText(shape);
    }
    if (PathShape *outline = shape->GetPath()) {
        const QList<Point2> tabs = shape->Tabs(false, false);
        const bool custom = !tabs.isEmpty()
            && shape->HasFlag(shape->HasFlag(ShapeFlag::tabsPreview) ? ShapeFlag::previewCustomTabs
                                                                     : ShapeFlag::customTabs);
        outline->SetTabs(tabs, custom);
        outline->SetTabsDirty();
        if (outline->IsCompound())
            outline->CompoundToPaths(m_newPaths);
        else
            m_newPaths.append(outline->CopyPath());
    }
    if (m_newPaths.isEmpty())
        m_newPaths.append(new PathShape);
    if (evaluate) {
        GlobalTextEvaluate = false;
        convertRefreshText(shape);
        shape->GetPath();
    }
    if (shape->GetType() == ShapeType::Model) {
        for (PathShape *path : std::as_const(m_newPaths))
            path->SetXForm(shape->XForm);
    }
    Redo();
}

UndoConvertToPath::~UndoConvertToPath()
{
    if (m_ownsSource)
        delete m_source;
    if (m_ownsNewPaths)
        qDeleteAll(m_newPaths);
}

void UndoConvertToPath::Insert(Shape *shape)
{
    if (m_parent) {
        m_parent->AddShape(shape, m_preceding, false);
        shape->UpdateRefCounts(+1);
    } else if (Project *project = Globs::Proj()) {
        project->AddShapeToPage(shape, true, m_page, true, m_preceding);
    }
}

void UndoConvertToPath::Remove(Shape *shape)
{
    if (m_parent) {
        m_parent->RemoveShape(shape, false);
        shape->UpdateRefCounts(-1);
    } else if (Project *project = Globs::Proj()) {
        project->RemoveShape(shape, true);
    }
}

void UndoConvertToPath::Redo()
{
    Project *project = Globs::Proj();
    OperationsManager *operations = Globs::Operations();
    for (PathShape *path : std::as_const(m_newPaths)) {
        path->SetLayer(m_layer);
        for (CutSetting *op : std::as_const(m_operations))
            path->SetCut(op);
        UndoShapeLinks::ShapeRefresh(path);
    }
    if (m_attachedPath && m_source->GetType() == ShapeType::Text)
        UndoShapeLinks::Detach(project, m_source, m_attachedPath);
    if (m_owner) {
        UndoShapeLinks::Detach(project, m_owner, m_source);
        // A text follows the new path when there is exactly one.
        if (m_owner->GetType() == ShapeType::Text && m_newPaths.size() == 1)
            UndoShapeLinks::Attach(project, m_owner, m_newPaths.first());
    }
    if (m_source->array) {
        m_array = m_source->array;
        auto *array = static_cast<ArrayShape *>(m_array);
        // The new paths take the source's place among the array's sources.
        m_arrayIndex = int(array->sources.indexOf(m_source));
        array->RemoveShape(m_source, true);
        m_source->array = nullptr;
        for (PathShape *path : std::as_const(m_newPaths))
            array->AddShape(path, true, false);
        for (int k = 0; k < m_newPaths.size(); ++k)
            UndoShapeLinks::MoveArraySource(array, m_newPaths[k], m_arrayIndex + k);
        array->AssociateShapes();
    }
    Selection *selection = Core_MainSelection::Get();
    m_selectionIndex = selection ? int(selection->Shapes().indexOf(m_source)) : -1;
    if (m_selectionIndex >= 0)
        selection->RemoveAt(m_selectionIndex);
    // The paths join the document linked and the source leaves it linked,
    // so the operations' and layers' use counts follow.
    for (int k = 0; k < m_newPaths.size(); ++k) {
        PathShape *path = m_newPaths[k];
        path->Share();
        Insert(path);
        if (m_selectionIndex >= 0)
            selection->Insert(m_selectionIndex + k, path);
    }
    Remove(m_source);
    for (CutSetting *op : std::as_const(m_operations))
        operations->Unlink(m_source, op);
    m_ownsSource = true;
    m_ownsNewPaths = false;
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_SELECTION_CHANGED);
}

void UndoConvertToPath::Undo()
{
    Project *project = Globs::Proj();
    OperationsManager *operations = Globs::Operations();
    if (!m_operations.isEmpty())
        operations->Link(m_source, m_operations);
    Insert(m_source);
    Selection *selection = Core_MainSelection::Get();
    auto *array = static_cast<ArrayShape *>(m_array);
    for (PathShape *path : std::as_const(m_newPaths)) {
        if (selection)
            selection->Remove(path);
        Remove(path);
        for (CutSetting *op : std::as_const(m_operations))
            operations->Unlink(static_cast<Shape *>(path), op);
        UndoShapeLinks::ShapeRefresh(path);
        if (array) {
            array->RemoveShape(path, true);
            path->array = nullptr;
        }
    }
    if (m_selectionIndex >= 0 && selection)
        selection->Insert(m_selectionIndex, m_source);
    if (m_attachedPath && m_source->GetType() == ShapeType::Text)
        UndoShapeLinks::Attach(project, m_source, m_attachedPath);
    if (m_owner) {
        if (m_owner->GetType() == ShapeType::Text && m_newPaths.size() == 1)
            UndoShapeLinks::Detach(project, m_owner, m_newPaths.first());
        UndoShapeLinks::Attach(project, m_owner, m_source);
    }
    if (array) {
        array->AddShape(m_source, true, false);
        UndoShapeLinks::MoveArraySource(array, m_source, m_arrayIndex);
        array->AssociateShapes();
    }
    m_ownsSource = false;
    m_ownsNewPaths = true;
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_SELECTION_CHANGED);
}

// --- UndoRemoveBackupPath -----------------------------------------------------------

UndoRemoveBackupPath::UndoRemoveBackupPath(TextShape *text)
    : m_text(text)
    , m_backupPath(text->backupPath)
    , m_fontName(text->missingFontName)
    , m_fontFlags(text->missingFontFlags)
{
    Redo();
}

UndoRemoveBackupPath::~UndoRemoveBackupPath()
{
    if (m_held)
        delete m_backupPath;
}

void UndoRemoveBackupPath::Redo()
{
    m_text->fontMissing = false;
    m_text->backupPath = nullptr;
    m_text->missingFontName.clear();
    m_text->missingFontFlags = -1;
    m_held = m_backupPath != nullptr;
    Refresh();
}

void UndoRemoveBackupPath::Undo()
{
    m_text->fontMissing = true;
    m_text->backupPath = m_backupPath;
    m_text->missingFontName = m_fontName;
    m_text->missingFontFlags = m_fontFlags;
    m_held = false;
    Refresh();
}

void UndoRemoveBackupPath::Refresh()
{
    UndoShapeLinks::ShapeRefresh(m_text);
    UndoShapeLinks::PathRefresh(m_text);
    SendLaserEvent(LE_SHAPES_EDITED);
}
