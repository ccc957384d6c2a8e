#include "UndoDeleteShapes.h"

#include "document/Core_MainSelection.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"
#include "undo/UndoCreateShape.h"
#include "undo/UndoShapeLinks.h"
#include "undo/UndoTextRecords.h"

#include <QSet>

UndoDeleteShapes::UndoDeleteShapes(const QList<Shape *> &shapes, bool cut, bool unused)
    : m_cut(cut)
{
    Q_UNUSED(unused);
    Init(shapes);
    m_priorities = UndoSaveOperationPriorities();
    Redo();
}

UndoDeleteShapes::UndoDeleteShapes(Shape *shape, bool unused)
{
    Q_UNUSED(unused);
    Init({ shape });
    Redo();
}

void UndoDeleteShapes::Init(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        if (shape && !shape->HasFlag(ShapeFlag::locked))
            m_entries.append(UndoDeletionEntry::Make(shape));
    }
}

UndoDeleteShapes::~UndoDeleteShapes()
{
    if (m_held)
        UndoDeleteOwned(m_entries, {});
}

QString UndoDeleteShapes::GetName() const
{
    return m_cut ? QStringLiteral("Cut selection") : QStringLiteral("Delete selection");
}

bool UndoDeleteShapes::Contains(const Shape *shape) const
{
    for (const UndoDeletionEntry &entry : m_entries) {
        if (entry.shape == shape)
            return true;
    }
    return false;
}

void UndoDeleteShapes::Redo()
{
    Project *project = Globs::Proj();
    for (UndoDeletionEntry &entry : m_entries) {
        entry.BreakLinks(project, -1);
        entry.predecessor = UndoShapeLinks::Predecessor(entry.shape);
        entry.page = project ? project->FindPageOf(entry.shape) : -1;
        if (project && entry.page >= 0)
            project->RemoveShapeFromPage(entry.shape, true, entry.page);
        // Unlinked after the use counts fell, so the counts see the links.
        Globs::Operations()->Unlink(entry.shape, nullptr);
    }
    m_held = true;
    QList<Shape *> selection = Core_MainSelection::Shapes();
    // Nothing deleted may stay selected, whatever its flag said.
    QSet<const Shape *> deleted;
    deleted.reserve(m_entries.size());
    for (const UndoDeletionEntry &entry : std::as_const(m_entries))
        deleted.insert(entry.shape);
    selection.removeIf([&deleted](const Shape *shape) { return deleted.contains(shape); });
    Core_MainSelection::Replace(selection);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoDeleteShapes::Undo()
{
    Project *project = Globs::Proj();
    QList<Shape *> selection = Core_MainSelection::Shapes();
    QSet<const Shape *> selected(selection.cbegin(), selection.cend());
    auto select = [&](Shape *shape) {
        if (!selected.contains(shape)) {
            selected.insert(shape);
            selection.append(shape);
        }
    };
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i) {
        UndoDeletionEntry &entry = m_entries[i];
        // Linked before the use counts rise, so the counts see the links.
        entry.Relink();
        if (project) {
            const int page = entry.page >= 0 ? entry.page : project->CurrentPage();
            project->AddShapeToPage(entry.shape, true, page, entry.predecessor == nullptr,
                                    entry.predecessor);
        }
        entry.predecessor = nullptr;
        entry.RestoreLinks(project);
        // Arrays too: the deletion took every deleted shape out of the selection.
        if (entry.selected)
            select(entry.shape);
        if (entry.arrayRemoved && entry.arraySelected)
            select(entry.array);
    }
    UndoRestoreOperationPriorities(m_priorities);
    m_held = false;
    Core_MainSelection::Replace(selection);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

bool UndoDeleteShapes::CancelsOut(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_CreateText)
        return false;
    TextShape *text = static_cast<UndoCreateText *>(previous)->Text();
    return text && text->text.isEmpty();
}

bool UndoDeleteShapes::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_ChangeTextString)
        return false;
    auto *edit = static_cast<UndoChangeTextString *>(previous);
    if (!edit->NewString().trimmed().isEmpty() || !Contains(edit->Text()))
        return false;
    edit->Undo();
    return true;
}
