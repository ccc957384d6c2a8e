#include "UndoCutIndexRecords.h"

#include "core/Engine.h"
#include "core/LaserEvent.h"
#include "core/Layer.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "undo/UndoCutPalette.h"

#include <climits>

// --- UndoChangeCutIndex -------------------------------------------------------------

UndoChangeCutIndex::UndoChangeCutIndex(int previousSlot, int newSlot, const QList<Shape *> &shapes,
                                       bool skipImages)
    : m_previousSlot(previousSlot)
    , m_newSlot(newSlot)
    , m_shapes(QSharedPointer<const QList<Shape *>>::create(shapes))
    , m_skipImages(skipImages)
{
    Redo();
}

void UndoChangeCutIndex::MakeChanges(bool redo)
{
    UndoCutPalette::SetActiveButton(redo ? m_newSlot : m_previousSlot);
    int counter = 0;
    m_toolChanged = false;
    for (Shape *shape : *m_shapes) {
        if (shape->HasFlag(ShapeFlag::locked) || shape->GetType() == ShapeType::VirtualArray)
            continue;
        // The uses are counted against the new layer and operation.
        shape->UpdateRefCounts(-1);
        ApplySettingToShape(shape, redo, counter);
        shape->UpdateRefCounts(+1);
    }
    SendLaserEvent(LE_CUT_INDEX_CHANGED);
    if (m_toolChanged)
        SendLaserEvent(LE_SELECTION_CHANGED);
    if (!m_shapes->isEmpty()) {
        SendLaserEvent(LE_DOCUMENT_CHANGED);
        SendLaserEvent(LE_LAYERS_CHANGED);
    }
}

void UndoChangeCutIndex::ApplySettingToShape(Shape *shape, bool redo, int &counter)
{
    const CutSetting *before = shape->GetCut();
    const bool wasTool = before && before->IsTool();
    shape->SetTabsDirty();
    if (shape->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            ApplySettingToShape(child, redo, counter);
        return;
    }
    if (m_savedLayers.size() <= counter)
        m_savedLayers.resize(counter + 1, 0);
    int slot;
    if (redo) {
        slot = m_newSlot;
        m_savedLayers[counter] = shape->GetLayer() ? shape->GetLayer()->index : 0;
    } else {
        slot = m_savedLayers[counter];
    }
    const bool image
        = shape->GetType() == ShapeType::Bitmap || shape->GetType() == ShapeType::Model;
    if (!(m_skipImages && image)) {
        shape->SetCut(UndoCutPalette::CutSettingOf(slot, image));
        Layer *layer = slot >= 0 && slot < ENG.layers.size() ? ENG.layers.at(slot) : nullptr;
        if (layer)
            shape->SetLayer(layer);
        if (PathShape *path = shape->GetPath(); path && path != shape) {
            path->SetCut(shape->GetCut());
            if (layer)
                path->SetLayer(layer);
        }
    }
    ++counter;
    const CutSetting *after = shape->GetCut();
    if ((after && after->IsTool()) != wasTool)
        m_toolChanged = true;
    shape->SetTabsDirty();
}

// --- UndoChangeCutPriority ----------------------------------------------------------

UndoChangeCutPriority::UndoChangeCutPriority(CutSetting *op, int newPriority)
    : m_op(op)
    , m_old(op->priority)
    , m_new(newPriority)
{
    Redo();
}

void UndoChangeCutPriority::ReindexCuts(int low, int high, bool up)
{
    for (const bool imageKind : { false, true }) {
        for (CutSetting *op : UndoCutPalette::CutSettings(imageKind)) {
            if (op->priority >= 0 && op->priority >= low && op->priority <= high)
                op->priority += up ? 1 : -1;
        }
    }
}

void UndoChangeCutPriority::Redo()
{
    if (m_old < 0 && m_new >= 0) {
        ReindexCuts(m_new, INT_MAX - 1, true); // enters: open a place
    } else if (m_new < 0 && m_old >= 0) {
        m_op->priority = m_new;
        ReindexCuts(m_old + 1, INT_MAX, false); // leaves: close its place
    } else if (m_old < m_new) {
        ReindexCuts(m_old, m_new, false);
    } else if (m_new < m_old) {
        ReindexCuts(m_new, m_old, true);
    }
    m_op->priority = m_new;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoChangeCutPriority::Undo()
{
    if (m_old < 0 && m_new >= 0) {
        m_op->priority = m_old;
        ReindexCuts(m_new + 1, INT_MAX, false);
    } else if (m_new < 0 && m_old >= 0) {
        ReindexCuts(m_old, INT_MAX - 1, true);
    } else if (m_old < m_new) {
        ReindexCuts(m_old, m_new, true);
    } else if (m_new < m_old) {
        ReindexCuts(m_new, m_old, false);
    }
    m_op->priority = m_old;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}
