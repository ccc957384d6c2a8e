#include "ui/mainwindow/MainWindow.h"

#include "TestSupport.h"
#include "core/CoreGUI.h"
#include "machine/control/Core_MachineControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Records the jog calls instead of moving a machine.
class RecordingMachineControl : public Core_MachineControl {
public:
    using Core_MachineControl::Core_MachineControl;

    void JogXY(float dx, float dy, bool useModifiers) override
    {
        calls << QStringLiteral("JogXY(%1, %2, %3)").arg(dx).arg(dy).arg(useModifiers);
    }
    bool DoContinuousJog() override { return continuous; }
    void JogXNeg_pressed() override { calls << QStringLiteral("XNeg pressed"); }
    void JogXNeg_released() override { calls << QStringLiteral("XNeg released"); }
    void JogXPos_pressed() override { calls << QStringLiteral("XPos pressed"); }
    void JogXPos_released() override { calls << QStringLiteral("XPos released"); }
    void JogYNeg_pressed() override { calls << QStringLiteral("YNeg pressed"); }
    void JogYNeg_released() override { calls << QStringLiteral("YNeg released"); }
    void JogYPos_pressed() override { calls << QStringLiteral("YPos pressed"); }
    void JogYPos_released() override { calls << QStringLiteral("YPos released"); }

    QStringList calls;
    bool continuous = false;
};

class MainWindowKeysTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
        m_control = new RecordingMachineControl(m_window.get());
        GUI.machineControl = m_control;
        m_field = new QLineEdit(m_window->statusBar());
        m_field->setObjectName(QStringLiteral("testField"));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        QApplication::setActiveWindow(m_window.get());
        m_field->setFocus();
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_field->hasFocus(); }));
    }
    void TearDown() override
    {
        m_window.reset();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<MainWindow> m_window;
    RecordingMachineControl *m_control = nullptr;
    QLineEdit *m_field = nullptr;
};

TEST_F(MainWindowKeysTest, KeypadStepsJogUnlessTheFocusTypes)
{
    m_field->setReadOnly(true);
    QTest::keyClick(m_field, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_EQ(m_control->calls, QStringList { QStringLiteral("JogXY(0, 1, 1)") });
    EXPECT_TRUE(m_field->text().isEmpty());

    m_control->calls.clear();
    m_field->setReadOnly(false);
    QTest::keyClick(m_field, Qt::Key_8, Qt::KeypadModifier);
    EXPECT_TRUE(m_control->calls.isEmpty());
    EXPECT_EQ(m_field->text(), QStringLiteral("8"));

    // Every direction, y upward; 5 and the main-keyboard digits pass on.
    m_field->setReadOnly(true);
    m_control->calls.clear();
    for (Qt::Key key :
         { Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_9 })
        QTest::keyClick(m_field, key, Qt::KeypadModifier);
    QTest::keyClick(m_field, Qt::Key_8);
    EXPECT_EQ(m_control->calls,
              (QStringList { QStringLiteral("JogXY(-1, -1, 1)"), QStringLiteral("JogXY(0, -1, 1)"),
                             QStringLiteral("JogXY(1, -1, 1)"), QStringLiteral("JogXY(-1, 0, 1)"),
                             QStringLiteral("JogXY(1, 0, 1)"), QStringLiteral("JogXY(-1, 1, 1)"),
                             QStringLiteral("JogXY(1, 1, 1)") }));
}

TEST_F(MainWindowKeysTest, ContinuousJoggingStartsOnPressAndStopsOnRelease)
{
    m_control->continuous = true;
    m_field->setReadOnly(true);
    QTest::keyPress(m_field, Qt::Key_6, Qt::KeypadModifier);
    // Held keys repeat; the move already runs.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_6, Qt::KeypadModifier, QStringLiteral("6"), true);
    QApplication::sendEvent(m_field, &repeat);
    QTest::keyRelease(m_field, Qt::Key_6, Qt::KeypadModifier);
    QTest::keyClick(m_field, Qt::Key_9, Qt::KeypadModifier); // diagonals pass on
    EXPECT_EQ(m_control->calls,
              (QStringList { QStringLiteral("XPos pressed"), QStringLiteral("XPos released") }));
}

TEST_F(MainWindowKeysTest, TextEntryIsDecidedByTheFocusedWidget)
{
    QSpinBox spin;
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    auto *ownReadOnly = new QLineEdit(m_window.get());
    ownReadOnly->setReadOnly(true);
    EXPECT_TRUE(MainWindow::KeysBelongToTextEntry(m_field, m_window.get()));
    EXPECT_TRUE(MainWindow::KeysBelongToTextEntry(&spin, m_window.get()));
    EXPECT_FALSE(MainWindow::KeysBelongToTextEntry(ownReadOnly, m_window.get()));
    // A read-only field of another window without the jog panel types.
    EXPECT_TRUE(MainWindow::KeysBelongToTextEntry(&readOnly, m_window.get()));
    EXPECT_FALSE(MainWindow::KeysBelongToTextEntry(nullptr, m_window.get()));
}

} // namespace
