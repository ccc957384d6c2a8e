#include "machine/connection/AtofNoLocale.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct AtofCase {
    const char *text;
    double expected;
};

const double kInf = std::numeric_limits<double>::infinity();

const AtofCase kCases[] = {
    { "", 0.0 },
    { "-", 0.0 },
    { ".", 0.0 },
    { "abc", 0.0 },
    { " \t-3.25e2, 7", -325.0 },
    { ".5", 0.5 },
    { "5.", 5.0 },
    { "1.2.3", 1.2 },
    { "3,5", 3.0 },
    { "0x10", 0.0 },
    { "1e", 1.0 },
    { "1e+", 1.0 },
    { "2E3", 2000.0 },
    { "+7", 7.0 },
    { "12345678901234567890", 1234567890123456780.0 * 10 },
    { "1e600", kInf },
    { "1e-600", 0.0 },
    { "-1e600", -kInf },
    { "0e400", 0.0 }, // not 0 x infinity
    { "\xC2\xA0"
      "5",
      0.0 }, // a non-ASCII blank is no white space
    { "5\xC2\xB7"
      "5",
      5.0 },
    // 10^p overflows for large negative total exponents; the value does not
    { "1.2345678901234567e-300", 1.2345678901234567e-300 },
    // leading zeros are not significant digits
    { "0.0000000000000000000012345", 1.2345e-21 },
    { "00000000000000000000123", 123.0 },
};

TEST(AtofNoLocaleTest, EdgeCases)
{
    int ran = 0;
    for (const AtofCase &c : kCases) {
        SCOPED_TRACE(c.text);
        const double value = atof_no_locale(c.text);
        if (std::isinf(c.expected))
            EXPECT_EQ(value, c.expected);
        else
            EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * 1e-15);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(kCases)));
    // No sign survives without digits; a negative zero with digits does.
    EXPECT_FALSE(std::signbit(atof_no_locale("-")));
    EXPECT_TRUE(std::signbit(atof_no_locale("-0.0")));
    EXPECT_EQ(atof_no_locale(nullptr), 0.0);
}

// Puts LC_NUMERIC to "C" (the application object takes the environment's)
// and back.
class NumericLocaleC {
public:
    NumericLocaleC()
        : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        std::setlocale(LC_NUMERIC, "C");
    }
    ~NumericLocaleC() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }

private:
    std::string m_previous;
};

// Random numbers as a project file may hold them: up to 17 significant
// digits, plain or with an exponent.
std::vector<std::string> randomNumbers(int count)
{
    std::mt19937_64 random(0x5eed);
    std::uniform_int_distribution<int> digits(1, 17);
    std::uniform_int_distribution<int> exponents(-300, 300);
    std::uniform_int_distribution<int> forms(0, 3);
    std::uniform_real_distribution<double> mantissas(1.0, 10.0);
    std::uniform_real_distribution<double> plain(-1e6, 1e6);
    std::vector<std::string> numbers;
    numbers.reserve(size_t(count));
    char text[64];
    for (int i = 0; i < count; ++i) {
        const int form = forms(random);
        const int precision = digits(random);
        if (form == 0) {
            std::snprintf(text, sizeof text, "%.*f", precision % 10, plain(random));
        } else {
            const double m = mantissas(random) * (form == 1 ? -1 : 1);
            std::snprintf(text, sizeof text, "%.*e", precision - 1,
                          m * std::pow(10.0, exponents(random)));
        }
        numbers.emplace_back(text);
    }
    return numbers;
}

std::vector<double> parseAll(const std::vector<std::string> &numbers)
{
    std::vector<double> values;
    values.reserve(numbers.size());
    for (const std::string &number : numbers)
        values.push_back(atof_no_locale(number.c_str()));
    return values;
}

TEST(AtofNoLocaleTest, MatchesStrtodOnRandomNumbers)
{
    const NumericLocaleC locale;
    const std::vector<std::string> numbers = randomNumbers(1000000);
    const std::vector<double> values = parseAll(numbers);
    int failures = 0;
    for (size_t i = 0; i < numbers.size() && failures < 10; ++i) {
        const double expected = std::strtod(numbers[i].c_str(), nullptr);
        if (!(std::fabs(values[i] - expected) <= std::fabs(expected) * 1e-14)) {
            ++failures;
            ADD_FAILURE() << numbers[i] << " gave " << values[i];
        }
    }
    EXPECT_EQ(failures, 0);
}

// A locale with a decimal comma changes strtod, not us. glibc here ships no
// compiled German locale, so the test compiles one into its own folder.
class AtofNoLocaleGermanTest : public OstraneTest::TempFolderTest { };

TEST_F(AtofNoLocaleGermanTest, SameResultsUnderDecimalComma)
{
    const NumericLocaleC locale;
    const std::vector<std::string> numbers = randomNumbers(100000);
    const std::vector<double> inC = parseAll(numbers);

    const QString localeDir = path("locales");
    ASSERT_TRUE(QDir().mkpath(localeDir));
    QProcess localedef;
    localedef.start("localedef", { "-i", "de_DE", "-f", "UTF-8", localeDir + "/de_DE.UTF-8" });
    ASSERT_TRUE(localedef.waitForFinished(60000))
        << "localedef failed to run; install the Debian package locales";
    ASSERT_LE(localedef.exitCode(), 1) << localedef.readAllStandardError().toStdString()
                                       << " (install the Debian package locales)";

    const QByteArray oldPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", localeDir.toLocal8Bit());
    const char *set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const bool german = set != nullptr;
    const double viaStrtod = german ? std::strtod("1.5", nullptr) : 0;
    const std::vector<double> inGerman = parseAll(numbers);
    std::setlocale(LC_NUMERIC, "C");
    if (oldPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldPath);

    ASSERT_TRUE(german) << "de_DE.UTF-8 could not be made; install the Debian package locales";
    EXPECT_EQ(viaStrtod, 1.0); // the locale is really in force
    EXPECT_EQ(inGerman, inC);
}

} // namespace
