#include "core/InputSequence.h"

#include "TestSupport.h"

#include <QKeySequence>

#include <iterator>

namespace {

constexpr int Ctrl = 0x1000021;
constexpr int Shift = 0x1000020;
constexpr int Alt = 0x1000023;
constexpr int Meta = 0x1000022;

// Text to codes under a filter, and the codes written back with All.
TEST(InputSequenceTest, TextFormReadsNamesAndKeys)
{
    struct Case {
        const char *name;
        QString text;
        InputSequence::InputMethodEnum filter;
        QList<int> codes;
        QString written; // ToString(codes, All)
    };
    const Case cases[] = {
        { "controlWithWheel",
          "Control, MouseScrollY",
          InputSequence::All,
          { Ctrl, 0x2000007 },
          "Control, MouseScrollY" },
        { "aliasA", "GamepadButtonA", InputSequence::All, { 0x2000020 }, "GamepadButton0" },
        { "aliasPSCircle",
          "GamepadButtonPSCircle",
          InputSequence::All,
          { 0x2000020 },
          "GamepadButton0" },
        { "aliasPSSquare",
          "GamepadButtonPSSquare",
          InputSequence::All,
          { 0x2000023 },
          "GamepadButton3" },
        { "aliasL5", "GamepadButtonL5", InputSequence::All, { 0x2000026 }, "GamepadButtonL3" },
        { "lastName",
          "GamepadButtonTouchRight",
          InputSequence::All,
          { 0x2000039 },
          "GamepadButtonTouchRight" },
        // A known name of a filtered-out kind is skipped, never tried as a key.
        { "mouseFilteredOut", "Mouse1", InputSequence::Keyboard, {}, "" },
        { "keyboardOnly",
          "Shift, Mouse3, S",
          InputSequence::Keyboard,
          { Shift, Qt::Key_S },
          "Shift, S" },
        { "mouseOnly", "Shift, Mouse3, S", InputSequence::Mouse, { 0x2000003 }, "Mouse3" },
        { "combination",
          "Ctrl+Shift+S",
          InputSequence::All,
          { Shift, Ctrl, Qt::Key_S },
          "Shift, Control, S" },
        // Names are case-sensitive: a near name is read as key text, and fails.
        { "caseDiffers", "mouse1", InputSequence::All, {}, "" },
        { "unknownAndEmptyParts", "Nothing, , F5", InputSequence::All, { Qt::Key_F5 }, "F5" },
        { "empty", "", InputSequence::All, {}, "" },
        { "touchAndGamepad",
          "TouchGesturePinchIn, GamepadDPadUp",
          InputSequence::Touch,
          { 0x200000a },
          "TouchGesturePinchIn" },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<int> codes = InputSequence::FromString(c.text, c.filter);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(InputSequence::ToString(codes, InputSequence::All), c.written);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(InputSequenceTest, WritingFiltersAndDropsCodesWithoutText)
{
    const QList<int> codes { Alt, Qt::Key_Left, 0x2000001, 0x200003a, 0x2000000, 0x2000008 };
    EXPECT_EQ(InputSequence::ToString(codes, InputSequence::All),
              QStringLiteral("Alt, Left, Mouse1, TouchScrollX"));
    EXPECT_EQ(
        InputSequence::ToString(
            codes, InputSequence::InputMethodEnum(InputSequence::Mouse | InputSequence::Touch)),
        QStringLiteral("Mouse1, TouchScrollX"));
    EXPECT_EQ(InputSequence::ToString({}, InputSequence::All), QString());
}

// Modifiers come first, Shift, Control, Alt, Meta, then the key without its
// modifier, keypad or group-switch bits; every combination in turn.
TEST(InputSequenceTest, KeySequencesExpandToModifierKeysAndKey)
{
    const QKeySequence controlShiftS(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    EXPECT_EQ(InputSequence::ExpandKeySequence(controlShiftS),
              (QList<int> { Shift, Ctrl, Qt::Key_S }));
    const QKeySequence all(Qt::META | Qt::ALT | Qt::CTRL | Qt::SHIFT | Qt::Key_F1);
    EXPECT_EQ(InputSequence::ExpandKeySequence(all),
              (QList<int> { Shift, Ctrl, Alt, Meta, Qt::Key_F1 }));
    const QKeySequence keypad(Qt::KeypadModifier | Qt::Key_5, QKeyCombination(Qt::Key_X));
    EXPECT_EQ(InputSequence::ExpandKeySequence(keypad), (QList<int> { Qt::Key_5, Qt::Key_X }));
    EXPECT_TRUE(InputSequence::ExpandKeySequence(QKeySequence()).isEmpty());
}

TEST(InputSequenceTest, KindsOfCodes)
{
    struct Case {
        int code;
        InputSequence::InputMethodEnum kind;
    };
    const Case cases[] = {
        { Qt::Key_A, InputSequence::Keyboard }, { 0x1ffffff, InputSequence::Keyboard },
        { 0x2000000, InputSequence::Gamepad },  { 0x2000001, InputSequence::Mouse },
        { 0x2000007, InputSequence::Mouse },    { 0x2000008, InputSequence::Touch },
        { 0x2000017, InputSequence::Touch },    { 0x2000018, InputSequence::Gamepad },
        { 0x7fffffff, InputSequence::Gamepad },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InputSequence::GetInputMethod(c.code), c.kind);
    }
    EXPECT_TRUE(InputSequence::compareInputMethod(InputSequence::All, InputSequence::Touch));
    EXPECT_FALSE(InputSequence::compareInputMethod(InputSequence::Mouse, InputSequence::Keyboard));
}

TEST(InputSequenceTest, ListsAndTables)
{
    // All gives the list itself, duplicates and unknown codes included.
    const QList<int> codes { 0x2000001, 0x2000001, 0x2000100, Ctrl, 0x2000009 };
    const InputSequence sequence(codes);
    EXPECT_EQ(sequence.ToList(InputSequence::All), codes);
    EXPECT_EQ(sequence.ToList(InputSequence::Keyboard), QList<int> { Ctrl });
    EXPECT_EQ(sequence.ToList(InputSequence::Gamepad), QList<int> { 0x2000100 });
    EXPECT_EQ(InputSequence(QStringLiteral("Mouse1, Mouse3")).ToList(InputSequence::All),
              (QList<int> { 0x2000001, 0x2000003 }));
    EXPECT_TRUE(InputSequence().ToList(InputSequence::All).isEmpty());

    EXPECT_EQ(InputSequence::INPUT_KEY_REVERSE().size(), 67);
    EXPECT_EQ(InputSequence::INPUT_KEY_MAP().size(), 57);
    EXPECT_EQ(InputSequence::INPUT_KEY_MAP().firstKey(), 0x2000001);
    EXPECT_EQ(InputSequence::INPUT_KEY_MAP().lastKey(), 0x2000039);
    // Every name reads back to its code, and every code to a name of that code.
    for (auto it = InputSequence::INPUT_KEY_REVERSE().cbegin();
         it != InputSequence::INPUT_KEY_REVERSE().cend(); ++it) {
        SCOPED_TRACE(qPrintable(it.key()));
        const QString written = InputSequence::INPUT_KEY_MAP().value(it.value());
        EXPECT_EQ(InputSequence::INPUT_KEY_REVERSE().value(written), it.value());
    }
    EXPECT_EQ(InputSequence::INPUT_NAME_MAP().value(0x2000006), QStringLiteral("Mouse Scroll X"));
    EXPECT_EQ(InputSequence::INPUT_NAME_MAP().value(0x2000009), QStringLiteral("Touch Scroll Y"));
    EXPECT_EQ(InputSequence::INPUT_NAME_MAP().value(0x200000a),
              QStringLiteral("TouchGesturePinchIn"));
    EXPECT_EQ(InputSequence::INPUT_NAME_MAP().value(0x2000020), QStringLiteral("GamepadButton0"));
}

} // namespace
