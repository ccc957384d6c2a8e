#include "core/Core_Keys.h"

#include "TestSupport.h"

#include <QKeyEvent>

#include <iterator>

TEST(CoreKeysTest, ModifierTexts)
{
    EXPECT_EQ(Core_Keys::ModifierText(Qt::ControlModifier), QStringLiteral("Ctrl+"));
    EXPECT_EQ(Core_Keys::ModifierText(Qt::ShiftModifier), QStringLiteral("Shift+"));
    EXPECT_EQ(Core_Keys::ModifierText(Qt::AltModifier), QStringLiteral("Alt+"));
    EXPECT_EQ(Core_Keys::ModifierText(Qt::MetaModifier), QStringLiteral("Meta+"));
    EXPECT_EQ(Core_Keys::ModifierText(Qt::KeypadModifier), QString());
}

// The keypad's macOS codes 83..92 (no 90) map to keypad digits, whether Num
// Lock is on (digits) or off (navigation keys); without the keypad flag the
// same Qt keys are no keypad keys.
TEST(CoreKeysTest, KeypadCodesMapBothWays)
{
    struct Case {
        int macCode;
        Qt::Key digit;
        Qt::Key navigation;
    };
    const Case cases[] = {
        { 83, Qt::Key_1, Qt::Key_End },      { 84, Qt::Key_2, Qt::Key_Down },
        { 85, Qt::Key_3, Qt::Key_PageDown }, { 86, Qt::Key_4, Qt::Key_Left },
        { 87, Qt::Key_5, Qt::Key_Clear },    { 88, Qt::Key_6, Qt::Key_Right },
        { 89, Qt::Key_7, Qt::Key_Home },     { 91, Qt::Key_8, Qt::Key_Up },
        { 92, Qt::Key_9, Qt::Key_PageUp },   { 82, Qt::Key_0, Qt::Key_Insert },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.macCode);
        EXPECT_EQ(Core_Keys::KeypadKeyForMacCode(c.macCode), c.digit);
        EXPECT_EQ(Core_Keys::MacKeypadCode(c.digit, Qt::KeypadModifier), c.macCode);
        EXPECT_EQ(Core_Keys::MacKeypadCode(c.navigation, Qt::KeypadModifier | Qt::ShiftModifier),
                  c.macCode);
        EXPECT_EQ(Core_Keys::MacKeypadCode(c.digit, Qt::NoModifier), -1);
    }
    EXPECT_EQ(Core_Keys::KeypadKeyForMacCode(90), Qt::Key_unknown);
    const QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_EQ(Core_Keys::MacKeypadCode(&press), Core_Keys::MacKeypad8);
    const QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(Core_Keys::MacKeypadCode(&arrow), -1) << "the arrow block is not the keypad";
    EXPECT_EQ(Core_Keys::MacKeypadCode(nullptr), -1);
}

namespace {

Qt::KeyboardModifiers s_coreKeysTestHeld;
Qt::KeyboardModifiers coreKeysTestModifiers() { return s_coreKeysTestHeld; }

} // namespace

// Control wins over Shift and Alt, Shift over Alt, Meta counts for nothing;
// the step is scaled by the combination's multiplier.
TEST(CoreKeysTest, HeldModifiersScaleMoveSteps)
{
    struct Case {
        Qt::KeyboardModifiers held;
        Core_Keys::KeyMod mod;
        float distanceOf10;
    };
    const Case cases[] = {
        { Qt::NoModifier, Core_Keys::KeyMod::None, 10.0f },
        { Qt::ShiftModifier, Core_Keys::KeyMod::Shift, 50.0f },
        { Qt::ControlModifier, Core_Keys::KeyMod::Ctrl, 2.0f },
        { Qt::ControlModifier | Qt::AltModifier, Core_Keys::KeyMod::Ctrl, 2.0f },
        { Qt::ControlModifier | Qt::ShiftModifier, Core_Keys::KeyMod::CtrlShift, 1.0f },
        { Qt::ShiftModifier | Qt::AltModifier, Core_Keys::KeyMod::Shift, 50.0f },
        { Qt::AltModifier, Core_Keys::KeyMod::Alt, 0.2f },
        { Qt::MetaModifier, Core_Keys::KeyMod::None, 10.0f },
    };
    Core_Keys::SetKeyboardModifiersSource(coreKeysTestModifiers);
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.held));
        s_coreKeysTestHeld = c.held;
        EXPECT_EQ(Core_Keys::getKeyModifiers(), c.mod);
        EXPECT_FLOAT_EQ(Core_Keys::KeyAdjustMoveDistance(10.0f), c.distanceOf10);
        ++checked;
    }
    Core_Keys::SetKeyboardModifiersSource(nullptr);
    EXPECT_EQ(checked, int(std::size(cases)));
    EXPECT_FLOAT_EQ(Core_Keys::getKeyMultiplier(Core_Keys::KeyMod(7)), 1.0f);
}
