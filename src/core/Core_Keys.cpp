#include "Core_Keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Asked of the keyboard now: a jog key held down while Ctrl is pressed must
// see Ctrl, though no event carried it yet.
Qt::KeyboardModifiers coreKeysApplicationModifiers()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Qt::NoModifier;
    return QGuiApplication::queryKeyboardModifiers();
}

Qt::KeyboardModifiers (*s_coreKeysModifierSource)() = coreKeysApplicationModifiers;

struct CoreKeysKeypadKey {
    int macCode;
    Qt::Key numLockOn;
    Qt::Key numLockOff; // the navigation key the same keypad key gives without Num Lock
};

constexpr CoreKeysKeypadKey CoreKeysKeypad[] = {
    { Core_Keys::MacKeypad0, Qt::Key_0, Qt::Key_Insert },
    { Core_Keys::MacKeypad1, Qt::Key_1, Qt::Key_End },
    { Core_Keys::MacKeypad2, Qt::Key_2, Qt::Key_Down },
    { Core_Keys::MacKeypad3, Qt::Key_3, Qt::Key_PageDown },
    { Core_Keys::MacKeypad4, Qt::Key_4, Qt::Key_Left },
    { Core_Keys::MacKeypad5, Qt::Key_5, Qt::Key_Clear },
    { Core_Keys::MacKeypad6, Qt::Key_6, Qt::Key_Right },
    { Core_Keys::MacKeypad7, Qt::Key_7, Qt::Key_Home },
    { Core_Keys::MacKeypad8, Qt::Key_8, Qt::Key_Up },
    { Core_Keys::MacKeypad9, Qt::Key_9, Qt::Key_PageUp },
    { Core_Keys::MacKeypadDecimal, Qt::Key_Period, Qt::Key_Delete },
    { Core_Keys::MacKeypadMultiply, Qt::Key_Asterisk, Qt::Key_Asterisk },
    { Core_Keys::MacKeypadPlus, Qt::Key_Plus, Qt::Key_Plus },
    { Core_Keys::MacKeypadDivide, Qt::Key_Slash, Qt::Key_Slash },
    { Core_Keys::MacKeypadEnter, Qt::Key_Enter, Qt::Key_Enter },
    { Core_Keys::MacKeypadMinus, Qt::Key_Minus, Qt::Key_Minus },
    { Core_Keys::MacKeypadEquals, Qt::Key_Equal, Qt::Key_Equal },
};

} // namespace

namespace Core_Keys {

QString ModifierText(Qt::KeyboardModifier modifier)
{
    switch (modifier) {
    case Qt::ControlModifier:
        return QStringLiteral("Ctrl+");
    case Qt::ShiftModifier:
        return QStringLiteral("Shift+");
    case Qt::AltModifier:
        return QStringLiteral("Alt+");
    case Qt::MetaModifier:
        return QStringLiteral("Meta+");
    default:
        return QString();
    }
}

Qt::KeyboardModifiers KeyboardModifiers() { return s_coreKeysModifierSource(); }

void SetKeyboardModifiersSource(Qt::KeyboardModifiers (*source)())
{
    s_coreKeysModifierSource = source ? source : coreKeysApplicationModifiers;
}

KeyMod getKeyModifiers()
{
    const Qt::KeyboardModifiers held = KeyboardModifiers();
    if (held & Qt::ControlModifier)
        return (held & Qt::ShiftModifier) ? KeyMod::CtrlShift : KeyMod::Ctrl;
    if (held & Qt::ShiftModifier)
        return KeyMod::Shift;
    if (held & Qt::AltModifier)
        return KeyMod::Alt;
    return KeyMod::None;
}

float getKeyMultiplier(KeyMod mod)
{
    switch (mod) {
    case KeyMod::Shift:
        return 5.0f;
    case KeyMod::Ctrl:
        return 0.2f;
    case KeyMod::CtrlShift:
        return 0.1f;
    case KeyMod::Alt:
        return 0.02f;
    default:
        return 1.0f;
    }
}

float KeyAdjustMoveDistance(float distance)
{
    return distance * getKeyMultiplier(getKeyModifiers());
}

Qt::Key KeypadKeyForMacCode(int macCode)
{
    for (const CoreKeysKeypadKey &key : CoreKeysKeypad) {
        if (key.macCode == macCode)
            return key.numLockOn;
    }
    return Qt::Key_unknown;
}

int MacKeypadCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::KeypadModifier))
        return -1;
    for (const CoreKeysKeypadKey &key : CoreKeysKeypad) {
        if (key.numLockOn == qtKey || key.numLockOff == qtKey)
            return key.macCode;
    }
    return -1;
}

int MacKeypadCode(const QKeyEvent *event)
{
    return event ? MacKeypadCode(event->key(), event->modifiers()) : -1;
}

} // namespace Core_Keys
