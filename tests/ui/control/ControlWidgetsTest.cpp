// The small machine panels on their own: origin chooser, override nudges,
// position read-out, saved-positions editor and the tool control panel.

#include "ui/control/CNCToolControlWidget.h"
#include "ui/control/CNCZeroWidget.h"
#include "ui/control/OriginWidget.h"
#include "ui/control/PositionDisplayWidget.h"
#include "ui/control/SpeedOverrideWidget.h"
#include "ui/control/StoredCoordinatesEditor.h"

#include "MessageResponder.h"
#include "TestSupport.h"
#include "ToolEventRecorder.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolPosition.h"
#include "machine/device/UserDeviceDef.h"
#include "ui/kit/QDragTreeWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(OriginWidgetTest, ButtonsEmitTheirPairAndSetOriginIsSilent)
{
    OriginWidget widget;
    QSignalSpy spy(&widget, &OriginWidget::originChanged);
    int ran = 0;
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 3; ++h) {
            SCOPED_TRACE(testing::Message() << h << "," << v);
            QRadioButton *button = widget.button(ALIGN_H(h), ALIGN_V(v));
            ASSERT_NE(button, nullptr);
            button->click();
            ASSERT_EQ(spy.size(), ran + 1);
            EXPECT_EQ(spy.constLast().at(0).value<ALIGN_H>(), ALIGN_H(h));
            EXPECT_EQ(spy.constLast().at(1).value<ALIGN_V>(), ALIGN_V(v));
            ++ran;
        }
    }
    EXPECT_EQ(ran, 9);
    EXPECT_EQ(widget.findChild<QRadioButton *>(QStringLiteral("rb_UR")),
              widget.button(ALIGN_RIGHT, ALIGN_TOP));

    spy.clear();
    widget.SetOrigin(ALIGN_HCENTER, ALIGN_VCENTER);
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_TRUE(widget.button(ALIGN_HCENTER, ALIGN_VCENTER)->isChecked());
    widget.SetOrigin(ALIGN_H(7), ALIGN_TOP);
    ALIGN_H h;
    ALIGN_V v;
    widget.GetOrigin(h, v);
    EXPECT_EQ(int(h), 7) << "stored though no button shows it";
    EXPECT_TRUE(widget.button(ALIGN_HCENTER, ALIGN_VCENTER)->isChecked());

    widget.SetTitle(QStringLiteral("Anchor"));
    widget.Retranslate();
    EXPECT_EQ(widget.groupBox()->title(), QStringLiteral("Origin"));
    widget.GoStealth();
    widget.Retranslate();
    EXPECT_TRUE(widget.groupBox()->title().isEmpty());
    EXPECT_EQ(widget.frameShape(), QFrame::NoFrame);
}

TEST(SpeedOverrideWidgetTest, ButtonsRequestCodesAndTheLabelFollowsTheOwner)
{
    SpeedOverrideWidget widget(Qt::Horizontal, QStringLiteral("Feed:"));
    QSignalSpy spy(&widget, &SpeedOverrideWidget::overrideRequested);
    const int codes[] = { -2, -1, 0, 1, 2 };
    for (int code : codes) {
        QTest::mouseClick(widget.button(code), Qt::LeftButton);
        EXPECT_EQ(spy.constLast().at(0).toInt(), code);
    }
    EXPECT_EQ(spy.size(), 5);
    EXPECT_EQ(widget.percentLabel()->text(), QStringLiteral("100%")) << "only setPercent moves it";
    widget.setPercent(-5);
    EXPECT_EQ(widget.percentLabel()->text(), QStringLiteral("-5%"));
    EXPECT_EQ(widget.button(1)->text(), QStringLiteral("+1%"));
    EXPECT_EQ(widget.button(0)->text(), QStringLiteral("Reset"));
}

class PositionDisplayTest : public testing::Test {
protected:
    void TearDown() override { ENG.controlUnits.SetUnits(UNITS_MM_SEC); }
};

TEST_F(PositionDisplayTest, ValuesShowInTheControlUnits)
{
    ENG.controlUnits.SetUnits(UNITS_MM_SEC);
    PositionDisplayWidget display(QStringLiteral("Machine (mm):"));
    EXPECT_EQ(display.axisLabel(0)->text(), QStringLiteral("X:"));
    display.configureUnits();
    EXPECT_EQ(display.axisLabel(1)->text(), QStringLiteral("--"));
    display.setValue(ToolPosition(12.345f, -0.004f, 25.4f));
    EXPECT_EQ(display.axisLabel(0)->text(), QStringLiteral("X: 12.35"));
    EXPECT_EQ(display.axisLabel(1)->text(), QStringLiteral("Y: -0.00"));
    ToolPosition onlyX;
    onlyX.x = 1;
    display.setValue(onlyX);
    EXPECT_EQ(display.axisLabel(2)->text(), QStringLiteral("Z: 25.40")) << "kept";
    ENG.controlUnits.SetUnits(UNITS_IN_MIN);
    display.configureUnits();
    EXPECT_EQ(display.axisLabel(2)->text(), QStringLiteral("Z: 1.00"));
}

// The editor works on a device with three saved positions.
class SavedPositionsTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ENG.controlUnits.SetUnits(UNITS_MM_SEC);
        m_device.UserCoords = { { QStringLiteral("a"), 1, 2, 3, false, true },
                                { QStringLiteral("B"), 4, 5, 6, true, false },
                                { QStringLiteral("c"), 7, 8, 9, true, true } };
        m_editor.device = &m_device;
        m_editor.currentPosition = Point2(11, 12);
        m_editor.currentZ = -3;
        m_editor.zAvailable = true;
        m_editor.workpieceDefault = true;
        m_editor.show();
    }

    void clickRow(int row)
    {
        QTreeWidgetItem *item = m_editor.twList->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        m_editor.twList->setCurrentItem(item);
        const QRect rect = m_editor.twList->visualItemRect(item);
        QTest::mouseClick(m_editor.twList->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QStringList names() const
    {
        QStringList names;
        for (const UserCoordinate &c : m_editor.positions())
            names << c.name;
        return names;
    }

    UserDeviceDef m_device;
    StoredCoordinatesEditor m_editor;
};

TEST_F(SavedPositionsTest, RowsAndEditsInTheWorkingCopy)
{
    ASSERT_EQ(m_editor.twList->topLevelItemCount(), 3);
    EXPECT_EQ(m_editor.twList->topLevelItem(0)->text(1), QStringLiteral("W: X: 1.00, Y: 2.00"));
    EXPECT_EQ(m_editor.twList->topLevelItem(1)->text(1),
              QStringLiteral("M: X: 4.00, Y: 5.00, Z: 6.00"));
    EXPECT_FALSE(m_editor.grpEditInfo->isEnabled());
    clickRow(1);
    EXPECT_EQ(m_editor.leName->text(), QStringLiteral("B"));
    m_editor.sbXPos->setValue(40);
    EXPECT_EQ(m_editor.twList->topLevelItem(1)->text(1),
              QStringLiteral("M: X: 40.00, Y: 5.00, Z: 6.00"));

    QTest::mouseClick(m_editor.pbAddNew, Qt::LeftButton);
    EXPECT_EQ(m_editor.leName->text(), QStringLiteral("<None>"));
    EXPECT_EQ(m_editor.twList->topLevelItem(3)->text(1), QStringLiteral("W: X: 11.00, Y: 12.00"));
    EXPECT_FALSE(m_editor.cbIncludeZ->isChecked());

    // Cancel leaves the device as it was.
    m_editor.reject();
    EXPECT_EQ(m_device.UserCoords.size(), 3);
    EXPECT_EQ(m_device.UserCoords.at(1).x, 4.0f);
}

TEST_F(SavedPositionsTest, SortAndDragChangeWhatOkWrites)
{
    clickRow(2); // "c"
    QTest::mouseClick(m_editor.pbSortByName, Qt::LeftButton);
    EXPECT_EQ(names(), QStringList({ "B", "a", "c" })) << "case-sensitive";
    EXPECT_EQ(m_editor.twList->topLevelItem(0)->text(0), QStringLiteral("B"));
    m_editor.leName->setText(QStringLiteral("c2"));
    EXPECT_EQ(names(), QStringList({ "B", "a", "c2" })) << "the fields follow their entry";

    // A drag as the tree reports it: the row has moved from 2 to 0.
    QTreeWidgetItem *moved = m_editor.twList->takeTopLevelItem(2);
    m_editor.twList->insertTopLevelItem(0, moved);
    emit m_editor.twList->itemMoved(2, 0);
    m_editor.leName->setText(QStringLiteral("c3"));
    EXPECT_EQ(names(), QStringList({ "c3", "B", "a" }));

    QTest::mouseClick(m_editor.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(m_device.UserCoords.size(), 3);
    EXPECT_EQ(m_device.UserCoords.at(0).name, QStringLiteral("c3"));
    EXPECT_EQ(m_device.UserCoords.at(0).x, 7.0f);
    EXPECT_EQ(m_device.UserCoords.at(2).name, QStringLiteral("a"));
}

TEST_F(SavedPositionsTest, DeletingTheLastEntryClearsTheFields)
{
    while (m_editor.twList->topLevelItemCount() > 0) {
        clickRow(0);
        QTest::mouseClick(m_editor.pbDelete, Qt::LeftButton);
    }
    EXPECT_TRUE(m_editor.positions().isEmpty());
    EXPECT_FALSE(m_editor.grpEditInfo->isEnabled());
    EXPECT_TRUE(m_editor.leName->text().isEmpty());
}

TEST(WorkOriginLimitsTest, AxesRunFromTheirOriginCorner)
{
    struct Case {
        const char *name;
        int xyOrigin;
        int yDir;
        int zOrigin;
        float depth;
        int axis;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        { "X from the left", 0, 1, 0, 0, 0, 0, 300 },
        { "Y from the top runs negative", 2, 1, 0, 0, 1, -400, 0 },
        { "Y from the bottom", 0, 1, 0, 0, 1, 0, 400 },
        { "Z without travel, positive", 0, 1, 1, 0, 2, 0, 800 },
        { "Z from the top", 0, 1, 0, 60, 2, -60, 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDeviceDef device;
        device.Width = 300;
        device.Height = 400;
        device.Depth = c.depth;
        device.XYOrigin = c.xyOrigin;
        device.YDir = c.yDir;
        device.ZOrigin = c.zOrigin;
        device.ZDir = 1;
        float minimum = -1;
        float maximum = -1;
        CNCZeroWidget::AxisLimits(device, c.axis, minimum, maximum);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

class ToolControlPanelTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ENG.controlUnits.SetUnits(UNITS_IN_MIN);
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        ENG.userDevice = &m_device;
    }
    void TearDown() override
    {
        ENG.userDevice = nullptr;
        ENG.controlUnits.SetUnits(UNITS_MM_SEC);
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        TempFolderTest::TearDown();
    }
    UserDeviceDef m_device;
};

TEST_F(ToolControlPanelTest, LinkStoresOnClickOnlyAndAlignsTheDesignUnits)
{
    ToolEventRecorder events;
    CNCToolControlWidget panel;
    panel.setupControl();
    panel.SetupControlUnits();
    EXPECT_TRUE(panel.link()->isChecked());
    bool stored = false;
    EXPECT_FALSE(m_device.Get(QLatin1StringView("LinkDesignAndControlUnits"), stored))
        << "a refill stores nothing";
    EXPECT_TRUE(events.received().empty());

    panel.link()->click(); // off: no units change
    EXPECT_TRUE(m_device.Get(QLatin1StringView("LinkDesignAndControlUnits"), stored));
    EXPECT_FALSE(stored);
    EXPECT_TRUE(events.received().empty());
    panel.link()->click(); // on: mm design follows inch control
    EXPECT_EQ(Globs::DesignUnits()->type, UNITS_IN_MIN);
    EXPECT_EQ(events.codes(), std::vector<int>({ 1052, 1003, 1001, 1050 }));
}

} // namespace
