#pragma once

#include <QList>

#include <cstdint>

class CutSetting;
class Layer;
class QColor;

// The cut palette as the engine sees it: the operation a palette slot
// stands for, the layer operations in output order, and which slot's button
// shows as active. This edition's palette links no operation to a slot, and
// its layer operations are the operations manager's. No widget here: the
// palette buttons read the active slot.
namespace Core_CutPalette {

// The palette's operation for a slot (0 to 31); none in this edition.
CutSetting *GetCutSetting(int index, bool imageKind);
// The palette's layer operations: the ordinary list, or (imageKind) the
// list for image layers, which this edition does not have.
QList<CutSetting *> GetCutSettings(bool imageKind);

// Marks the slot's button as the active one (the one marked before is
// cleared); -1 marks none.
void SetActiveCutButton(int index);
int ActiveCutButton();

// The layer of a palette slot; a slot outside 0 to 31 gives slot 0's layer.
// Null while the palette has no layers.
Layer *GetLayer(int index);

// Makes this palette the one the cut index and priority records ask. Done
// once as the library loads; a test that took the palette away calls it to
// put it back.
void Install();

} // namespace Core_CutPalette

// The number of palette slots: 30 cut colours and two tool colours.
int CZ_GetMaxColorIndex();
// The slot whose palette colour is nearest to colour (squared RGB distance;
// the lower slot on a tie, an exact match at once) among the cut colours, or
// all 32 with includeToolColours; -1 when none is near enough (2560, or
// 15360 under the preference "LooseColorMatch").
int CZ_GetColorIndex(const QColor &colour, bool includeToolColours);
// The same over all 32 slots less those whose bit is set in excludedSlots.
int CZ_GetColorIndex(const QColor &colour, uint64_t excludedSlots);
