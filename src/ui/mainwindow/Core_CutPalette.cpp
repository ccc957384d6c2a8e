#include "Core_CutPalette.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "settings/Preferences.h"
#include "document/OperationsManager.h"
#include "undo/UndoCutPalette.h"

#include <QColor>

#include <algorithm>

namespace {

constexpr int PaletteSlotCount = 32;
constexpr int PaletteCutSlotCount = 30;
// Squared RGB distances below which a palette colour counts as the same.
constexpr int PaletteNearDistance = 2560;
constexpr int PaletteLooseNearDistance = 15360;

int paletteNearestSlot(const QColor &colour, uint64_t excludedSlots)
{
    int best = 3 * 256 * 256;
    int candidate = 0;
    const int slotCount = std::min<int>(PaletteSlotCount, int(ENG.layers.size()));
    for (int slot = 0; slot < slotCount; ++slot) {
        if (excludedSlots & (uint64_t(1) << slot))
            continue;
        const Layer *layer = ENG.layers.at(slot);
        if (!layer)
            continue;
        const int dr = colour.red() - layer->color.red();
        const int dg = colour.green() - layer->color.green();
        const int db = colour.blue() - layer->color.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return slot;
        if (distance < best) {
            best = distance;
            candidate = slot;
        }
    }
    const Preferences *prefs = Globs::Prefs();
    const int limit
        = prefs && prefs->LooseColorMatch ? PaletteLooseNearDistance : PaletteNearDistance;
    return best < limit ? candidate : -1;
}

} // namespace

int CZ_GetMaxColorIndex() { return PaletteSlotCount; }

int CZ_GetColorIndex(const QColor &colour, bool includeToolColours)
{
    const uint64_t tools = includeToolColours ? 0 : ~((uint64_t(1) << PaletteCutSlotCount) - 1);
    return paletteNearestSlot(colour, tools);
}

int CZ_GetColorIndex(const QColor &colour, uint64_t excludedSlots)
{
    return paletteNearestSlot(colour, excludedSlots);
}

namespace Core_CutPalette {

namespace {
int s_activeButton = -1;
// Installed as the library loads: no record in the application runs
// before the palette is there to answer it.
[[maybe_unused]] const bool s_installed = (Install(), true);
} // namespace

CutSetting *GetCutSetting(int index, bool imageKind)
{
    Q_UNUSED(index);
    Q_UNUSED(imageKind);
    return nullptr;
}

QList<CutSetting *> GetCutSettings(bool imageKind)
{
    if (imageKind)
        return {};
    return Globs::Operations()->GetOperations();
}

Layer *GetLayer(int index)
{
    if (ENG.layers.isEmpty())
        return nullptr;
    if (index < 0 || index >= PaletteSlotCount || index >= ENG.layers.size())
        index = 0;
    return ENG.layers.at(index);
}

void SetActiveCutButton(int index) { s_activeButton = index; }

int ActiveCutButton() { return s_activeButton; }

void Install() { UndoCutPalette::Install({ GetCutSetting, GetCutSettings, SetActiveCutButton }); }

} // namespace Core_CutPalette
