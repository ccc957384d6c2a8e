#pragma once

#include <QList>

#include <cstdint>

class CutSetting;
class Layer;
class QAction;
class QByteArray;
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

// Makes the slot current: the button of the slot current before is
// unchecked and the slot's button checked (again, when a press unchecked
// it). -1 marks none.
void SetActiveCutButton(int index);
int ActiveCutButton();

// The palette buttons in slot order (32 once the main window built them).
void SetPaletteActions(const QList<QAction *> &actions);
QAction *PaletteAction(int slot);

// The palette colour table: 32 colours by slot, process-wide.
QColor PaletteColor(int slot);
void SetPaletteColor(int slot, const QColor &colour);
// The built-in colour of a slot, used without a palette file.
QColor BuiltInColor(int slot);
// Applies the bytes of a palette file (a JSON array of up to 32 hexadecimal
// colour strings, element n for slot n) to the colour table colours: a
// missing element takes the built-in colour, a bad one keeps the slot's
// colour; bytes that are no array count as an empty array; more than 32
// elements change nothing. Never fails: outside files are not trusted.
void ApplyPaletteFile(const QByteArray &bytes, QList<QColor> &colours);
// The settings folder's "/palette.json" into the colour table; no file
// gives the built-in colours.
void LoadPaletteFile();
// The workspace theme's layer colours into the colour table.
void LoadThemeColors();

// The palette's layer records do not follow the device in this edition.
void LoadDefaultLayers();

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
