#include "ui/widgets/QNumEntry.h"

#include "../../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

// An entry class of its own, which keeps its units when a form switches.
class DerivedEntry : public QNumEntry {
    Q_OBJECT

public:
    using QNumEntry::QNumEntry;
};

namespace {

const QChar Thin(0x2009);

class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale)
        : m_saved(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// A shown entry that the user types into, as in a settings form.
class NumEntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        entry = new QNumEntry(&window);
        other = new QNumEntry(&window);
        layout->addWidget(entry);
        layout->addWidget(other);
        window.show();
        entry->setFocus();
    }

    // Replaces the text by typing, then presses Return.
    void type(const QString &text, QNumEntry *target = nullptr)
    {
        QNumEntry *e = target ? target : entry;
        e->lineEdit()->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    QString shown() const { return entry->lineEdit()->text(); }

    QWidget window;
    QNumEntry *entry = nullptr;
    QNumEntry *other = nullptr;
};

struct TypedCase {
    const char *name;
    const char16_t *typed;
    QNumEntry::Unit unit;
    double expected; // NaN: fails, the last value stays
};

constexpr double Fails = std::numeric_limits<double>::quiet_NaN();

const TypedCase kTyped[] = {
    { "inches plus millimetres", u"2in+5mm", QNumEntry::Millimetres, 55.8 },
    { "inch sign", u"3/8\"", QNumEntry::Millimetres, 9.525 },
    { "foot sign", u"1'", QNumEntry::Millimetres, 304.8 },
    { "comma decimal and centimetres", u"1,5 cm", QNumEntry::Millimetres, 15 },
    { "upper-case unit", u"10MM", QNumEntry::Millimetres, 10 },
    { "inch variable of a plain number", u"2*i", QNumEntry::Unitless, 50.8 },
    { "inch word", u"2 inch", QNumEntry::Millimetres, Fails },
    { "doubled millimetres", u"10mmmm", QNumEntry::Millimetres, Fails },
    { "doubled percent", u"5%%", QNumEntry::Millimetres, Fails },
    { "in alone", u"in", QNumEntry::Millimetres, Fails },
    { "metre", u"1m", QNumEntry::Millimetres, Fails },
};

class NumEntryTypedTest : public NumEntryTest, public testing::WithParamInterface<QLocale> { };

TEST_P(NumEntryTypedTest, TypedTextBecomesTheValueOrKeepsTheLastOne)
{
    const LocaleScope scope(GetParam());
    int checked = 0;
    for (const TypedCase &c : kTyped) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf16(c.typed);
        const QString suffix;
        entry->setUnits(c.unit, &suffix);
        entry->setMinMax(-1e6f, 1e6f, 1, 3, c.unit);
        entry->setValue(7.0f);
        QSignalSpy finished(entry, &QAbstractSpinBox::editingFinished);
        type(typed);
        EXPECT_GE(finished.count(), 1);
        if (std::isnan(c.expected)) {
            EXPECT_FLOAT_EQ(entry->value(false), 7.0f);
            EXPECT_EQ(shown(), typed) << "a failed text stays as typed";
        } else {
            EXPECT_NEAR(entry->value(false), c.expected, 1e-3);
            EXPECT_NE(shown(), typed) << "the text is rewritten as a number";
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kTyped)));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumEntryTypedTest, testing::Values(English, German),
                         [](const auto &info) {
                             return info.param.language() == QLocale::German ? "German" : "English";
                         });

TEST_F(NumEntryTest, DigitGroupsFollowTheLocale)
{
    entry->setMinMax(0, 1e7f, 1, 3, QNumEntry::Millimetres);
    {
        const LocaleScope scope(English);
        type(QStringLiteral("1,234"));
        EXPECT_FLOAT_EQ(entry->value(false), 1.234f);
        type(QStringLiteral("1,234,567"));
        EXPECT_FLOAT_EQ(entry->value(false), 1234567.0f);
        EXPECT_EQ(shown(), QString("1" + QString(Thin) + "234" + Thin + "567.000"));
    }
    const LocaleScope scope(German);
    type(QStringLiteral("1.234,5"));
    EXPECT_FLOAT_EQ(entry->value(false), 1234.5f);
    EXPECT_EQ(shown(), QString("1" + QString(Thin) + "234,500"));
}

TEST_F(NumEntryTest, ShowsGroupedDigitsAndTheSuffix)
{
    const LocaleScope scope(English);
    entry->setSuffix(QStringLiteral(" mm"));
    entry->setValue(1234.5f);
    EXPECT_EQ(shown(), QString("1" + QString(Thin) + "234.50 mm"));
    // The suffix is a unit word, so the shown text reads back.
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Inches), float(1234.5 / 25.4));
    type(QStringLiteral("25.4"));
    EXPECT_EQ(shown(), QStringLiteral("25.40 mm"));
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Inches, false), 1.0f);
}

TEST_F(NumEntryTest, InchEntryConvertsMillimetres)
{
    const LocaleScope scope(English);
    const QString inches = QStringLiteral(" in");
    entry->setUnits(QNumEntry::Inches, &inches);
    entry->setValue(25.4f, QNumEntry::Millimetres);
    EXPECT_EQ(shown(), QStringLiteral("1.0000 in"));
    type(QStringLiteral("10mm"));
    EXPECT_EQ(shown(), QStringLiteral("0.3937 in"));
    EXPECT_NEAR(entry->value(QNumEntry::Millimetres), 10.0, 1e-3);

    // Typed percentages without percent text read as lengths.
    type(QStringLiteral("50%"));
    EXPECT_NEAR(entry->value(false), 50 / 25.4, 1e-4);
}

TEST_F(NumEntryTest, SwitchingUnitsConvertsTheShownValue)
{
    const LocaleScope scope(English);
    entry->setValue(12.7f);
    EXPECT_EQ(shown(), QStringLiteral("12.70"));
    entry->setUnits(QNumEntry::Inches);
    EXPECT_EQ(shown(), QStringLiteral("0.5000"));
    entry->setUnits(QNumEntry::Unitless);
    EXPECT_FLOAT_EQ(entry->value(false), 0.5f) << "a plain number is not converted";

    // An inch range waits until the entry shows inches.
    QNumEntry millimetres;
    millimetres.setValue(30.0f);
    millimetres.setMinMax(0, 1, 0.1f, 3, QNumEntry::Inches);
    EXPECT_EQ(millimetres.lineEdit()->text(), QStringLiteral("30.00"));
    millimetres.setUnits(QNumEntry::Inches);
    EXPECT_EQ(millimetres.lineEdit()->text(), QStringLiteral("1.000"));

    QNumEntry inch;
    inch.setUnits(QNumEntry::Inches);
    inch.setMinimum(2);
    EXPECT_FLOAT_EQ(inch.minimum(QNumEntry::Millimetres), 50.8f);
    EXPECT_FLOAT_EQ(inch.minimum(QNumEntry::Inches), 2.0f);
}

TEST_F(NumEntryTest, PercentOfAReferenceLengthStaysAPercentage)
{
    const LocaleScope scope(English);
    entry->setPercentTextAllowed(true);
    entry->setPercentScale(0.06); // a 6 mm reference
    type(QStringLiteral("50%"));
    EXPECT_EQ(shown(), QStringLiteral("50.0%"));
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Millimetres, false), 3.0f);
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Percent, false), 50.0f);
    QSignalSpy finished(entry, &QAbstractSpinBox::editingFinished);
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("51.0%"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_NEAR(entry->value(QNumEntry::Millimetres, false), 3.06, 1e-5);

    // Without "%" on screen there is no percentage to read.
    entry->setValue(2.0f);
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Percent, false), -1.0f);
}

TEST_F(NumEntryTest, PercentagesAreClampedLikeAnyValue)
{
    const LocaleScope scope(English);
    entry->setMinMax(0, 10, 0.1f, 2, QNumEntry::Millimetres);
    entry->setPercentTextAllowed(true);
    type(QStringLiteral("150%"));
    EXPECT_FLOAT_EQ(entry->value(false), 10.0f);
    EXPECT_EQ(shown(), QStringLiteral("10.0%")) << "the percentage follows the clamped value";
    EXPECT_FLOAT_EQ(entry->value(QNumEntry::Percent, false), 10.0f);

    entry->setPercentScale(0.05); // a 5 mm reference: 10 mm is 200 %
    entry->setValue(80.0f, QNumEntry::Percent);
    EXPECT_EQ(shown(), QStringLiteral("80.0%"));
    EXPECT_FLOAT_EQ(entry->value(false), 4.0f);

    // Without percent text the clamped length is shown.
    QNumEntry plain;
    plain.setMinMax(0, 10, 0.1f, 2, QNumEntry::Millimetres);
    plain.lineEdit()->setText(QStringLiteral("150%"));
    EXPECT_FLOAT_EQ(plain.value(true), 10.0f);
    EXPECT_EQ(plain.lineEdit()->text(), QStringLiteral("10.00"));
}

TEST_F(NumEntryTest, StepsStopAtTheRange)
{
    const LocaleScope scope(English);
    entry->setMinMax(0, 2, 0.5f, 2, QNumEntry::Millimetres);
    entry->setValue(0.0f);
    QTest::keyClick(entry, Qt::Key_Down);
    EXPECT_EQ(shown(), QStringLiteral("0.00")) << "down is disabled at the minimum";
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("0.50"));
    entry->setValue(2.0f);
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("2.00"));
    // Stepping starts from the text, not from the cache.
    entry->lineEdit()->setText(QStringLiteral("1"));
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("1.50"));
    // Text that does not evaluate does not step.
    entry->lineEdit()->setText(QStringLiteral("1+"));
    QTest::keyClick(entry, Qt::Key_Up);
    EXPECT_EQ(shown(), QStringLiteral("1+"));

    QString text = QStringLiteral("15");
    int position = 0;
    EXPECT_EQ(entry->validate(text, position), QValidator::Acceptable);
    entry->fixup(text);
    EXPECT_EQ(text, QStringLiteral("2.00"));
    text = QStringLiteral("2*(");
    EXPECT_EQ(entry->validate(text, position), QValidator::Intermediate);
    entry->fixup(text);
    EXPECT_EQ(text, QStringLiteral("2*("));
}

TEST_F(NumEntryTest, ASuffixThatIsNoUnitWordKeepsTheSetValueReadable)
{
    const LocaleScope scope(English);
    entry->setSuffix(QStringLiteral(" mm/min"));
    entry->setValue(1200.0f);
    EXPECT_FLOAT_EQ(entry->value(false), 1200.0f);
    // The first read of a fresh entry is 0.
    QNumEntry fresh;
    EXPECT_FLOAT_EQ(fresh.value(false), 0.0f);
}

TEST_F(NumEntryTest, SignalsComeFromTheUserOnly)
{
    const LocaleScope scope(English);
    QSignalSpy text(entry, &QNumEntry::textChanged);
    QSignalSpy finished(entry, &QAbstractSpinBox::editingFinished);
    entry->setValue(5.0f);
    entry->setValue(1.0f, QNumEntry::Inches);
    entry->setMinMax(0, 100, 1, 1, QNumEntry::Millimetres);
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClicks(entry, QStringLiteral("1"));
    EXPECT_EQ(text.count(), 1);
}

TEST_F(NumEntryTest, BacktabGoesToTheChainedEntry)
{
    other->setBacktabWidget(entry);
    other->setFocus();
    QApplication::setActiveWindow(&window);
    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(entry->hasFocus());
}

TEST_F(NumEntryTest, UnitsForAFormSkipSubclasses)
{
    QWidget form;
    auto *inner = new QWidget(&form);
    auto *plain = new QNumEntry(inner);
    auto *derived = new DerivedEntry(&form);
    plain->setValue(25.4f);
    derived->setValue(25.4f);
    QNumEntry::SetUnitsForAll(&form, QNumEntry::Inches, QStringLiteral(" in"));
    EXPECT_EQ(plain->units(), QNumEntry::Inches);
    EXPECT_EQ(plain->suffix(), QStringLiteral(" in"));
    EXPECT_FLOAT_EQ(plain->value(false), 1.0f);
    EXPECT_EQ(derived->units(), QNumEntry::Millimetres);

    QNumEntry::SetUnitsFor({ plain, derived, nullptr }, QNumEntry::Millimetres, QString());
    EXPECT_EQ(plain->units(), QNumEntry::Millimetres);
    EXPECT_EQ(plain->suffix(), QStringLiteral(" in")) << "an empty suffix keeps the old one";
}

TEST_F(NumEntryTest, WidthFitsTheWidestNumber)
{
    entry->setMinMax(0, 10, 1, 1, QNumEntry::Millimetres);
    const int narrow = entry->minimumWidth();
    entry->setMinMax(0, 1e6f, 1, 3, QNumEntry::Millimetres);
    EXPECT_GT(entry->minimumWidth(), narrow);
    entry->setWidthHintDeferred(true);
    entry->setMinMax(0, 10, 1, 1, QNumEntry::Millimetres);
    const int deferred = entry->minimumWidth();
    EXPECT_GT(deferred, narrow);
    entry->setWidthHintDeferred(false);
    EXPECT_EQ(entry->minimumWidth(), narrow);
}

} // namespace

#include "QNumEntryTest.moc"
