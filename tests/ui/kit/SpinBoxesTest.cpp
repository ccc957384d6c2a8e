// The separator-tolerant and expression spin boxes and the unit chip.
#include "ui/kit/ExpressionSpinBox.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/kit/SpinBoxAdornment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

class EnglishLocale : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

using SmartDoubleSpinBoxTest = EnglishLocale;

TEST_F(SmartDoubleSpinBoxTest, TakesEitherSeparator)
{
    SmartDoubleSpinBox box;
    box.setDecimals(2);
    box.setRange(0, 99999);
    struct Case {
        const char16_t *text;
        QValidator::State state;
        double value; // for Acceptable texts
    };
    const Case cases[] = {
        { u"1,5", QValidator::Acceptable, 1.5 },
        { u"1.", QValidator::Intermediate, 0 },
        { u"1,5,0", QValidator::Acceptable, 150 },
        { u"1.234,56", QValidator::Acceptable, 1234.56 },
        { u"1,234", QValidator::Invalid, 0 },
        { u"12\u2009345.5", QValidator::Acceptable, 12345.5 },
        { u"", QValidator::Intermediate, 0 },
        { u"-", QValidator::Intermediate, 0 },
        { u"abc", QValidator::Invalid, 0 },
        { u"100000", QValidator::Intermediate, 0 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        int position = 0;
        EXPECT_EQ(box.validate(text, position), c.state);
        if (c.state == QValidator::Acceptable) {
            EXPECT_DOUBLE_EQ(box.valueFromText(text), c.value);
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));

    box.setDecimals(0);
    for (const char16_t *text : { u"12.", u"12," }) {
        QString t = QString::fromUtf16(text);
        int position = 0;
        EXPECT_EQ(box.validate(t, position), QValidator::Invalid) << t.toStdString();
    }
    QString whole = QStringLiteral("12");
    int position = 0;
    EXPECT_EQ(box.validate(whole, position), QValidator::Acceptable);
}

TEST_F(SmartDoubleSpinBoxTest, ShowsGroupsAndFixesUpIntoTheRange)
{
    SmartDoubleSpinBox box;
    box.setDecimals(1);
    box.setRange(0, 99999);
    box.setValue(12345.5);
    EXPECT_EQ(box.text(), QStringLiteral("12\u2009345.5"));

    box.setDecimals(2);
    box.setRange(0, 10);
    box.setPrefix(QStringLiteral("≈"));
    box.setSuffix(QStringLiteral(" mm"));
    QString text = QStringLiteral("≈15 mm");
    int position = 0;
    EXPECT_EQ(box.validate(text, position), QValidator::Intermediate);
    box.fixup(text);
    EXPECT_EQ(text, QStringLiteral("≈10.00 mm"));
    text = QStringLiteral("abc");
    box.fixup(text);
    EXPECT_EQ(text, QStringLiteral("≈0.00 mm"));
    EXPECT_DOUBLE_EQ(box.valueFromText(QStringLiteral("≈ 2,5 mm")), 2.5);

    // Typed by the user, with the other decimal mark.
    box.show();
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("7,25"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box.value(), 7.25);
}

TEST_F(SmartDoubleSpinBoxTest, GermanLocaleShowsItsComma)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SmartDoubleSpinBox box;
    box.setRange(0, 99999);
    box.setDecimals(2);
    box.setValue(1234.5);
    EXPECT_EQ(box.text(), QStringLiteral("1\u2009234,50"));
    EXPECT_DOUBLE_EQ(box.valueFromText(QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(box.valueFromText(box.text()), 1234.5);
}

using ExpressionSpinBoxTest = EnglishLocale;

TEST_F(ExpressionSpinBoxTest, ReadsArithmetic)
{
    ExpressionSpinBox box;
    box.setRange(0, 100);
    box.setSuffix(QStringLiteral(" mm"));
    double value = -1;
    EXPECT_TRUE(box.evaluate(QStringLiteral("2*3 mm"), value));
    EXPECT_DOUBLE_EQ(value, 6.0);
    EXPECT_TRUE(box.evaluate(QStringLiteral("2*3"), value));
    EXPECT_DOUBLE_EQ(value, 6.0);
    value = -1;
    EXPECT_FALSE(box.evaluate(QStringLiteral(" mm"), value));
    EXPECT_FALSE(box.evaluate(QStringLiteral("2in"), value)) << "no unit words";
    EXPECT_DOUBLE_EQ(value, -1);

    QString text = QStringLiteral("abc");
    int position = 0;
    EXPECT_EQ(box.validate(text, position), QValidator::Intermediate);
    box.fixup(text);
    EXPECT_EQ(text, QStringLiteral("abc"));

    box.setRange(0, 10);
    box.setSuffix(QString());
    text = QStringLiteral("20/2");
    EXPECT_EQ(box.validate(text, position), QValidator::Acceptable);
    text = QStringLiteral("30/2");
    EXPECT_EQ(box.validate(text, position), QValidator::Intermediate);
    box.fixup(text);
    EXPECT_EQ(text, box.textFromValue(10));

    box.show();
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("(1+2)*3"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box.value(), 9.0);
}

class SpinBoxAdornmentTest : public EnglishLocale {
protected:
    static QIcon squareIcon()
    {
        QPixmap pixmap(14, 14);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

TEST_F(SpinBoxAdornmentTest, ChipShowsTheUnitAndReportsAChoice)
{
    QDoubleSpinBox box;
    box.setAlignment(Qt::AlignLeft);
    box.resize(160, 28);
    auto *adornment = new SpinBoxAdornment(&box, squareIcon());
    box.show();
    QLineEdit *edit = box.findChild<QLineEdit *>();
    EXPECT_EQ(box.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(adornment->iconLabel()->isVisible());
    EXPECT_EQ(edit->textMargins().left(), 22);
    EXPECT_FALSE(adornment->chip()->isVisible());

    adornment->setUnits({ QStringLiteral("mm"), QStringLiteral("in") }, 1);
    EXPECT_TRUE(adornment->chip()->isVisible());
    EXPECT_EQ(adornment->chip()->text(), QStringLiteral("in"));
    EXPECT_EQ(edit->textMargins().right(), adornment->chip()->width() + 2);
    EXPECT_EQ(adornment->chip()->geometry().right(), edit->width() - 1);

    QSignalSpy chosen(adornment, &SpinBoxAdornment::unitChosen);
    adornment->populateMenu();
    const QList<QAction *> actions = adornment->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[1]->isChecked());
    actions[1]->trigger();
    EXPECT_EQ(chosen.count(), 0) << "the current unit is no choice";
    actions[0]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 0);
    EXPECT_EQ(adornment->chip()->text(), QStringLiteral("in")) << "the owner switches units";

    adornment->setUnits({ QStringLiteral("mm") }, 3);
    EXPECT_FALSE(adornment->chip()->isVisible());
    EXPECT_TRUE(adornment->chip()->text().isEmpty());

    adornment->setUnits({ QStringLiteral("mm") }, 0);
    adornment->setActive(false);
    EXPECT_EQ(box.alignment(), Qt::AlignLeft);
    EXPECT_FALSE(adornment->chip()->isVisible());
    EXPECT_EQ(edit->textMargins(), QMargins());
    adornment->setActive(true);
    EXPECT_EQ(box.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(adornment->chip()->isVisible());
}

TEST_F(SpinBoxAdornmentTest, ChipsLineUpToTheWidestUnit)
{
    QWidget window;
    QDoubleSpinBox a(&window), b(&window), c(&window);
    auto *first = new SpinBoxAdornment(&a, QIcon());
    auto *second = new SpinBoxAdornment(&b, QIcon());
    auto *third = new SpinBoxAdornment(&c, QIcon());
    first->setUnits({ QStringLiteral("mm") }, 0);
    second->setUnits({ QStringLiteral("in/min"), QStringLiteral("mm/s") }, 1);
    third->setUnits({ QStringLiteral("%") }, 0);
    window.show();
    const int widest = second->naturalChipWidth();
    EXPECT_GT(widest, first->naturalChipWidth());
    SpinBoxAdornment::alignChips({ first, second, third });
    for (SpinBoxAdornment *adornment : { first, second, third })
        EXPECT_EQ(adornment->chip()->width(), widest);
    SpinBoxAdornment::alignChips({});
}

TEST_F(SpinBoxAdornmentTest, WidthFitsTheCappedSample)
{
    QSpinBox box;
    box.setRange(-50000, 50000);
    box.resize(60, 28);
    box.show();
    new SpinBoxAdornment(&box, QIcon());
    QLineEdit *edit = box.findChild<QLineEdit *>();
    const int expected
        = edit->fontMetrics().horizontalAdvance(box.locale().toString(9999) + QLatin1Char('0'))
        + (box.width() - edit->width());
    EXPECT_EQ(box.minimumWidth(), expected);
}

} // namespace
