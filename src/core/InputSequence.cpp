#include "InputSequence.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <iterator>

namespace {

struct InputSequenceName {
    int code;
    const char *name;
};

// Every input name with its code; where names share a code (gamepad button
// aliases), the first one is the name written back.
constexpr InputSequenceName InputSequenceNames[] = {
    { 0x2000001, "Mouse1" },
    { 0x2000002, "Mouse2" },
    { 0x2000003, "Mouse3" },
    { 0x2000004, "Mouse4" },
    { 0x2000005, "Mouse5" },
    { 0x2000006, "MouseScrollX" },
    { 0x2000007, "MouseScrollY" },
    { 0x2000008, "TouchScrollX" },
    { 0x2000009, "TouchScrollY" },
    { 0x200000a, "TouchGesturePinchIn" },
    { 0x200000b, "TouchGesturePinchOut" },
    { 0x200000c, "TouchGestureSwipe2Left" },
    { 0x200000d, "TouchGestureSwipe2Right" },
    { 0x200000e, "TouchGestureSwipe2Up" },
    { 0x200000f, "TouchGestureSwipe2Down" },
    { 0x2000010, "TouchGestureSwipe3Left" },
    { 0x2000011, "TouchGestureSwipe3Right" },
    { 0x2000012, "TouchGestureSwipe3Up" },
    { 0x2000013, "TouchGestureSwipe3Down" },
    { 0x2000014, "TouchGestureSwipe4Left" },
    { 0x2000015, "TouchGestureSwipe4Right" },
    { 0x2000016, "TouchGestureSwipe4Up" },
    { 0x2000017, "TouchGestureSwipe4Down" },
    { 0x2000018, "GamepadStickLeftX" },
    { 0x2000019, "GamepadStickLeftY" },
    { 0x200001a, "GamepadStickRightX" },
    { 0x200001b, "GamepadStickRightY" },
    { 0x200001c, "GamepadDPadLeft" },
    { 0x200001d, "GamepadDPadRight" },
    { 0x200001e, "GamepadDPadUp" },
    { 0x200001f, "GamepadDPadDown" },
    { 0x2000020, "GamepadButton0" },
    { 0x2000021, "GamepadButton1" },
    { 0x2000022, "GamepadButton2" },
    { 0x2000023, "GamepadButton3" },
    { 0x2000020, "GamepadButtonA" },
    { 0x2000021, "GamepadButtonB" },
    { 0x2000022, "GamepadButtonX" },
    { 0x2000023, "GamepadButtonY" },
    { 0x2000020, "GamepadButtonPSCircle" },
    { 0x2000021, "GamepadButtonPSX" },
    { 0x2000022, "GamepadButtonPSTriangle" },
    { 0x2000023, "GamepadButtonPSSquare" },
    { 0x2000024, "GamepadButtonL1" },
    { 0x2000025, "GamepadButtonL2" },
    { 0x2000026, "GamepadButtonL3" },
    { 0x2000026, "GamepadButtonL4" },
    { 0x2000026, "GamepadButtonL5" },
    { 0x2000027, "GamepadButtonR1" },
    { 0x2000028, "GamepadButtonR2" },
    { 0x2000029, "GamepadButtonR3" },
    { 0x200002a, "GamepadButtonR4" },
    { 0x200002b, "GamepadButtonR5" },
    { 0x200002c, "GamepadButtonStickLeft" },
    { 0x200002d, "GamepadButtonStickRight" },
    { 0x200002e, "GamepadButtonStart" },
    { 0x200002f, "GamepadButtonSelect" },
    { 0x2000030, "GamepadButtonHome" },
    { 0x2000031, "GamepadTouchX" },
    { 0x2000032, "GamepadTouchY" },
    { 0x2000033, "GamepadTouchLeftX" },
    { 0x2000034, "GamepadTouchLeftY" },
    { 0x2000035, "GamepadTouchRightX" },
    { 0x2000036, "GamepadTouchRightY" },
    { 0x2000037, "GamepadButtonTouch" },
    { 0x2000038, "GamepadButtonTouchLeft" },
    { 0x2000039, "GamepadButtonTouchRight" },
};
static_assert(std::size(InputSequenceNames) == 67);

// The display names that differ from the input names.
constexpr InputSequenceName InputSequenceDisplayNames[] = {
    { 0x2000001, QT_TRANSLATE_NOOP("QObject", "Mouse 1") },
    { 0x2000002, QT_TRANSLATE_NOOP("QObject", "Mouse 2") },
    { 0x2000003, QT_TRANSLATE_NOOP("QObject", "Mouse 3") },
    { 0x2000004, QT_TRANSLATE_NOOP("QObject", "Mouse 4") },
    { 0x2000005, QT_TRANSLATE_NOOP("QObject", "Mouse 5") },
    { 0x2000006, QT_TRANSLATE_NOOP("QObject", "Mouse Scroll X") },
    { 0x2000007, QT_TRANSLATE_NOOP("QObject", "Mouse Scroll Y") },
    { 0x2000008, QT_TRANSLATE_NOOP("QObject", "Touch Scroll X") },
    { 0x2000009, QT_TRANSLATE_NOOP("QObject", "Touch Scroll Y") },
};

constexpr int InputSequenceKeyMask = 0x1ffffff;

bool inputSequenceAccepts(const InputSequence::InputMethodEnum &filter, int code)
{
    return InputSequence::compareInputMethod(filter, InputSequence::GetInputMethod(code));
}

} // namespace

InputSequence::InputSequence(const QList<int> &codes)
    : m_codes(codes)
{
}

InputSequence::InputSequence(const QString &text)
    : m_codes(FromString(text, All))
{
}

const QMap<int, QString> &InputSequence::INPUT_KEY_MAP()
{
    static const QMap<int, QString> map = [] {
        QMap<int, QString> built;
        for (const InputSequenceName &entry : InputSequenceNames)
            if (!built.contains(entry.code))
                built.insert(entry.code, QString::fromLatin1(entry.name));
        return built;
    }();
    return map;
}

const QMap<QString, int> &InputSequence::INPUT_KEY_REVERSE()
{
    static const QMap<QString, int> map = [] {
        QMap<QString, int> built;
        for (const InputSequenceName &entry : InputSequenceNames)
            built.insert(QString::fromLatin1(entry.name), entry.code);
        return built;
    }();
    return map;
}

const QMap<int, QString> &InputSequence::INPUT_NAME_MAP()
{
    // Built at the first use, after the translators are installed.
    static const QMap<int, QString> map = [] {
        QMap<int, QString> built;
        for (auto it = INPUT_KEY_MAP().cbegin(); it != INPUT_KEY_MAP().cend(); ++it)
            built.insert(it.key(), it.value());
        for (const InputSequenceName &entry : InputSequenceDisplayNames)
            built.insert(entry.code, QCoreApplication::translate("QObject", entry.name));
        return built;
    }();
    return map;
}

InputSequence::InputMethodEnum InputSequence::GetInputMethod(const int &code)
{
    if (code < 0x2000000)
        return Keyboard;
    if (code >= MouseFirst && code <= MouseScrollY)
        return Mouse;
    if (code >= TouchFirst && code <= TouchLast)
        return Touch;
    return Gamepad;
}

bool InputSequence::compareInputMethod(InputMethodEnum a, InputMethodEnum b)
{
    return (int(a) & int(b)) != 0;
}

QList<int> InputSequence::ExpandKeySequence(const QKeySequence &sequence)
{
    QList<int> codes;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[uint(i)];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ShiftModifier)
            codes.append(Qt::Key_Shift);
        if (modifiers & Qt::ControlModifier)
            codes.append(Qt::Key_Control);
        if (modifiers & Qt::AltModifier)
            codes.append(Qt::Key_Alt);
        if (modifiers & Qt::MetaModifier)
            codes.append(Qt::Key_Meta);
        codes.append(combination.toCombined() & InputSequenceKeyMask);
    }
    return codes;
}

QList<int> InputSequence::FromString(const QString &text, const InputMethodEnum &filter)
{
    QList<int> codes;
    if (text.isEmpty())
        return codes;
    const QMap<QString, int> &names = INPUT_KEY_REVERSE();
    const QStringList parts = text.split(QStringLiteral(", "));
    for (const QString &part : parts) {
        const auto name = names.constFind(part);
        if (name != names.cend()) {
            if (inputSequenceAccepts(filter, name.value()))
                codes.append(name.value());
            continue;
        }
        if (!(filter & Keyboard) || part.isEmpty())
            continue;
        const QKeySequence keys = QKeySequence::fromString(part, QKeySequence::NativeText);
        // Text that is no key reads as Key_unknown: that parsed to nothing.
        bool known = !keys.isEmpty();
        for (int i = 0; known && i < keys.count(); ++i)
            known = keys[uint(i)].key() != Qt::Key_unknown;
        if (known)
            codes.append(ExpandKeySequence(keys));
    }
    return codes;
}

QString InputSequence::ToString(const QList<int> &codes, const InputMethodEnum &filter)
{
    QStringList parts;
    for (const int code : codes) {
        if (!inputSequenceAccepts(filter, code))
            continue;
        QString part;
        if (GetInputMethod(code) == Keyboard)
            part = QKeySequence(code).toString(QKeySequence::PortableText);
        else
            part = INPUT_KEY_MAP().value(code);
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

QList<int> InputSequence::ToList(const InputMethodEnum &filter) const
{
    if (filter == All)
        return m_codes;
    QList<int> codes;
    for (const int code : m_codes)
        if (inputSequenceAccepts(filter, code))
            codes.append(code);
    return codes;
}
