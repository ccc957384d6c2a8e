#pragma once

// One user gesture as a hot-key display or help card shows it: keyboard
// keys, mouse buttons and wheels, touch gestures and gamepad controls, held
// or used together, as a flat ordered list of input codes. Keyboard keys are
// the toolkit's key codes (below 0x2000000), a combination stored as its
// modifier keys followed by the key; every other input has a code from
// 0x2000001 on and a fixed, case-sensitive name ("Mouse1", "MouseScrollY",
// "GamepadButtonA", ...). The text form joins keys' portable texts and
// input names with ", ": "Control, MouseScrollY".

#include <QList>
#include <QMap>
#include <QString>

class QKeySequence;

class InputSequence {
public:
    // Kinds of input, as bit flags for filters.
    enum InputMethodEnum : int {
        Keyboard = 1,
        Mouse = 2,
        Touch = 4,
        Gamepad = 8,
        All = 15,
    };
    // How gamepad pictures would be styled; nothing draws them yet.
    enum GameControllerStyleEnum : int {
        GameControllerStyleGeneric = 0,
    };

    // The first codes of the non-keyboard inputs (see InputSequence.cpp).
    static constexpr int MouseFirst = 0x2000001;
    static constexpr int Mouse1 = 0x2000001;
    static constexpr int Mouse2 = 0x2000002;
    static constexpr int Mouse3 = 0x2000003;
    static constexpr int Mouse4 = 0x2000004;
    static constexpr int Mouse5 = 0x2000005;
    static constexpr int MouseScrollX = 0x2000006;
    static constexpr int MouseScrollY = 0x2000007;
    static constexpr int TouchFirst = 0x2000008;
    static constexpr int TouchLast = 0x2000017;

    InputSequence() = default;
    InputSequence(const QList<int> &codes);
    InputSequence(const QString &text);

    // Codes of the text form whose kind is in the filter. Names are matched
    // exactly and never read as keys; other parts are read as key sequences
    // (native text) when the filter holds Keyboard. Unknown parts give
    // nothing.
    static QList<int> FromString(const QString &text, const InputMethodEnum &filter);
    // The text form of the codes whose kind is in the filter; codes without
    // a name or text are left out.
    static QString ToString(const QList<int> &codes, const InputMethodEnum &filter);
    // Every key combination of the sequence as its modifier keys (Shift,
    // Control, Alt, Meta in that order) followed by the key.
    static QList<int> ExpandKeySequence(const QKeySequence &sequence);
    static InputMethodEnum GetInputMethod(const int &code);
    // Whether the two flag sets share a kind.
    static bool compareInputMethod(InputMethodEnum a, InputMethodEnum b);

    // The whole list for All (shared); else the codes of the filter's kinds.
    QList<int> ToList(const InputMethodEnum &filter) const;

    // Code to name (the first name of a shared code), name to code (every
    // name and alias), code to display name (translatable).
    static const QMap<int, QString> &INPUT_KEY_MAP();
    static const QMap<QString, int> &INPUT_KEY_REVERSE();
    static const QMap<int, QString> &INPUT_NAME_MAP();

private:
    QList<int> m_codes;
};
