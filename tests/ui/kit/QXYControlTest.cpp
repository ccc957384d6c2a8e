#include "ui/kit/QXYControl.h"

#include "ui/dialogs/ClickableLabel.h"
#include "ui/kit/QNumEdit.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <vector>

namespace {

struct XYReport {
    bool isX;
    float value;
};

class RecordingXY : public QXYControlChange {
public:
    void QXY_ValueChanged(QXYControl const *, bool isX, float value) override
    {
        reports.push_back({ isX, value });
    }
    std::vector<XYReport> reports;
};

class RecordingNumEdit : public QNumEditChange {
public:
    void QNumEdit_ValueChanged(QNumEdit const *, float value) override { values.push_back(value); }
    std::vector<float> values;
};

class XYControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        control = new QXYControl(&window, &listener);
        window.resize(300, 80);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    void type(QNumEntry *entry, const QString &text)
    {
        entry->setFocus();
        entry->lineEdit()->selectAll();
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClicks(entry, text);
        QTest::keyClick(entry, Qt::Key_Return);
    }

    QWidget window;
    RecordingXY listener;
    QXYControl *control = nullptr;
};

TEST_F(XYControlTest, InchEditReportsMillimetresOnce)
{
    control->setUnits(QNumEntry::Inches);
    control->setValue(1.0f, QXYControl::X);
    EXPECT_EQ(control->getXWidget()->lineEdit()->text(), QStringLiteral("1.0000"));
    EXPECT_TRUE(listener.reports.empty()) << "values the owner writes are not reported";

    type(control->getXWidget(), QStringLiteral("2.0000"));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_TRUE(listener.reports[0].isX);
    EXPECT_NEAR(listener.reports[0].value, 50.8, 1e-4);
    QTest::keyClick(control->getXWidget(), Qt::Key_Return);
    EXPECT_EQ(listener.reports.size(), 1u) << "Return again changes nothing";
}

TEST_F(XYControlTest, TheFirstEditIsReportedBeforeAnyWrite)
{
    // Nothing was written: even an edit to 0 is news to the owner.
    type(control->getYWidget(), QStringLiteral("0"));
    std::vector<float> y;
    for (const XYReport &report : listener.reports) {
        if (!report.isX)
            y.push_back(report.value);
    }
    ASSERT_EQ(y.size(), 1u);
    EXPECT_FLOAT_EQ(y[0], 0.0f);
}

TEST_F(XYControlTest, SmallChangesAndWritesStaySilent)
{
    control->setValue(10.0f, QXYControl::X);
    type(control->getXWidget(), QStringLiteral("10.0001"));
    EXPECT_TRUE(listener.reports.empty());
    control->setValue(3.0f, 4.0f, QNumEntry::Millimetres);
    type(control->getYWidget(), QStringLiteral("4"));
    EXPECT_TRUE(listener.reports.empty());
    type(control->getYWidget(), QStringLiteral("5"));
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_FLOAT_EQ(listener.reports[0].value, 5.0f);
}

TEST_F(XYControlTest, UnitLabelsAndCaptions)
{
    auto *xUnit = control->findChild<ClickableLabel *>(QStringLiteral("lblXPostfix"));
    auto *yUnit = control->findChild<ClickableLabel *>(QStringLiteral("lblYPostfix"));
    ASSERT_TRUE(xUnit && yUnit);
    control->setUnits(QNumEntry::Inches);
    EXPECT_EQ(xUnit->text(), QStringLiteral("in"));
    control->setUnits(QNumEntry::Unitless);
    EXPECT_EQ(yUnit->text(), QStringLiteral("in"));
    control->setUnits(QNumEntry::Millimetres);
    EXPECT_EQ(yUnit->text(), QStringLiteral("mm"));
    EXPECT_GE(xUnit->minimumWidth(), xUnit->fontMetrics().horizontalAdvance(QStringLiteral("mm")))
        << "the first show makes room for mm";

    auto *xCaption = control->findChild<ClickableLabel *>(QStringLiteral("lblX"));
    EXPECT_EQ(xCaption->text(), QStringLiteral("X Label"));
    control->setText(QStringLiteral("Width"), QStringLiteral("Height"));
    EXPECT_EQ(xCaption->text(), QStringLiteral("Width"));

    // Clicking a caption starts editing its value.
    control->setValue(12.0f, QXYControl::Y);
    QTest::mouseClick(control->findChild<ClickableLabel *>(QStringLiteral("lblY")), Qt::LeftButton);
    EXPECT_TRUE(control->getYWidget()->hasFocus());
    EXPECT_EQ(control->getYWidget()->lineEdit()->selectedText(), QStringLiteral("12.00"));
    QTest::mouseClick(yUnit, Qt::RightButton);
    QTest::mouseClick(xUnit, Qt::LeftButton);
    EXPECT_TRUE(control->getXWidget()->hasFocus());
}

TEST_F(XYControlTest, NumEditReportsUntilTheOwnerWritesAgain)
{
    RecordingNumEdit numListener;
    auto *edit = new QNumEdit(&window, &numListener);
    edit->show();
    auto *box = edit->findChild<QAbstractSpinBox *>(QStringLiteral("sbValue"));
    auto *caption = edit->findChild<QLabel *>(QStringLiteral("lblName"));
    ASSERT_TRUE(box && caption);
    EXPECT_EQ(caption->text(), QStringLiteral("Name"));
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("Frame"));

    // The value already shown is no change: the next edit reports it.
    edit->setValue(0.0f);
    emit box->editingFinished();
    ASSERT_EQ(numListener.values.size(), 1u);
    EXPECT_FLOAT_EQ(numListener.values[0], 0.0f);

    edit->setValue(2.5f);
    emit box->editingFinished();
    EXPECT_EQ(numListener.values.size(), 1u);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_GE(numListener.values.size(), 2u);
    EXPECT_FLOAT_EQ(numListener.values.back(), 7.0f);
    const size_t reports = numListener.values.size();
    emit box->editingFinished();
    EXPECT_EQ(numListener.values.size(), reports + 1) << "repeats report while the text differs";
    delete edit; // before its listener goes
}

} // namespace
