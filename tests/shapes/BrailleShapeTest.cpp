#include "shapes/BrailleShape.h"

#include "../support/TestSupport.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "shapeops/BrailleTranslator.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float BrailleTestToleranceMm = 1e-4f;

// The centre of each dot of an outline: the mean of its four vertices.
std::vector<Point2> brailleDotCentres(const PathShape *path)
{
    std::vector<Point2> centres;
    for (qsizetype i = 0; i + 3 < path->verts.size(); i += 4) {
        Point2 sum(0.0f, 0.0f);
        for (qsizetype j = 0; j < 4; ++j)
            sum = sum + path->verts.at(i + j).Pos();
        centres.emplace_back(sum.x / 4.0f, sum.y / 4.0f);
    }
    return centres;
}

void expectBrailleNear(const Point2 &actual, const Point2 &expected)
{
    EXPECT_NEAR(actual.x, expected.x, BrailleTestToleranceMm);
    EXPECT_NEAR(actual.y, expected.y, BrailleTestToleranceMm);
}

// A tables folder with a small table of known cells, and the live preferences
// (for the workspace mirror flags); both restored afterwards.
class BrailleShapeTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &m_prefs;
        BrailleTranslator::SetTablesDir(path(QStringLiteral("tables")));
        writeFile(QStringLiteral("tables/tiny.ctb"),
                  "space \\s 0\nletter a 1\nletter b 12\nletter x 12345678\n");
        m_shape.Table = QStringLiteral("tiny.ctb");
    }
    void TearDown() override
    {
        BrailleTranslator::SetTablesDir(QString());
        ENG.prefs = m_savedPrefs;
        OstraneTest::TempFolderTest::TearDown();
    }

    // An edit as the panel makes it: the outline is rebuilt on its next use.
    void edited() { m_shape.MarkContentChanged(); }

    Preferences m_prefs;
    Preferences *m_savedPrefs = nullptr;
    BrailleShape m_shape;
};

TEST_F(BrailleShapeTest, Defaults)
{
    const BrailleShape shape;
    EXPECT_EQ(shape.GetType(), ShapeType::Braille);
    EXPECT_EQ(shape.GetTypeAsString(), QStringLiteral("Braille"));
    EXPECT_EQ(shape.Table, QStringLiteral("en-ueb-g2.ctb"));
    EXPECT_FLOAT_EQ(shape.DotDiameter, 1.5f);
    EXPECT_FLOAT_EQ(shape.DotPitch, 2.5f);
    EXPECT_FLOAT_EQ(shape.CellPitch, 6.1f);
    EXPECT_FLOAT_EQ(shape.LinePitch, 10.0f);
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::pathDirty));
    EXPECT_FALSE(shape.AllowsPathPoints());
}

// Nothing to show, or dots of no size: a cross over one cell.
TEST_F(BrailleShapeTest, PlaceholderCross)
{
    struct Case {
        const char *name;
        const char *text;
        float diameter;
    };
    const Case cases[] = { { "empty text", "", 1.5f },
                           { "blank cells only", "  ", 1.5f },
                           { "zero diameter", "ab", 0.0f },
                           { "negative diameter", "ab", -1.0f } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_shape.Text = QString::fromUtf8(c.text);
        m_shape.DotDiameter = c.diameter;
        edited();
        const PathShape *path = m_shape.GetPath();
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->verts.size(), 4);
        ASSERT_EQ(path->prims.size(), 2);
        expectBrailleNear(path->verts.at(0).Pos(), Point2(-3.05f, -5.0f));
        expectBrailleNear(path->verts.at(1).Pos(), Point2(3.05f, 5.0f));
        expectBrailleNear(path->verts.at(2).Pos(), Point2(3.05f, -5.0f));
        expectBrailleNear(path->verts.at(3).Pos(), Point2(-3.05f, 5.0f));
        EXPECT_TRUE(path->prims.at(0) == PRIM(PRIM_LINE, 0, 1));
        EXPECT_TRUE(path->prims.at(1) == PRIM(PRIM_LINE, 2, 3));
        EXPECT_NEAR(m_shape.LocalBox().w, 6.1f, BrailleTestToleranceMm);
        EXPECT_NEAR(m_shape.LocalBox().h, 10.0f, BrailleTestToleranceMm);
        expectBrailleNear(m_shape.LocalBox().GetCenter(), Point2(0.0f, 0.0f));
    }
}

TEST_F(BrailleShapeTest, FullCellGivesEightCirclesOnTheGrid)
{
    m_shape.Text = QStringLiteral("x");
    const PathShape *path = m_shape.GetPath();
    EXPECT_EQ(m_shape.BrailleText(), QString(QChar(0x28FF)));
    ASSERT_EQ(path->verts.size(), 32);
    ASSERT_EQ(path->prims.size(), 32);
    // Dots 1 to 8 in their order, centred on the origin.
    const Point2 expected[8]
        = { { -1.25f, 3.75f }, { -1.25f, 1.25f }, { -1.25f, -1.25f }, { 1.25f, 3.75f },
            { 1.25f, 1.25f },  { 1.25f, -1.25f }, { -1.25f, -3.75f }, { 1.25f, -3.75f } };
    const std::vector<Point2> centres = brailleDotCentres(path);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expectBrailleNear(centres.at(i), expected[i]);
    }
    EXPECT_NEAR(m_shape.LocalBox().w, 2.5f + 1.5f, BrailleTestToleranceMm);
    EXPECT_NEAR(m_shape.LocalBox().h, 7.5f + 1.5f, BrailleTestToleranceMm);
    expectBrailleNear(m_shape.LocalBox().GetCenter(), Point2(0.0f, 0.0f));

    // Each dot: right-most, lowest, left-most, highest point, smooth, with
    // quarter-circle handles, joined by four Béziers in a ring.
    const float r = 0.75f;
    const float k = 0.5522847f;
    for (int dot = 0; dot < 8; ++dot) {
        SCOPED_TRACE(dot);
        const Point2 c = expected[dot];
        const int v = 4 * dot;
        const VERT &right = path->verts.at(v);
        expectBrailleNear(right.Pos(), c + Point2(r, 0.0f));
        expectBrailleNear(right.Out(), c + Point2(r, -k * r));
        expectBrailleNear(right.In(), c + Point2(r, k * r));
        expectBrailleNear(path->verts.at(v + 1).Pos(), c + Point2(0.0f, -r));
        expectBrailleNear(path->verts.at(v + 1).Out(), c + Point2(-k * r, -r));
        expectBrailleNear(path->verts.at(v + 2).Pos(), c + Point2(-r, 0.0f));
        expectBrailleNear(path->verts.at(v + 3).Pos(), c + Point2(0.0f, r));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(path->verts.at(v + i).sm, 1);
            const PRIM &prim = path->prims.at(v + i);
            EXPECT_EQ(prim.T, PRIM_BEZIER);
            EXPECT_EQ(prim.p0, v + i);
            EXPECT_EQ(prim.p1, v + (i + 1) % 4);
        }
    }
}

struct BrailleLayoutCase {
    const char *name;
    const char *text;
    bool mirrorX;
    bool mirrorY;
    float dotPitch;
    float cellPitch;
    std::vector<Point2> centres; // in dot order
};

class BrailleLayoutTest : public BrailleShapeTest,
                          public testing::WithParamInterface<BrailleLayoutCase> { };

TEST_P(BrailleLayoutTest, DotsFollowCellAndLinePitch)
{
    const BrailleLayoutCase &c = GetParam();
    m_prefs.MirrorX = c.mirrorX;
    m_prefs.MirrorY = c.mirrorY;
    m_shape.Text = QString::fromUtf8(c.text);
    m_shape.DotPitch = c.dotPitch;
    m_shape.CellPitch = c.cellPitch;
    const PathShape *path = m_shape.GetPath();
    const std::vector<Point2> centres = brailleDotCentres(path);
    ASSERT_EQ(centres.size(), c.centres.size());
    Rect2 box(c.centres.front());
    for (size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE(i);
        expectBrailleNear(centres[i], c.centres[i]);
        box.Include(c.centres[i]);
    }
    EXPECT_NEAR(m_shape.LocalBox().w, box.w + 1.5f, BrailleTestToleranceMm);
    EXPECT_NEAR(m_shape.LocalBox().h, box.h + 1.5f, BrailleTestToleranceMm);
    expectBrailleNear(m_shape.LocalBox().GetCenter(), Point2(0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(
    All, BrailleLayoutTest,
    testing::Values(
        BrailleLayoutCase { "TwoCells",
                            "ab",
                            false,
                            false,
                            2.5f,
                            6.1f,
                            { { -3.05f, 1.25f }, { 3.05f, 1.25f }, { 3.05f, -1.25f } } },
        BrailleLayoutCase { "BlankCellTakesItsPlace",
                            "a b",
                            false,
                            false,
                            2.5f,
                            6.1f,
                            { { -6.1f, 1.25f }, { 6.1f, 1.25f }, { 6.1f, -1.25f } } },
        BrailleLayoutCase { "SecondLineBelow",
                            "a\na",
                            false,
                            false,
                            2.5f,
                            6.1f,
                            { { 0.0f, 5.0f }, { 0.0f, -5.0f } } },
        BrailleLayoutCase { "EmptyLineKept",
                            "a\n\na",
                            false,
                            false,
                            2.5f,
                            6.1f,
                            { { 0.0f, 10.0f }, { 0.0f, -10.0f } } },
        BrailleLayoutCase { "MirrorXRunsRightToLeft",
                            "ab",
                            true,
                            false,
                            2.5f,
                            6.1f,
                            { { 3.05f, 1.25f }, { -3.05f, 1.25f }, { -3.05f, -1.25f } } },
        BrailleLayoutCase { "MirrorYGrowsUpward",
                            "a\nb",
                            false,
                            true,
                            2.5f,
                            6.1f,
                            { { 0.0f, -6.25f }, { 0.0f, 3.75f }, { 0.0f, 6.25f } } },
        BrailleLayoutCase { "OwnPitches",
                            "ab",
                            false,
                            false,
                            3.0f,
                            7.0f,
                            { { -3.5f, 1.5f }, { 3.5f, 1.5f }, { 3.5f, -1.5f } } }),
    [](const testing::TestParamInfo<BrailleLayoutCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(BrailleShapeTest, OnlyTextOrTableChangesTranslateAgain)
{
    m_shape.Text = QStringLiteral("ab");
    ASSERT_EQ(brailleDotCentres(m_shape.GetPath()).size(), 3u);
    // From here on no table can be loaded: a new translation would fail and
    // leave the placeholder.
    BrailleTranslator::SetTablesDir(path(QStringLiteral("no-tables")));

    m_shape.DotDiameter = 1.0f;
    edited();
    const PathShape *path = m_shape.GetPath();
    ASSERT_EQ(path->verts.size(), 12);
    EXPECT_NEAR(path->verts.at(0).Pos().x - path->verts.at(2).Pos().x, 1.0f,
                BrailleTestToleranceMm);

    m_shape.Text = QStringLiteral("a");
    edited();
    EXPECT_EQ(m_shape.GetPath()->verts.size(), 4);
    EXPECT_EQ(m_shape.GetPath()->prims.at(0).T, PRIM_LINE);
    EXPECT_TRUE(m_shape.BrailleText().isEmpty());
}

TEST_F(BrailleShapeTest, BoundsFollowTheTransformWithoutRebuild)
{
    m_shape.Text = QStringLiteral("x");
    m_shape.XForm.Scale(2.0f);
    m_shape.XForm.Translate(Point2(100.0f, 50.0f));
    m_shape.MarkTransformChanged();
    const Rect2 *bounds = m_shape.GetBounds();
    EXPECT_NEAR(bounds->x, 100.0f - 4.0f, BrailleTestToleranceMm);
    EXPECT_NEAR(bounds->y, 50.0f - 9.0f, BrailleTestToleranceMm);
    EXPECT_NEAR(bounds->w, 8.0f, BrailleTestToleranceMm);
    EXPECT_NEAR(bounds->h, 18.0f, BrailleTestToleranceMm);
    const Rect2 *control = m_shape.GetControlBounds();
    EXPECT_NEAR(control->w, bounds->w, BrailleTestToleranceMm);

    // A move reaches the outline's transform at once; its vertices stay.
    const PathShape *path = m_shape.GetPath();
    const Point2 firstVertex = path->verts.at(0).Pos();
    m_shape.XForm.Translate(Point2(5.0f, 0.0f));
    m_shape.MarkTransformChanged();
    EXPECT_EQ(path->XForm.Map(Point2(0.0f, 0.0f)), Point2(105.0f, 50.0f));
    EXPECT_EQ(m_shape.GetPath(), path);
    expectBrailleNear(path->verts.at(0).Pos(), firstVertex);
}

TEST_F(BrailleShapeTest, CopyTakesSettingsAndBuildsItsOwnOutline)
{
    struct Recorder : ShapeCopyCallback {
        void Callback(Shape *copy, const Shape *source) override
        {
            this->copy = copy;
            this->source = source;
        }
        Shape *copy = nullptr;
        const Shape *source = nullptr;
    } recorder;
    m_shape.Text = QStringLiteral("ab");
    m_shape.DotDiameter = 1.0f;
    m_shape.CellPitch = 7.0f;
    ASSERT_NE(m_shape.GetPath(), nullptr);
    std::unique_ptr<Shape> copy(m_shape.Copy(&recorder));
    auto *braille = dynamic_cast<BrailleShape *>(copy.get());
    ASSERT_NE(braille, nullptr);
    EXPECT_EQ(recorder.copy, copy.get());
    EXPECT_EQ(recorder.source, &m_shape);
    EXPECT_EQ(braille->Text, m_shape.Text);
    EXPECT_EQ(braille->Table, m_shape.Table);
    EXPECT_FLOAT_EQ(braille->DotDiameter, 1.0f);
    EXPECT_FLOAT_EQ(braille->CellPitch, 7.0f);
    EXPECT_TRUE(braille->BrailleText().isEmpty());
    const PathShape *path = braille->GetPath();
    ASSERT_NE(path, m_shape.GetPath());
    EXPECT_EQ(braille->BrailleText(), m_shape.BrailleText());
    EXPECT_EQ(path->verts.size(), m_shape.GetPath()->verts.size());
}

// The default table, as liblouis's own command line gives the cells: one
// circle for every raised dot.
TEST_F(BrailleShapeTest, SentenceHasOneCircleForEachDot)
{
    BrailleTranslator::SetTablesDir(QString());
    m_shape.Table = QStringLiteral("en-ueb-g2.ctb");
    m_shape.Text = QStringLiteral("Hello world.\nBraille on a router");
    QProcess process;
    process.start(QStringLiteral("lou_translate"),
                  { QStringLiteral("--forward"), QStringLiteral("unicode.dis,en-ueb-g2.ctb") });
    if (!process.waitForStarted(5000))
        GTEST_SKIP() << "lou_translate is not available";
    process.write(m_shape.Text.toUtf8() + '\n');
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000));
    const QString expected = QString::fromUtf8(process.readAllStandardOutput()).trimmed();

    const PathShape *path = m_shape.GetPath();
    EXPECT_EQ(m_shape.BrailleText(), expected);
    int dots = 0;
    for (QChar c : expected)
        if (c.unicode() >= 0x2800 && c.unicode() <= 0x28FF)
            dots += __builtin_popcount(c.unicode() - 0x2800);
    EXPECT_GT(dots, 20);
    EXPECT_EQ(path->verts.size(), 4 * dots);
    EXPECT_EQ(path->prims.size(), 4 * dots);
}

} // namespace
