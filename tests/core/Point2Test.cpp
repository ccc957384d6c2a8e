#include "core/DPoint2.h"
#include "core/Matrix2.h"
#include "core/Point2.h"
#include "core/Point3.h"

#include "TestSupport.h"

#include <QDebug>
#include <QString>

#include <cmath>
#include <limits>
#include <string>

namespace {

QString point2DebugText(const Point2 &p, bool spaces)
{
    QString text;
    QDebug debug(&text);
    if (!spaces)
        debug.nospace();
    debug << p << "|";
    return text;
}

} // namespace

TEST(Point2Test, LengthAndNormalizeFollowTheZeroLengthThreshold)
{
    struct Case {
        const char *name;
        Point2 p;
        float length;
        Point2 normalized;
    };
    // 3e-6² = 9e-12 lies below 1e-11 and counts as no length; 4e-6² does not.
    const Case cases[] = {
        { "zero", Point2(0, 0), 0.0f, Point2(0, 0) },
        { "below threshold", Point2(3e-6f, 0), 0.0f, Point2(3e-6f, 0) },
        { "just above threshold", Point2(4e-6f, 0), 4e-6f, Point2(1, 0) },
        { "three four five", Point2(3, 4), 5.0f, Point2(0.6f, 0.8f) },
        { "negative", Point2(0, -2), 2.0f, Point2(0, -1) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.p.Length(), c.length);
        Point2 inPlace = c.p;
        inPlace.Normalize();
        EXPECT_FLOAT_EQ(inPlace.x, c.normalized.x);
        EXPECT_FLOAT_EQ(inPlace.y, c.normalized.y);
        EXPECT_EQ(c.p.Normalized(), inPlace);
    }
}

TEST(Point2Test, ToLengthScalesAndKeepsZeroVectors)
{
    EXPECT_EQ(Point2(0, 0).ToLength(5), Point2(0, 0));
    const Point2 scaled = Point2(3, 4).ToLength(10);
    EXPECT_FLOAT_EQ(scaled.x, 6.0f);
    EXPECT_FLOAT_EQ(scaled.y, 8.0f);
    // Too short to normalise: simply multiplied.
    EXPECT_EQ(Point2(3e-6f, 0).ToLength(2), Point2(6e-6f, 0));
}

TEST(Point2Test, EpsilonCompareIsStrict)
{
    const Point2 origin(0, 0);
    EXPECT_FALSE(origin.EpsilonCompare(Point2(1e-4f, 0)));
    EXPECT_TRUE(origin.EpsilonCompare(Point2(0.9e-4f, 0)));
    EXPECT_FALSE(origin.EpsilonCompare(Point2(0, -1e-4f)));
    EXPECT_TRUE(origin.EpsilonCompare(Point2(0.9e-4f, -0.9e-4f)));
    EXPECT_TRUE(origin.EpsilonCompare(Point2(0.4f, 0.4f), 0.5f));
    EXPECT_FALSE(origin.EpsilonCompare(Point2(0.5f, 0), 0.5f));
}

// The stream adds one space after the whole value (and after "|") when it
// adds spaces, none inside the value.
TEST(Point2Test, DebugOutputRestoresSpacing)
{
    EXPECT_EQ(point2DebugText(Point2(1, 2.5f), true), QStringLiteral("Point2(1, 2.5) | "));
    EXPECT_EQ(point2DebugText(Point2(-3, 0), false), QStringLiteral("Point2(-3, 0)|"));

    QString text;
    QDebug(&text) << Point3(1, 2, 3) << "|";
    EXPECT_EQ(text, QStringLiteral("Point3(1, 2, 3) | "));
}

TEST(Point2Test, DoubleThresholds)
{
    struct Case {
        const char *name;
        DPoint2 p;
        double length;
        DPoint2 normalized;
    };
    const Case cases[] = {
        { "squared 1e-24", DPoint2(1e-12, 0), 0.0, DPoint2(1e-12, 0) },
        { "squared 9e-22", DPoint2(3e-11, 0), 0.0, DPoint2(3e-11, 0) },
        { "squared 1.6e-21", DPoint2(0, 4e-11), 4e-11, DPoint2(0, 1) },
        { "ordinary", DPoint2(-3, 4), 5.0, DPoint2(-0.6, 0.8) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.p.Length(), c.length);
        DPoint2 inPlace = c.p;
        inPlace.Normalize();
        EXPECT_DOUBLE_EQ(inPlace.x, c.normalized.x);
        EXPECT_DOUBLE_EQ(inPlace.y, c.normalized.y);
        const DPoint2 copy = c.p.Normalized();
        EXPECT_DOUBLE_EQ(copy.x, c.normalized.x);
        EXPECT_DOUBLE_EQ(copy.y, c.normalized.y);
    }
}

TEST(Point2Test, DoublePointTimesSingleMatrixKeepsDoublePrecision)
{
    Matrix2 m(2.0f);
    m.SetTranslation(Point2(0.5f, -1.0f));
    // 1e9 + 1 has no single-precision form; the product must not pass through one.
    const DPoint2 p = DPoint2(1e9 + 1.0, 3.0) * m;
    EXPECT_EQ(p.x, 2e9 + 2.0 + 0.5);
    EXPECT_EQ(p.y, 5.0);
}

TEST(Point2Test, Point3Length)
{
    EXPECT_FLOAT_EQ(Point3(0, 0, 2).Length(), 2.0f);
    EXPECT_FLOAT_EQ(Point3(2, 3, 6).Length(), 7.0f);
    EXPECT_EQ(Point3(2e-6f, 2e-6f, 0).Length(), 0.0f);
}
