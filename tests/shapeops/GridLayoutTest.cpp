#include "shapeops/GridLayout.h"

#include "GeometryOracle.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// A 10 × 4 source at (0, 0) and the live preferences (for the mirror flags),
// restored afterwards.
class GridLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &m_prefs;
        m_source.reset(PolygonKit::Rect(0, 0, 10, 4));
        m_layout.sources = { m_source.get() };
    }
    void TearDown() override
    {
        m_layout.Release();
        ENG.prefs = m_savedPrefs;
    }

    // The translation of cell (row, column) applied to the source's centre.
    Point2 cellCentre(int row, int column) const
    {
        return m_layout.matrices[row][column].Map(Point2(5, 2));
    }

    Preferences m_prefs;
    Preferences *m_savedPrefs = nullptr;
    std::unique_ptr<PathShape> m_source;
    GridLayout m_layout;
};

TEST_F(GridLayoutTest, StepsAndShifts)
{
    struct Case {
        const char *name;
        int cols, rows;
        bool fromCenter, colShiftByHalf;
        Point2 cell01, cell10, cell11; // centres of (row 0, col 1), (1, 0), (1, 1)
    };
    const Case cases[] = {
        // gap 5: column step 15, row step 9
        { "gaps", 3, 2, false, false, Point2(20, 2), Point2(5, 11), Point2(20, 11) },
        // centre distance 5 on both axes
        { "centre distances", 3, 2, true, false, Point2(10, 2), Point2(5, 7), Point2(10, 7) },
        // odd columns shifted half a row step (4.5) in y
        { "column shift by half", 2, 2, false, true, Point2(20, 6.5f), Point2(5, 11),
          Point2(20, 15.5f) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_layout.numCols = c.cols;
        m_layout.numRows = c.rows;
        m_layout.colSpaceFromCenter = c.fromCenter;
        m_layout.rowSpaceFromCenter = c.fromCenter;
        m_layout.colShiftByHalf = c.colShiftByHalf;
        m_layout.colShift = 0.0f;
        ASSERT_TRUE(m_layout.GenerateMatrices());
        ASSERT_EQ(m_layout.matrices.size(), c.rows);
        ASSERT_EQ(m_layout.matrices[0].size(), c.cols);
        EXPECT_TRUE(m_layout.matrices[0][0].IsIdentity());
        EXPECT_TRUE(cellCentre(0, 1).EpsilonCompare(c.cell01, 1e-4f)) << cellCentre(0, 1).x;
        EXPECT_TRUE(cellCentre(1, 0).EpsilonCompare(c.cell10, 1e-4f));
        EXPECT_TRUE(cellCentre(1, 1).EpsilonCompare(c.cell11, 1e-4f));
        if (c.colShiftByHalf) {
            EXPECT_FLOAT_EQ(m_layout.colShift, 4.5f);
        }
    }
}

TEST_F(GridLayoutTest, NoMatricesForOneCellOrNoSources)
{
    EXPECT_FALSE(m_layout.GenerateMatrices()); // 1 × 1
    EXPECT_TRUE(m_layout.matrices.isEmpty());
    EXPECT_FALSE(m_layout.MakeGrid(false));
    EXPECT_TRUE(m_layout.copies.isEmpty());

    m_layout.numCols = 3;
    m_layout.sources.clear();
    EXPECT_FALSE(m_layout.GenerateMatrices());

    // A file asking for a huge grid is refused rather than allocated.
    m_layout.sources = { m_source.get() };
    m_layout.numCols = 100000;
    m_layout.numRows = 100000;
    EXPECT_FALSE(m_layout.GenerateMatrices());
    EXPECT_TRUE(m_layout.matrices.isEmpty());
}

// Odd rows mirrored in x about their own centre: the copies of row 1 turn
// around, rows 0 and 2 do not.
TEST_F(GridLayoutTest, MirroringOfOddRows)
{
    m_layout.numCols = 1;
    m_layout.numRows = 3;
    m_layout.rowXMirror = true;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_FLOAT_EQ(m_layout.matrices[1][0].m11, -1.0f);
    EXPECT_FLOAT_EQ(m_layout.matrices[2][0].m11, 1.0f);
    EXPECT_TRUE(cellCentre(1, 0).EpsilonCompare(Point2(5, 11), 1e-4f));
    // Both conditions together cancel.
    m_layout.numCols = 2;
    m_layout.colXMirror = true;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_FLOAT_EQ(m_layout.matrices[1][1].m11, 1.0f);
}

TEST_F(GridLayoutTest, VariableTextIncrements)
{
    m_layout.numCols = 3;
    m_layout.numRows = 2;
    EXPECT_EQ(m_layout.VariableTextIncrement(1, 0), 3);
    m_layout.incHorizontal = false;
    EXPECT_EQ(m_layout.VariableTextIncrement(1, 0), 1);
    m_layout.incAmount = 4;
    EXPECT_EQ(m_layout.VariableTextIncrement(0, 2), 16);
    m_layout.incVariableText = false;
    EXPECT_EQ(m_layout.VariableTextIncrement(1, 2), 0);
}

// Switching the workspace mirroring flips the stored direction once and the
// copies stay where they were on the design.
TEST_F(GridLayoutTest, WorkspaceMirroringKeepsCopiesInPlace)
{
    m_layout.numCols = 3;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    const Point2 before = cellCentre(0, 2);
    m_prefs.MirrorX = true;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_TRUE(m_layout.colReverseDir);
    EXPECT_TRUE(m_layout.lastMirrorX);
    EXPECT_TRUE(cellCentre(0, 2).EpsilonCompare(before, 1e-4f));
    ASSERT_TRUE(m_layout.GenerateMatrices()); // no change, no flip
    EXPECT_TRUE(m_layout.colReverseDir);
    m_prefs.MirrorX = false;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_FALSE(m_layout.colReverseDir);
    EXPECT_TRUE(cellCentre(0, 2).EpsilonCompare(before, 1e-4f));
    // Reversing by choice runs the columns the other way.
    m_layout.colReverseDir = true;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_TRUE(cellCentre(0, 2).EpsilonCompare(Point2(-25, 2), 1e-4f));
}

TEST_F(GridLayoutTest, RandomRotationIsSeededPerRow)
{
    m_layout.randomRotation = true;
    m_layout.randomSeed = 7;
    m_layout.numCols = 3;
    m_layout.numRows = 3;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    const QList<QList<Matrix2>> first = m_layout.matrices;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_EQ(m_layout.matrices, first);
    // Row 2 does not depend on how many columns the rows before it had.
    m_layout.numCols = 5;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    for (int column = 0; column < 3; ++column) {
        EXPECT_FLOAT_EQ(m_layout.matrices[2][column].m11, first[2][column].m11);
        EXPECT_FLOAT_EQ(m_layout.matrices[2][column].m12, first[2][column].m12);
    }
    // A rotation keeps the copy's centre on its cell.
    EXPECT_TRUE(cellCentre(1, 1).EpsilonCompare(Point2(20, 11), 1e-3f));
    m_layout.randomSeed = 8;
    ASSERT_TRUE(m_layout.GenerateMatrices());
    EXPECT_NE(m_layout.matrices[2][1].m11, first[2][1].m11);
}

TEST_F(GridLayoutTest, MakeGridPlacesCopiesAndOwnsThem)
{
    const int before = g_ShapeCount;
    m_layout.numCols = 3;
    m_layout.numRows = 2;
    ASSERT_TRUE(m_layout.MakeGrid(false));
    ASSERT_EQ(m_layout.copies.size(), 5);
    const Point2 expected[5]
        = { Point2(20, 2), Point2(35, 2), Point2(5, 11), Point2(20, 11), Point2(35, 11) };
    for (int i = 0; i < 5; ++i) {
        const Rect2 *box = m_layout.copies[i]->GetBounds();
        EXPECT_TRUE(box->GetCenter().EpsilonCompare(expected[i], 1e-4f)) << i;
    }
    EXPECT_EQ(g_ShapeCount, before + 5);
    // Only selected sources when asked: none is selected.
    ASSERT_TRUE(m_layout.MakeGrid(true));
    EXPECT_TRUE(m_layout.copies.isEmpty());
    EXPECT_EQ(g_ShapeCount, before);
}

// Copies belong to the layout that made them: assigning or copying a layout
// shares the rest, never the copies (they would be deleted twice).
TEST_F(GridLayoutTest, AssignmentSharesSettingsButNotCopies)
{
    m_layout.numCols = 2;
    m_layout.colSpace = 7.5f;
    ASSERT_TRUE(m_layout.MakeGrid(false));
    ASSERT_EQ(m_layout.copies.size(), 1);
    {
        GridLayout assigned;
        assigned = m_layout;
        GridLayout copied(m_layout);
        EXPECT_EQ(assigned.numCols, 2);
        EXPECT_FLOAT_EQ(assigned.colSpace, 7.5f);
        EXPECT_EQ(assigned.sources, m_layout.sources);
        EXPECT_EQ(assigned.matrices, m_layout.matrices);
        EXPECT_TRUE(assigned.copies.isEmpty());
        EXPECT_TRUE(copied.copies.isEmpty());
    }
    EXPECT_EQ(m_layout.copies.size(), 1);

    const GridLayout settings = m_layout.Copy();
    EXPECT_FLOAT_EQ(settings.colSpace, 7.5f);
    EXPECT_TRUE(settings.sources.isEmpty());
    EXPECT_TRUE(settings.matrices.isEmpty());
    EXPECT_TRUE(settings.useCopyHook);
}

QXmlStreamAttributes gridAttributesOf(const QByteArray &element)
{
    QXmlStreamReader reader(element);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes();
    }
    return {};
}

TEST_F(GridLayoutTest, ProjectAttributesRoundTrip)
{
    m_layout.numCols = 4;
    m_layout.numRows = 3;
    m_layout.colSpace = 2.25f;
    m_layout.rowShift = -1.5f;
    m_layout.rowYMirror = true;
    m_layout.incHorizontal = false;
    m_layout.incAmount = 5;
    m_layout.randomSeed = -9;
    QByteArray bytes;
    {
        QXmlStreamWriter writer(&bytes);
        writer.writeStartElement(QStringLiteral("VirtualArray"));
        m_layout.WriteTo(writer);
        writer.writeEndElement();
    }
    EXPECT_TRUE(bytes.contains("numCols=\"4\" numRows=\"3\" colSpace=\"2.25\""));
    GridLayout read;
    read.ReadFrom(gridAttributesOf(bytes));
    EXPECT_EQ(read.numCols, 4);
    EXPECT_EQ(read.numRows, 3);
    EXPECT_FLOAT_EQ(read.colSpace, 2.25f);
    EXPECT_FLOAT_EQ(read.rowShift, -1.5f);
    EXPECT_TRUE(read.rowYMirror);
    EXPECT_FALSE(read.incHorizontal);
    EXPECT_EQ(read.incAmount, 5);
    EXPECT_EQ(read.randomSeed, -9);
}

TEST_F(GridLayoutTest, MalformedAttributesReadSafely)
{
    GridLayout read;
    read.rowSpace = 9.0f;
    read.colShift = 3.0f;
    read.ReadFrom(gridAttributesOf("<a numCols=\"abc\" colSpace=\"abc\" numRows=\"99999999999\" "
                                   "colShift=\"nan\" rowShift=\"inf\" colXMirror=\"2\" "
                                   "incAmount=\"\"/>"));
    EXPECT_EQ(read.numCols, 0);
    EXPECT_FLOAT_EQ(read.colSpace, 0.0f);
    EXPECT_EQ(read.numRows, 0); // does not fit 32 bits
    EXPECT_FLOAT_EQ(read.rowSpace, 9.0f); // missing: unchanged
    EXPECT_FLOAT_EQ(read.colShift, 3.0f); // not finite: refused
    EXPECT_FLOAT_EQ(read.rowShift, 0.0f);
    EXPECT_TRUE(read.colXMirror);
    EXPECT_EQ(read.incAmount, 1); // empty: unchanged
}

} // namespace
