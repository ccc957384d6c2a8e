#include "LayerColorManager.h"

#include "core/Globs.h"
#include "settings/Preferences.h"
#include "shapes/Shape.h"
#include "ui/mainwindow/Core_CutPalette.h"

#include <vector>

namespace {

QRgb layerColorKey(const QColor &colour)
{
    const QColor c = colour.isValid() ? colour : QColor(Qt::black);
    return qRgb(c.red(), c.green(), c.blue());
}

bool layerColorMatchesTools()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->MatchToolLayerColors;
}

} // namespace

void LayerColorManager::AddShape(const QColor &colour, Shape *shape)
{
    const QRgb key = layerColorKey(colour);
    auto found = m_colorToEntry.constFind(key);
    int32_t index;
    if (found == m_colorToEntry.constEnd()) {
        index = int32_t(m_entries.size());
        Entry entry;
        entry.red = uint8_t(qRed(key));
        entry.green = uint8_t(qGreen(key));
        entry.blue = uint8_t(qBlue(key));
        entry.layerIndex = CZ_GetColorIndex(QColor(key), layerColorMatchesTools());
        m_entries.append(entry);
        m_colorToEntry.insert(key, index);
    } else {
        index = *found;
    }
    m_entries[index].shapes.append(shape);
    m_shapeToEntry.insert(shape, index);
}

void LayerColorManager::AddShapeCopy(Shape *source, Shape *copy)
{
    const auto found = m_shapeToEntry.constFind(source);
    if (found == m_shapeToEntry.constEnd())
        return;
    const int32_t index = *found;
    m_entries[index].shapes.append(copy);
    m_shapeToEntry.insert(copy, index);
}

void LayerColorManager::RemoveShape(const QColor &colour, Shape *shape)
{
    const auto found = m_colorToEntry.constFind(layerColorKey(colour));
    if (found != m_colorToEntry.constEnd())
        m_entries[*found].shapes.removeOne(shape);
    m_shapeToEntry.remove(shape);
}

void LayerColorManager::RemoveShape(Shape *shape)
{
    const auto found = m_shapeToEntry.constFind(shape);
    if (found == m_shapeToEntry.constEnd())
        return;
    m_entries[*found].shapes.removeOne(shape);
    m_shapeToEntry.erase(found);
}

void LayerColorManager::AssignLayers()
{
    const int slotCount = CZ_GetMaxColorIndex();
    std::vector<bool> used(size_t(slotCount), false);
    int limit = slotCount;
    uint64_t mask = 0;
    if (Globs::Prefs() && !layerColorMatchesTools()) {
        limit = slotCount - 2;
        mask = (uint64_t(1) << (slotCount - 2)) | (uint64_t(1) << (slotCount - 1));
    }
    for (Entry &entry : m_entries) {
        if (entry.layerIndex < 0 || entry.layerIndex >= limit || used[size_t(entry.layerIndex)]) {
            entry.layerIndex = -1;
            continue;
        }
        used[size_t(entry.layerIndex)] = true;
        mask |= uint64_t(1) << entry.layerIndex;
    }
    QList<int> freeSlots;
    for (int slot = 0; slot < limit; ++slot)
        if (!used[size_t(slot)])
            freeSlots.append(slot);
    for (Entry &entry : m_entries) {
        if (entry.layerIndex == -1)
            continue;
        Layer *layer = Core_CutPalette::GetLayer(entry.layerIndex);
        for (Shape *shape : std::as_const(entry.shapes))
            shape->SetLayer(layer);
    }
    for (Entry &entry : m_entries) {
        if (entry.layerIndex != -1)
            continue;
        if (!freeSlots.isEmpty()) {
            int slot = CZ_GetColorIndex(QColor(entry.red, entry.green, entry.blue), mask);
            if (slot == -1 || !freeSlots.contains(slot))
                slot = freeSlots.takeFirst();
            else
                freeSlots.removeOne(slot);
            entry.layerIndex = slot;
            mask |= uint64_t(1) << slot;
        }
        Layer *layer = Core_CutPalette::GetLayer(entry.layerIndex);
        for (Shape *shape : std::as_const(entry.shapes))
            shape->SetLayer(layer);
    }
}
