#pragma once

#include <QList>

#include <functional>

class CutSetting;

// The cut palette as the cut index and priority records reach it. The
// palette lives in the main window, above the history, so it installs its
// functions here. With none installed (a headless run) a slot links no
// operation, no layer operation is known to shift, and no button is marked.
namespace UndoCutPalette {

struct Functions {
    // The palette's operation for a slot (0 to 31), or null.
    std::function<CutSetting *(int slot, bool imageKind)> cutSetting;
    // The palette's layer operations: the ordinary list, or (imageKind) the
    // list for image layers.
    std::function<QList<CutSetting *>(bool imageKind)> cutSettings;
    // Marks the slot's button as the active one; -1 marks none.
    std::function<void(int slot)> setActiveButton;
};

// Replaces what is installed; a default Functions takes the palette away.
void Install(Functions functions);

CutSetting *CutSettingOf(int slot, bool imageKind);
QList<CutSetting *> CutSettings(bool imageKind);
void SetActiveButton(int slot);

} // namespace UndoCutPalette
