#include "ui/kit/NumericText.h"

#include "../../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cmath>
#include <optional>

using namespace NumericText;

namespace {

const QChar Thin(0x2009);

// Runs the test in a default locale and puts the previous one back.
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

std::optional<float> evaluated(const QString &text, Unit unit = Millimetres,
                               double percentScale = 1.0)
{
    float result = 777.0f;
    int position = -7;
    if (!evaluate(text, unit, percentScale, result, position)) {
        // A failure leaves no value behind.
        EXPECT_EQ(result, 777.0f) << qPrintable(text);
        return std::nullopt;
    }
    EXPECT_EQ(position, -1) << qPrintable(text);
    return result;
}

struct EvalCase {
    const char *name;
    const char16_t *text;
    Unit unit;
    double expected; // NaN: evaluation fails
};

constexpr double Fails = std::numeric_limits<double>::quiet_NaN();

// What a user types into a field, read the same in English and German.
const EvalCase kEitherLocale[] = {
    { "inches plus millimetres", u"2in+5mm", Millimetres, 55.8 },
    { "inch sign", u"3/8\"", Millimetres, 9.525 },
    { "foot sign", u"1'", Millimetres, 304.8 },
    { "comma decimal with a space before cm", u"1,5 cm", Millimetres, 15 },
    { "upper-case unit", u"10MM", Millimetres, 10 },
    { "upper-case inch", u"2IN", Millimetres, 50.8 },
    { "feet word", u"2ft", Millimetres, 609.6 },
    { "millimetres in an inch field", u"10mm", Inches, float(10 / 25.4) },
    { "centimetres in an inch field", u"2.54cm", Inches, 1 },
    { "foot in an inch field", u"1'", Inches, 12 },
    { "spaces around", u"  12.5  ", Millimetres, 12.5 },
    { "functions keep their in", u"sin(0)+1", Millimetres, 1 },
    { "sqrt keeps its letters", u"2*sqrt 4", Millimetres, 4 },
    { "inch variable without units", u"2*i", Unitless, 50.8 },
    { "thin-space group", u"1\u2009234.5", Millimetres, 1234.5 },
    { "points group, comma decimal", u"1.234,5", Millimetres, 1234.5 },
    { "repeated commas group", u"1,234,567", Millimetres, 1234567 },
    { "lone comma is decimal", u"1,234", Millimetres, 1.234 },
    { "inch word", u"2 inch", Millimetres, Fails },
    { "doubled millimetres", u"10mmmm", Millimetres, Fails },
    { "doubled percent", u"5%%", Millimetres, Fails },
    { "doubled inch sign", u"2\"\"", Millimetres, Fails },
    { "in alone", u"in", Millimetres, Fails },
    { "metre has no word", u"1m", Millimetres, Fails },
    { "empty", u"", Millimetres, Fails },
    { "ordinary space inside a number", u"1 234.5", Millimetres, Fails },
    { "no unit words without a unit", u"10mm", Unitless, Fails },
    { "infinite", u"1/0", Millimetres, Fails },
    { "not a number", u"0/0", Millimetres, Fails },
    { "beyond a float", u"1e300", Millimetres, Fails },
    { "outside Latin-1", u"2\u20ac", Millimetres, Fails },
};

class NumericTextEvaluateTest : public testing::TestWithParam<QLocale> { };

TEST_P(NumericTextEvaluateTest, ReadsTypedText)
{
    const LocaleScope scope(GetParam());
    int checked = 0;
    for (const EvalCase &c : kEitherLocale) {
        SCOPED_TRACE(c.name);
        const std::optional<float> value = evaluated(QString::fromUtf16(c.text), c.unit);
        if (std::isnan(c.expected)) {
            EXPECT_FALSE(value.has_value()) << *value;
        } else {
            EXPECT_TRUE(value.has_value());
            if (value) {
                EXPECT_FLOAT_EQ(*value, float(c.expected));
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kEitherLocale)));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumericTextEvaluateTest, testing::Values(English, German),
                         [](const auto &info) {
                             return info.param.language() == QLocale::German ? "German" : "English";
                         });

TEST(NumericTextTest, DecimalMarksFollowTheLocale)
{
    {
        const LocaleScope scope(English);
        EXPECT_EQ(evaluated(QStringLiteral("1234,5")), 1234.5f);
        EXPECT_EQ(evaluated(QStringLiteral("1,234.5")), 1234.5f);
        EXPECT_EQ(evaluated(QStringLiteral("1.5")), 1.5f);
    }
    {
        const LocaleScope scope(German);
        EXPECT_EQ(evaluated(QStringLiteral("1.5")), 1.5f);
        EXPECT_EQ(evaluated(QStringLiteral("1,5")), 1.5f);
        EXPECT_EQ(evaluated(QStringLiteral("1.234,5")), 1234.5f);
    }
    {
        // Swiss digit groups use a typographic apostrophe; the plain one
        // still means feet.
        const LocaleScope scope(QLocale(QLocale::German, QLocale::Switzerland));
        EXPECT_EQ(evaluated(QStringLiteral("1\u2019234.5")), 1234.5f);
        EXPECT_FLOAT_EQ(*evaluated(QStringLiteral("5'")), 1524.0f);
    }
}

TEST(NumericTextTest, PercentUsesTheGivenScale)
{
    const LocaleScope scope(English);
    EXPECT_FLOAT_EQ(*evaluated(QStringLiteral("50%"), Millimetres, 0.06), 3.0f);
    EXPECT_FLOAT_EQ(*evaluated(QStringLiteral("50%"), Inches, 0.06 / 25.4), float(3.0 / 25.4));
    EXPECT_FLOAT_EQ(*evaluated(QStringLiteral("50%"), Millimetres, 1.0), 50.0f);
    // "%" always means percent, never the remainder operator.
    EXPECT_EQ(evaluated(QStringLiteral("7%*3"), Millimetres, 2.0), 42.0f);
    EXPECT_FALSE(evaluated(QStringLiteral("7%3")).has_value());
}

TEST(NumericTextTest, SyntaxErrorReportsAPosition)
{
    const LocaleScope scope(English);
    float result = 5.0f;
    int position = 0;
    EXPECT_FALSE(evaluate(QStringLiteral("2 inch"), Millimetres, 1.0, result, position));
    EXPECT_GE(position, 1);
    EXPECT_EQ(result, 5.0f);
    // A doubled unit fails before the evaluator and leaves the position alone.
    position = 42;
    EXPECT_FALSE(evaluate(QStringLiteral("10mmmm"), Millimetres, 1.0, result, position));
    EXPECT_EQ(position, 42);
    // The evaluator stops at a NUL: pasted text holding one must not read
    // as the part before it.
    const QString withNul = QStringLiteral("5") + QChar(0) + QStringLiteral("+1");
    EXPECT_FALSE(evaluate(withNul, Millimetres, 1.0, result, position));
    EXPECT_EQ(result, 5.0f);
}

TEST(NumericTextTest, SubstitutesUnitWords)
{
    const LocaleScope scope(English);
    struct Case {
        const char16_t *in;
        Unit unit;
        const char16_t *out;
    };
    const Case cases[] = {
        { u"2in+5mm", Millimetres, u"2*i+5*m" }, { u"3/8\"", Millimetres, u"3/8*i" },
        { u"1'+2ft", Inches, u"1*f+2*f" },       { u"1.5 cm", Millimetres, u"1.5 *c" },
        { u"50%", Millimetres, u"50*p" },        { u"sin(0)", Millimetres, u"sin(0)" },
        { u"in", Millimetres, u"in" },           { u"2 inch", Millimetres, u"2 *ich" },
        { u"2inin", Millimetres, u"2*iin" },     { u"10mm", Unitless, u"10mm" },
        { u"1,234", Unitless, u"1234" },
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf16(c.in);
        SCOPED_TRACE(qPrintable(text));
        substituteUnits(text, c.unit);
        EXPECT_EQ(text, QString::fromUtf16(c.out));
    }
    const LocaleScope german(German);
    QString text = QStringLiteral("1.234,5mm");
    substituteUnits(text, Millimetres);
    EXPECT_EQ(text, QStringLiteral("1234.5*m"));
    // A group point only counts between digits.
    text = QStringLiteral(".5,x.");
    substituteUnits(text, Unitless);
    EXPECT_EQ(text, QStringLiteral(".5.x."));
}

TEST(NumericTextTest, NormalisesOneNumericToken)
{
    struct Case {
        const char16_t *in;
        const char16_t *out;
    };
    {
        const LocaleScope scope(English);
        const Case cases[] = {
            { u"1,5", u"1.5" },        { u"1.234.567", u"1234567" }, { u"1,234.5", u"1234.5" },
            { u"1.234,5", u"1234.5" }, { u"1,234", u"1.234" },       { u"1..5", u"1.5" },
            { u"1,,5", u"1.5" },       { u"1\u2009234", u"1234" },   { u"42", u"42" },
            { u",5", u".5" },
        };
        for (const Case &c : cases)
            EXPECT_EQ(normaliseDecimalString(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
                << QString::fromUtf16(c.in).toStdString();
    }
    const LocaleScope scope(German);
    EXPECT_EQ(normaliseDecimalString(QStringLiteral("1.5")), QStringLiteral("1,5"));
    EXPECT_EQ(normaliseDecimalString(QStringLiteral("1.234,5")), QStringLiteral("1234,5"));
}

TEST(NumericTextTest, GroupsIntegerDigitsWithThinSpaces)
{
    const LocaleScope scope(English);
    const QString t(Thin);
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("1234567.891")),
              "1" + t + "234" + t + "567.891");
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("-1234")), "-1" + t + "234");
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("1234")), "1" + t + "234");
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("123")), QStringLiteral("123"));
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("999.5")), QStringLiteral("999.5"));
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("")), QStringLiteral(""));
    // The shown value of a millimetre field: grouping, then the suffix.
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("1234.50")) + " mm",
              QStringLiteral("1\u2009234.50 mm"));
    // Grouped text reads back as the same number.
    EXPECT_FLOAT_EQ(*evaluated(applyThinSpaceGrouping(QStringLiteral("1234567.5"))), 1234567.5f);

    const LocaleScope german(German);
    EXPECT_EQ(applyThinSpaceGrouping(QStringLiteral("1234567,25")), "1" + t + "234" + t + "567,25");
    EXPECT_FLOAT_EQ(*evaluated(applyThinSpaceGrouping(QStringLiteral("1234,5"))), 1234.5f);
}

// GNU units agrees with the unit arithmetic.
TEST(NumericTextTest, AgreesWithGnuUnits)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("units"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "units is missing: install the Debian package units";
        return;
    }
    const LocaleScope scope(English);
    struct Case {
        const char16_t *ours;
        Unit unit;
        const char *theirs;
    };
    const Case cases[] = {
        { u"2in+5mm", Millimetres, "2in+5mm" },
        { u"3/8\"", Millimetres, "(3/8)*in" },
        { u"1'", Millimetres, "1ft" },
        { u"1,5 cm", Millimetres, "1.5cm" },
        { u"1ft+3in", Millimetres, "1ft+3in" },
        { u"(1'+2\")/2", Millimetres, "(1ft+2in)/2" },
        { u"10mm", Inches, "10mm" },
        { u"2in-3cm", Inches, "2in-3cm" },
        { u"1'-10mm", Inches, "1ft-10mm" },
        { u"2.5*4cm", Inches, "2.5*4cm" },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theirs);
        QProcess units;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        units.setProcessEnvironment(environment);
        units.start(program,
                    { QStringLiteral("-t"), QString::fromLatin1(c.theirs),
                      c.unit == Inches ? QStringLiteral("in") : QStringLiteral("mm") });
        ASSERT_TRUE(units.waitForFinished(20000));
        bool ok = false;
        const double expected
            = QString::fromLatin1(units.readAllStandardOutput()).trimmed().toDouble(&ok);
        ASSERT_TRUE(ok) << units.readAllStandardError().toStdString();
        const std::optional<float> ours = evaluated(QString::fromUtf16(c.ours), c.unit);
        ASSERT_TRUE(ours.has_value());
        EXPECT_NEAR(*ours, expected, std::fabs(expected) * 1e-6);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

} // namespace
