#include "core/DMatrix2.h"
#include "core/GeometryTolerances.h"
#include "core/Matrix2.h"
#include "core/Matrix3.h"

#include "TestSupport.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QTransform>

#include <cmath>

namespace {

void expectMatrix2Near(const Matrix2 &m, const Matrix2 &expected, float tolerance)
{
    EXPECT_NEAR(m.m11, expected.m11, tolerance);
    EXPECT_NEAR(m.m12, expected.m12, tolerance);
    EXPECT_NEAR(m.m21, expected.m21, tolerance);
    EXPECT_NEAR(m.m22, expected.m22, tolerance);
    EXPECT_NEAR(m.dx, expected.dx, tolerance);
    EXPECT_NEAR(m.dy, expected.dy, tolerance);
}

void expectTransformNear(const QTransform &a, const QTransform &b, double tolerance)
{
    EXPECT_NEAR(a.m11(), b.m11(), tolerance);
    EXPECT_NEAR(a.m12(), b.m12(), tolerance);
    EXPECT_NEAR(a.m21(), b.m21(), tolerance);
    EXPECT_NEAR(a.m22(), b.m22(), tolerance);
    EXPECT_NEAR(a.dx(), b.dx(), tolerance);
    EXPECT_NEAR(a.dy(), b.dy(), tolerance);
}

Matrix2 sampleMatrix2(float angle, float sx, float sy, float tx, float ty)
{
    Matrix2 m;
    m.Scale(sx, sy);
    m.Rotate(angle);
    m.Translate(Point2(tx, ty));
    return m;
}

} // namespace

TEST(Matrix2Test, IdentitiesArePlainIdentities)
{
    EXPECT_EQ(Matrix2::ident, Matrix2(1.0f));
    EXPECT_EQ(DMatrix2::ident, DMatrix2(1.0));
    EXPECT_TRUE(Matrix2::ident.IsIdentity());
    EXPECT_TRUE(DMatrix2::ident.IsIdentity());
    EXPECT_TRUE(Matrix3::ident.IsIdentity());
    EXPECT_EQ(Matrix3::ident.Map(Point3(1, 2, 3)), Point3(1, 2, 3));
    EXPECT_EQ(PI, 2.0 * std::acos(0.0));
}

TEST(Matrix2Test, IdentityTestsCompareBitPatterns)
{
    Matrix2 m;
    m.SetRotation(0.0f);
    // −sin(0) is −0, which equals 0 but is not the identity's bit pattern.
    EXPECT_EQ(m.m12, 0.0f);
    EXPECT_TRUE(std::signbit(m.m12));
    EXPECT_FALSE(m.IsIdentity());
    EXPECT_FALSE(m.IsTranslationOnly());

    const Matrix2 moved(Point2(3, 4));
    EXPECT_FALSE(moved.IsIdentity());
    EXPECT_TRUE(moved.IsTranslationOnly());

    DMatrix2 d;
    d.SetRotation(0.0);
    EXPECT_FALSE(d.IsIdentity());
    EXPECT_TRUE(DMatrix2(DPoint2(1, 1)).IsTranslationOnly());
}

TEST(Matrix2Test, ProductAppliesTheLeftOperandFirst)
{
    Matrix2 shift(Point2(10, 0));
    Matrix2 turn;
    turn.SetRotation(float(PI / 2));
    const Point2 p(1, 0);
    // Shift then turn: (11, 0) turned to (0, −11). Turn then shift: (10, −1).
    const Point2 shiftThenTurn = p * (shift * turn);
    const Point2 turnThenShift = p * (turn * shift);
    EXPECT_NEAR(shiftThenTurn.x, 0.0f, 1e-5f);
    EXPECT_NEAR(shiftThenTurn.y, -11.0f, 1e-5f);
    EXPECT_NEAR(turnThenShift.x, 10.0f, 1e-5f);
    EXPECT_NEAR(turnThenShift.y, -1.0f, 1e-5f);
    EXPECT_EQ(p * (shift * turn), (p * shift) * turn);

    // The toolkit's QTransform uses the same convention.
    const Matrix2 a = sampleMatrix2(0.3f, 2, 3, 4, 5);
    const Matrix2 b = sampleMatrix2(-1.1f, 0.5f, 1.5f, -2, 7);
    expectTransformNear(QTransform(a * b), QTransform(a) * QTransform(b), 1e-5);
}

TEST(Matrix2Test, QTransformLayout)
{
    const Matrix2 m(1, 2, 3, 4, 5, 6);
    const QTransform q = m;
    EXPECT_EQ(q.m11(), 1.0);
    EXPECT_EQ(q.m12(), 2.0);
    EXPECT_EQ(q.m13(), 0.0);
    EXPECT_EQ(q.m21(), 3.0);
    EXPECT_EQ(q.m22(), 4.0);
    EXPECT_EQ(q.m23(), 0.0);
    EXPECT_EQ(q.dx(), 5.0);
    EXPECT_EQ(q.dy(), 6.0);
    EXPECT_EQ(q.m33(), 1.0);
    const Point2 p(-2, 7);
    EXPECT_EQ(Point2(q.map(p.ToQPointF())), p * m);

    // Back again; projective elements are dropped.
    QTransform projective(1, 2, 0.5, 3, 4, 0.25, 5, 6, 2);
    EXPECT_EQ(Matrix2(projective), m);
    EXPECT_EQ(Matrix2(q), m);
    EXPECT_EQ(DMatrix2(projective), DMatrix2(1, 2, 3, 4, 5, 6));
}

TEST(Matrix2Test, MixedProductsWithQTransformRoundEachElement)
{
    const QTransform t(1.0 / 3.0, 0.1, 0, 0.7, 1.0 / 7.0, 0, 1e-3, 2.0 / 3.0, 1);
    const Matrix2 m = sampleMatrix2(0.4f, 1.3f, 0.9f, 0.1f, -0.2f);
    const QTransform rounded = t * m;
    // T × M in double from M's widened elements, then each rounded once.
    const double m11 = m.m11, m12 = m.m12, m21 = m.m21, m22 = m.m22, dx = m.dx, dy = m.dy;
    const double exactValues[6]
        = { t.m11() * m11 + t.m12() * m21,    t.m11() * m12 + t.m12() * m22,
            t.m21() * m11 + t.m22() * m21,    t.m21() * m12 + t.m22() * m22,
            t.dx() * m11 + t.dy() * m21 + dx, t.dx() * m12 + t.dy() * m22 + dy };
    const double roundedValues[6] = { rounded.m11(), rounded.m12(), rounded.m21(),
                                      rounded.m22(), rounded.dx(),  rounded.dy() };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(roundedValues[i], double(float(exactValues[i])));
    }
    expectTransformNear(rounded, t * QTransform(m), 1e-6);
    EXPECT_EQ(rounded.m13(), 0.0);
    EXPECT_EQ(rounded.m33(), 1.0);
    expectTransformNear(m * t, QTransform(m) * t, 1e-6);

    // The double matrix does not round.
    const DMatrix2 d(t);
    const QTransform unrounded = t * d;
    EXPECT_EQ(unrounded.m11(), (t * t).m11());
    EXPECT_EQ((d * t).dy(), (t * t).dy());
}

TEST(Matrix2Test, InverseReplacesATinyDeterminant)
{
    struct Case {
        const char *name;
        Matrix2 m;
        Matrix2 inverse;
    };
    const Case cases[] = {
        { "all zero", Matrix2(0, 0, 0, 0, 0, 0), Matrix2(0, 0, 0, 0, 0, 0) },
        { "det 1e-12", Matrix2(1e-6f), Matrix2(1e4f) },
        { "negative tiny det", Matrix2(1e-6f, 0, 0, -1e-6f, 0, 0),
          Matrix2(1e4f, 0, 0, -1e4f, 0, 0) },
        { "scale", Matrix2(2, 0, 0, 4, 2, 8), Matrix2(0.5f, 0, 0, 0.25f, -1, -2) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectMatrix2Near(c.m.Inverse(), c.inverse, 1e-3f);
    }
    const Matrix2 general = sampleMatrix2(0.7f, 2, -3, 10, 20);
    expectMatrix2Near(general * general.Inverse(), Matrix2::ident, 1e-5f);
    expectMatrix2Near(general.Inverse() * general, Matrix2::ident, 1e-5f);

    const DMatrix2 d(sampleMatrix2(-2.0f, 0.5f, 4, -7, 3));
    const DMatrix2 round = d * d.Inverse();
    EXPECT_NEAR(round.m11, 1.0, 1e-12);
    EXPECT_NEAR(round.m12, 0.0, 1e-12);
    EXPECT_NEAR(round.dx, 0.0, 1e-12);
    EXPECT_NEAR(round.dy, 0.0, 1e-12);
    EXPECT_NEAR(DMatrix2(1e-6).Inverse().m11, 1e4, 1e-6);
}

TEST(Matrix2Test, InPlaceStepsAreAppended)
{
    Matrix2 turned;
    turned.Rotate(float(PI / 2));
    const Point2 x = Point2(1, 0) * turned;
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, -1.0f, 1e-6f);

    Matrix2 shifted(Point2(1, 1));
    shifted.Scale(2.0f);
    EXPECT_EQ(shifted, Matrix2(2, 0, 0, 2, 2, 2));

    // Rotation about the origin turns the translation as well.
    Matrix2 orbit(Point2(1, 0));
    orbit.Rotate(float(PI / 2));
    EXPECT_NEAR(orbit.dx, 0.0f, 1e-6f);
    EXPECT_NEAR(orbit.dy, -1.0f, 1e-6f);

    Matrix2 sheared;
    sheared.SetRotation(0.5f);
    sheared.Shear(0.5f, 0.0f);
    EXPECT_EQ(sheared.m21, 0.5f);
    EXPECT_EQ(sheared.m12, 0.0f);
    EXPECT_EQ(sheared.m11, std::cos(0.5f));

    Matrix2 moved;
    moved.SetTranslation(Point2(3, 4));
    moved.Translate(Point2(1, 1));
    EXPECT_EQ(moved, Matrix2(Point2(4, 5)));
}

TEST(Matrix2Test, DecomposeGivesBackTheParts)
{
    for (const float angle : { 0.0f, 0.5f, -1.2f, 3.1f, -3.1f }) {
        SCOPED_TRACE(angle);
        Matrix2 m;
        m.SetRotation(angle);
        m.SetTranslation(Point2(7, -8));
        float gotAngle, shear;
        Point2 translation, scale;
        m.Decompose(gotAngle, translation, scale, shear);
        EXPECT_NEAR(gotAngle, angle, 1e-6f);
        EXPECT_EQ(translation, Point2(7, -8));
        EXPECT_NEAR(scale.x, 1.0f, 1e-6f);
        EXPECT_NEAR(scale.y, 1.0f, 1e-6f);
        EXPECT_NEAR(shear, 0.0f, 1e-6f);
    }
    const Matrix2 mirrored(2, 0, 0, -3, 0, 0);
    float angle, shear;
    Point2 translation, scale;
    mirrored.Decompose(angle, translation, scale, shear);
    EXPECT_FLOAT_EQ(scale.x, 2.0f);
    EXPECT_FLOAT_EQ(scale.y, -3.0f);

    // A collapsed matrix has no shear rather than NaN.
    Matrix2(0.0f).Decompose(angle, translation, scale, shear);
    EXPECT_EQ(shear, 0.0f);
    double doubleAngle, doubleShear = 1.0;
    DPoint2 doubleTranslation, doubleScale;
    DMatrix2(0.0).Decompose(doubleAngle, doubleTranslation, doubleScale, doubleShear);
    EXPECT_EQ(doubleShear, 0.0);
}

TEST(Matrix3Test, ConvertsToAndFromQMatrix4x4)
{
    QMatrix4x4 q;
    q.translate(1, 2, 3);
    q.rotate(30, 1, 1, 0);
    q.scale(2, 0.5f, 3);
    const Matrix3 m(q);
    const QMatrix4x4 back = m;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            EXPECT_FLOAT_EQ(back(row, column), q(row, column)) << row << "," << column;
    }
    const Point3 p(1, -2, 5);
    const QVector3D mapped = q.map(p.ToQVector3D());
    const Point3 ours = p * m;
    EXPECT_NEAR(ours.x, mapped.x(), 1e-5f);
    EXPECT_NEAR(ours.y, mapped.y(), 1e-5f);
    EXPECT_NEAR(ours.z, mapped.z(), 1e-5f);

    // A × B applies A first; a column-vector 4×4 writes that B·A.
    Matrix3 a;
    a.RotateXDegrees(20);
    a.Translate(Point3(1, 0, 0));
    Matrix3 b;
    b.RotateZ(1.0f);
    b.Scale(Point3(2, 3, 4));
    const QMatrix4x4 product = a * b;
    const QMatrix4x4 expected = QMatrix4x4(b) * QMatrix4x4(a);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.constData()[i], expected.constData()[i], 1e-5f) << i;
    const QMatrix4x4 mixed = a * QMatrix4x4(b);
    EXPECT_EQ(mixed, QMatrix4x4(a) * QMatrix4x4(b));
}

TEST(Matrix3Test, AxisRotationsAndTheirOrder)
{
    struct Case {
        const char *name;
        void (Matrix3::*rotate)(float);
        Point3 from;
        Point3 to;
    };
    // The rows given for each axis send the first axis after it to ±the next.
    const Case cases[] = {
        { "x", &Matrix3::RotateX, Point3(0, 1, 0), Point3(0, 0, -1) },
        { "y", &Matrix3::RotateY, Point3(0, 0, 1), Point3(-1, 0, 0) },
        { "z", &Matrix3::RotateZ, Point3(1, 0, 0), Point3(0, -1, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3 m;
        (m.*c.rotate)(float(PI / 2));
        const Point3 p = c.from * m;
        EXPECT_NEAR(p.x, c.to.x, 1e-6f);
        EXPECT_NEAR(p.y, c.to.y, 1e-6f);
        EXPECT_NEAR(p.z, c.to.z, 1e-6f);
    }

    Matrix3 untouched = Matrix3(Point3(1, 2, 3));
    const Matrix3 before = untouched;
    untouched.Rotate(Point3(0, 0, 0));
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof(Matrix3)), 0);

    Matrix3 combined;
    combined.Rotate(Point3(0.3f, 0, 1.1f));
    Matrix3 stepwise;
    stepwise.RotateX(0.3f);
    stepwise.RotateZ(1.1f);
    EXPECT_EQ(combined, stepwise);

    Matrix3 degrees;
    degrees.RotateDegrees(Point3(90, 0, 0));
    Matrix3 radians;
    radians.RotateX(90 * RadiansPerDegreeFloat);
    EXPECT_EQ(degrees, radians);

    Matrix3 set;
    set.SetTranslation(Point3(4, 5, 6));
    set.SetZRotationDegrees(90);
    EXPECT_EQ(set.tx, 4.0f);
    EXPECT_NEAR(set.m01, -1.0f, 1e-6f);
}

TEST(Matrix3Test, LiftScaleInverseAndDebugText)
{
    const Matrix3 lifted(QTransform(1, 2, 0, 3, 4, 0, 5, 6, 1));
    EXPECT_EQ(lifted.Map(Point3(1, 1, 7)), Point3(1 + 3 + 5, 2 + 4 + 6, 7));

    Matrix3 scaled(Point3(1, 1, 1));
    scaled.Scale(Point3(2, 3, 4));
    EXPECT_EQ(scaled.Map(Point3(1, 1, 1)), Point3(4, 6, 8));
    scaled.Scale(0.5f);
    EXPECT_EQ(scaled.Map(Point3(1, 1, 1)), Point3(2, 3, 4));

    Matrix3 general;
    general.RotateX(0.4f);
    general.RotateY(-1.3f);
    general.Scale(Point3(2, 0.5f, 3));
    general.Translate(Point3(10, -20, 5));
    const Matrix3 inverse = general.Inverse();
    const Point3 p(3, -4, 8);
    const Point3 back = (p * general) * inverse;
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);

    QString text;
    QDebug(&text) << Matrix3(Point3(7, 8, 9)) << "|";
    EXPECT_EQ(text, QStringLiteral("Matrix3( [1, 0, 0] [0, 1, 0] [0, 0, 1] [7, 8, 9] ) | "));
}
