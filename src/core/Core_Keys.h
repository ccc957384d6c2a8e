#pragma once

// Keyboard facts that differ by platform, each behind one function: the
// modifier texts shown in hints and shortcuts, the held modifiers (which
// tests can replace), and the numeric keypad keys that the macOS build
// recognises by native virtual key code.

#include <QString>
#include <Qt>

class QKeyEvent;

namespace Core_Keys {

// "Ctrl+", "Shift+", "Alt+" or "Meta+"; empty for anything else.
QString ModifierText(Qt::KeyboardModifier modifier);

// The keyboard modifiers held now, read from the keyboard (not from the
// last event).
Qt::KeyboardModifiers KeyboardModifiers();
// Replaces the source of KeyboardModifiers; null restores the application's.
void SetKeyboardModifiersSource(Qt::KeyboardModifiers (*source)());

// Modifier combinations that scale jog and nudge steps.
enum class KeyMod : int {
    None = 0,
    Shift = 1,
    Ctrl = 2,
    CtrlShift = 3,
    Alt = 4,
};
// The combination held now: Control wins over Shift and Alt, Shift over
// Alt; Meta is ignored.
KeyMod getKeyModifiers();
// Shift 5, Ctrl 0.2, CtrlShift 0.1, Alt 0.02; 1 for None and anything else.
float getKeyMultiplier(KeyMod mod);
// distance times the multiplier of the modifiers held now.
float KeyAdjustMoveDistance(float distance);

// macOS virtual key codes of the numeric keypad.
enum MacKeypadCode : int {
    MacKeypadDecimal = 65,
    MacKeypadMultiply = 67,
    MacKeypadPlus = 69,
    MacKeypadClear = 71,
    MacKeypadDivide = 75,
    MacKeypadEnter = 76,
    MacKeypadMinus = 78,
    MacKeypadEquals = 81,
    MacKeypad0 = 82,
    MacKeypad1 = 83,
    MacKeypad2 = 84,
    MacKeypad3 = 85,
    MacKeypad4 = 86,
    MacKeypad5 = 87,
    MacKeypad6 = 88,
    MacKeypad7 = 89,
    MacKeypad8 = 91,
    MacKeypad9 = 92,
};

// The Qt key that a keypad key with this macOS code gives with Num Lock on
// (the event also carries Qt::KeypadModifier); Qt::Key_unknown for other codes.
Qt::Key KeypadKeyForMacCode(int macCode);

// The macOS keypad code of a key event: the event must carry
// Qt::KeypadModifier; digits are recognised with Num Lock on or off (keypad
// 8 is Key_8 or Key_Up). -1 when the event is no keypad key.
int MacKeypadCode(const QKeyEvent *event);
int MacKeypadCode(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace Core_Keys
