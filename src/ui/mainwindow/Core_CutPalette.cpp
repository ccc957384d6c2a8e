#include "Core_CutPalette.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "settings/Preferences.h"
#include "document/OperationsManager.h"
#include "undo/UndoCutPalette.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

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

const QRgb BuiltInColours[PaletteSlotCount] = {
    qRgb(0, 0, 0),       qRgb(0, 0, 255),     qRgb(255, 0, 0),     qRgb(0, 224, 0),
    qRgb(208, 208, 0),   qRgb(255, 128, 0),   qRgb(0, 224, 224),   qRgb(255, 0, 255),
    qRgb(180, 180, 180), qRgb(0, 0, 160),     qRgb(160, 0, 0),     qRgb(0, 160, 0),
    qRgb(160, 160, 0),   qRgb(192, 128, 0),   qRgb(0, 160, 255),   qRgb(160, 0, 160),
    qRgb(128, 128, 128), qRgb(125, 135, 185), qRgb(187, 119, 132), qRgb(74, 111, 227),
    qRgb(211, 63, 106),  qRgb(140, 215, 140), qRgb(240, 185, 141), qRgb(246, 196, 225),
    qRgb(250, 158, 212), qRgb(80, 10, 120),   qRgb(180, 90, 0),    qRgb(0, 71, 84),
    qRgb(134, 250, 136), qRgb(255, 219, 102), qRgb(243, 105, 38),  qRgb(12, 150, 217),
};

QList<QColor> &colourTable()
{
    static QList<QColor> table(PaletteSlotCount);
    return table;
}

QList<QPointer<QAction>> &paletteActions()
{
    static QList<QPointer<QAction>> actions;
    return actions;
}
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

void SetActiveCutButton(int index)
{
    if (index != s_activeButton) {
        if (QAction *previous = PaletteAction(s_activeButton))
            previous->setChecked(false);
        s_activeButton = index;
    }
    if (QAction *current = PaletteAction(index))
        current->setChecked(true);
}

void SetPaletteActions(const QList<QAction *> &actions)
{
    paletteActions().clear();
    for (QAction *action : actions)
        paletteActions().append(action);
}

QAction *PaletteAction(int slot)
{
    return slot >= 0 && slot < paletteActions().size() ? paletteActions().at(slot).data() : nullptr;
}

QColor PaletteColor(int slot)
{
    return slot >= 0 && slot < PaletteSlotCount ? colourTable().at(slot) : QColor();
}

void SetPaletteColor(int slot, const QColor &colour)
{
    if (slot >= 0 && slot < PaletteSlotCount)
        colourTable()[slot] = colour;
}

QColor BuiltInColor(int slot)
{
    return slot >= 0 && slot < PaletteSlotCount ? QColor(BuiltInColours[slot]) : QColor();
}

void ApplyPaletteFile(const QByteArray &bytes, QList<QColor> &colours)
{
    colours.resize(PaletteSlotCount);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonArray entries = document.isArray() ? document.array() : QJsonArray();
    if (entries.size() > PaletteSlotCount)
        return;
    for (int slot = 0; slot < PaletteSlotCount; ++slot) {
        if (slot >= entries.size()) {
            colours[slot] = BuiltInColor(slot);
            continue;
        }
        const QJsonValue entry = entries.at(slot);
        if (!entry.isString())
            continue;
        bool ok = false;
        const uint value = entry.toString().toUInt(&ok, 16);
        if (ok)
            colours[slot] = QColor(qRed(value), qGreen(value), qBlue(value));
    }
}

void LoadPaletteFile()
{
    QList<QColor> &table = colourTable();
    QFile file(Globs::GetSettingsFolder() + QStringLiteral("/palette.json"));
    if (!file.exists()) {
        for (int slot = 0; slot < PaletteSlotCount; ++slot)
            table[slot] = BuiltInColor(slot);
        return;
    }
    // A palette has 32 short strings; a larger file is no palette.
    constexpr qint64 MaxPaletteFileBytes = 64 * 1024;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(MaxPaletteFileBytes);
    ApplyPaletteFile(bytes, table);
}

void LoadThemeColors()
{
    const int count = std::min(ENG.workspaceTheme.layerColorCount(), int(PaletteSlotCount));
    for (int slot = 0; slot < count; ++slot)
        colourTable()[slot] = ENG.workspaceTheme.color(slot, true);
}

void LoadDefaultLayers() { }

int ActiveCutButton() { return s_activeButton; }

void Install() { UndoCutPalette::Install({ GetCutSetting, GetCutSettings, SetActiveCutButton }); }

} // namespace Core_CutPalette
