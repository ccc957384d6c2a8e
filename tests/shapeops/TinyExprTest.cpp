#include "shapeops/TinyExpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace TinyExpr;

namespace {

struct ValueCase {
    const char *text;
    double expected;
};

// Results as the evaluator gives them, exact to the last bit where the rule
// fixes it (the eleven-decimal PI of the degree conversions).
const ValueCase kValueCases[] = {
    { "2^3^2", 64 },
    { "-2^2", 4 },
    { "2^-1", 0.5 },
    { "2*-3", -6 },
    { "--2", 2 },
    { "1-+2", -1 },
    { "7%3", 1 },
    { "-7%3", -1 },
    { "1,2", 2 },
    { "(1,2)*3", 6 },
    { "atan2(1,1)", 0.7853981633974483 },
    { "sin 30", 0.5000000000000299 },
    { "sin(30)", 0.5000000000000299 },
    { "sin -30", -0.5000000000000299 },
    { "asin 1", 89.99999999999407 },
    { "pi", 3.141592653589793 },
    { "pi()", 3.141592653589793 },
    { "e", 2.718281828459045 },
    { "sin 30^2", 0.5000000000000299 * 0.5000000000000299 },
    { "sqrt 16/2", 2 },
    { "fac 20", 2432902008176640000.0 },
    { "fac 3.7", 6 },
    { "fac 0", 1 },
    { "ncr(5,2)", 10 },
    { "ncr(52,5)", 2598960 },
    { "npr(5,2)", 20 },
    { "2e", 2 },
    { "2e+", 2 },
    { "2e3", 2000 },
    { ".5+1", 1.5 },
    { "log 1000", 3 },
    { "log10 100", 2 },
    { "ln e", 1 },
    { "abs -0", 0 },
    { "pow(2,10)", 1024 },
    { "floor -1.5 + ceil 1.2", 0 },
    { " 1 +\t2\n*\r3 ", 7 },
};

TEST(TinyExprTest, EvaluatesTheTable)
{
    int checked = 0;
    for (const ValueCase &c : kValueCases) {
        SCOPED_TRACE(c.text);
        int error = -5;
        const double value = te_interp(c.text, &error);
        EXPECT_EQ(error, 0);
        EXPECT_DOUBLE_EQ(value, c.expected);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kValueCases)));
}

TEST(TinyExprTest, ArithmeticGivesInfinityAndNanWithoutFailing)
{
    int error = -5;
    EXPECT_EQ(te_interp("fac 21", &error), std::numeric_limits<double>::infinity());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(te_interp("1/0", &error), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(te_interp("0/0", &error)));
    EXPECT_TRUE(std::isnan(te_interp("fac -1", &error)));
    EXPECT_TRUE(std::isnan(te_interp("ncr(2,3)", &error)));
    EXPECT_TRUE(std::isnan(te_interp("fac(0/0)", &error)));
    EXPECT_EQ(te_interp("fac 5000000000", &error), std::numeric_limits<double>::infinity());
    EXPECT_EQ(te_interp("ncr(4294967295,2147483647)", &error),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(std::signbit(te_interp("abs -0", &error)));
    // The eleven-decimal PI leaves sin 180 just off zero.
    const double sin180 = te_interp("sin 180", &error);
    EXPECT_NEAR(sin180, -2.07e-13, 0.01e-13);
}

struct ErrorCase {
    const char *text;
    int position; // 0: any position
};

const ErrorCase kErrorCases[] = {
    { "atan2(1)", 0 }, { "atan2(1,2,3)", 0 }, { "pi(1)", 4 }, { "2 3", 3 },
    { "1.5.3", 0 },    { "0x10", 0 },         { "2pi", 0 },   { "Sin 30", 1 },
    { "foo+1", 3 },    { "1+", 2 },           { "(1", 2 },    { "", 1 },
    { ")", 1 },        { "1)", 2 },           { "é", 1 },     { ".", 1 },
    { "sin", 0 },      { "pow 2", 0 },        { "1+*2", 0 },
};

TEST(TinyExprTest, SyntaxErrorsGiveNullAndThePosition)
{
    int checked = 0;
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        te_expr *tree = te_compile(c.text, nullptr, 0, &error);
        EXPECT_EQ(tree, nullptr);
        te_free(tree);
        EXPECT_GE(error, 1);
        if (c.position) {
            EXPECT_EQ(error, c.position);
        }
        EXPECT_TRUE(std::isnan(te_interp(c.text, &error)));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kErrorCases)));
}

TEST(TinyExprTest, BoundVariablesAreReadAtEvaluation)
{
    double x = 2;
    double y = 3;
    const te_variable vars[]
        = { { "x", &x, TE_VARIABLE, nullptr }, { "y_2", &y, TE_VARIABLE, nullptr } };
    int error = -1;
    te_expr *tree = te_compile("x*y_2 + x^2", vars, 2, &error);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(error, 0);
    // Not folded: the root still depends on the variables.
    EXPECT_NE(tree->type, TE_CONSTANT);
    EXPECT_DOUBLE_EQ(te_eval(tree), 10);
    x = 5;
    EXPECT_DOUBLE_EQ(te_eval(tree), 40);
    te_free(tree);
    EXPECT_TRUE(std::isnan(te_eval(nullptr)));
    te_free(nullptr);
}

TEST(TinyExprTest, ConstantSubtreesFoldAtCompileTime)
{
    te_expr *tree = te_compile("sqrt(16)+2*pi", nullptr, 0, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->type, TE_CONSTANT);
    EXPECT_DOUBLE_EQ(tree->value, 4 + 2 * 3.141592653589793);
    te_free(tree);
}

TEST(TinyExprTest, CallerNamesHideBuiltinsByExactName)
{
    double e = 10;
    double p = 100;
    const te_variable vars[]
        = { { "e", &e, TE_VARIABLE, nullptr }, { "p", &p, TE_VARIABLE, nullptr } };
    te_expr *tree = te_compile("e+p+pi", vars, 2, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_DOUBLE_EQ(te_eval(tree), 110 + 3.141592653589793);
    te_free(tree);
}

double countCalls(void *context, double a, double b)
{
    ++*static_cast<int *>(context);
    return a - b;
}
double impure(double a) { return a * 3; }

TEST(TinyExprTest, ClosuresGetTheirContextAndImpureCallsStay)
{
    int calls = 0;
    const te_variable vars[] = {
        { "diff", reinterpret_cast<const void *>(&countCalls), TE_CLOSURE2, &calls },
        { "triple", reinterpret_cast<const void *>(&impure), TE_FUNCTION1, nullptr },
    };
    te_expr *tree = te_compile("diff(10, 4) + triple 2", vars, 2, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(calls, 0); // neither is pure, so nothing ran while compiling
    EXPECT_DOUBLE_EQ(te_eval(tree), 12);
    EXPECT_DOUBLE_EQ(te_eval(tree), 12);
    EXPECT_EQ(calls, 2);
    te_free(tree);
}

TEST(TinyExprTest, DeepOrLongTextFailsInsteadOfExhaustingTheStack)
{
    int error = 0;
    const std::string deep
        = std::string(MaxNestingDepth + 5, '(') + "1" + std::string(MaxNestingDepth + 5, ')');
    EXPECT_EQ(te_compile(deep.c_str(), nullptr, 0, &error), nullptr);
    EXPECT_GE(error, 1);
    std::string calls;
    for (int i = 0; i < MaxNestingDepth + 50; ++i)
        calls += "sin ";
    calls += "1";
    ASSERT_LE(calls.size(), size_t(MaxExpressionLength));
    EXPECT_TRUE(std::isnan(te_interp(calls.c_str(), &error)));
    EXPECT_GE(error, 1);
    std::string sum = "1";
    for (int i = 0; i < 300000; ++i)
        sum += "+1";
    EXPECT_TRUE(std::isnan(te_interp(sum.c_str(), &error)));
    EXPECT_EQ(error, MaxExpressionLength + 1);
    // Within the limits both still work.
    const std::string nested = std::string(50, '(') + "2" + std::string(50, ')');
    EXPECT_EQ(te_interp(nested.c_str(), &error), 2);
    std::string longSum = "0";
    for (int i = 0; i < 2000; ++i)
        longSum += "+1";
    EXPECT_EQ(te_interp(longSum.c_str(), &error), 2000);
}

TEST(TinyExprTest, BuiltinTableIsSortedForItsBinarySearch)
{
    const auto table = functions();
    ASSERT_EQ(table.size(), 24u);
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(std::string(table[i - 1].name), std::string(table[i].name));
    for (const te_variable &f : table) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(f.type & TE_FLAG_PURE);
        int error = 0;
        // Every name is found: called with enough arguments it compiles.
        const int arity = f.type & 7;
        std::string call = std::string(f.name) + "(";
        for (int a = 0; a < arity; ++a)
            call += a ? ",1" : "1";
        call += ")";
        te_expr *tree = te_compile(call.c_str(), nullptr, 0, &error);
        EXPECT_NE(tree, nullptr);
        te_free(tree);
    }
}

struct StrtodCase {
    const char *name;
    const char *text;
    double expected;
    int consumed;
};

const StrtodCase kStrtodCases[] = {
    { "signed exponent after spaces", "  -12.5e-1x", -1.25, 10 },
    { "twenty digits use eighteen", "12345678901234567890", 12345678901234567800.0, 20 },
    { "clamped scale", "1e999", std::numeric_limits<double>::infinity(), 5 },
    { "tiny", "1e-999", 0.0, 6 },
    { "bare e consumed", "2e", 2, 2 },
    { "e and sign consumed", "2e+", 2, 3 },
    { "comma ends", "1,5", 1, 1 },
    { "second point ends", "1.5.3", 1.5, 3 },
    { "hex stops at x", "0x10", 0, 1 },
    { "leading point", ".25", 0.25, 3 },
    { "trailing point", "7.", 7, 2 },
    { "plus", "+3", 3, 2 },
    { "lone point", ".", 0, 0 },
    { "inf is no number", "inf", 0, 0 },
    { "nan is no number", "nan", 0, 0 },
    { "exponent alone", "e5", 0, 0 },
    { "high byte stops", "12\xC3\xA9", 12, 2 },
};

TEST(TinyExprTest, NumberReaderIgnoresTheLocale)
{
    int checked = 0;
    for (const StrtodCase &c : kStrtodCases) {
        SCOPED_TRACE(c.name);
        const char *end = nullptr;
        const double value = cz_strtod(c.text, &end);
        if (std::isinf(c.expected))
            EXPECT_EQ(value, c.expected);
        else
            EXPECT_DOUBLE_EQ(value, c.expected);
        EXPECT_EQ(end - c.text, c.consumed);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kStrtodCases)));

    const char *end = nullptr;
    const char *minus = "-";
    const double negativeZero = cz_strtod(minus, &end);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(end, minus);
    EXPECT_EQ(cz_strtod("42", nullptr), 42);
}

} // namespace
