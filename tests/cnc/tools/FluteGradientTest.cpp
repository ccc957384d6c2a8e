#include "cnc/tools/FluteGradient.h"

#include "TestSupport.h"

#include "cnc/tools/cncFluteDraw.h"
#include "core/Engine.h"
#include "document/Project.h"
#include "operations/cncToolDef.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <cmath>

using namespace FluteGradient;

namespace {

// Columns 10 mm apart, so a 2 mm tool reaches only its own column; depth
// only where the caller cuts.
Sampling spacedColumns(int count, std::initializer_list<int> cutting)
{
    Sampling s;
    for (int i = 0; i < count; ++i) {
        s.positions.push_back(float(i) * 10.0f);
        s.depths.push_back(0.0f);
    }
    for (int column : cutting)
        s.depths[size_t(column)] = 1.0f;
    s.density = 0.1f;
    return s;
}

cncToolDef endMill(float diameter)
{
    cncToolDef tool;
    tool.type = cncToolDef::EndMill;
    tool.diameterMm = diameter;
    tool.lengthMm = 10.0f;
    return tool;
}

QImage side(const Sampling &s, const cncToolDef &tool, Kernel kernel = Kernel::Auto)
{
    SideInputs in;
    in.sampling = &s;
    in.rows = 3;
    in.tool = &tool;
    in.fluteDepthMm = 1.0f;
    return BuildSideGradient(in, kernel);
}

TEST(FluteGradientTest, ColumnsPerRampAtScale20)
{
    struct Case {
        const char *name;
        float entryMm;
        int columns;
    };
    const Case cases[] = { { "tiny", 0.005f, 1 }, { "short", 0.02f, 5 }, { "long", 2.0f, 80 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FluteLayout layout;
        layout.scale = 20.0f;
        layout.start = 0.0f;
        layout.entryEnd = c.entryMm * 20.0f;
        layout.exitStart = layout.entryEnd + 100.0f;
        layout.end = layout.exitStart + c.entryMm * 20.0f;
        const QList<DPoint2> profile { { 0.0, 0.0 },
                                       { c.entryMm, 1.0 },
                                       { c.entryMm + 5.0, 1.0 },
                                       { 2.0 * c.entryMm + 5.0, 0.0 } };
        const Sampling s = ComputeNonUniformSampling(layout, profile, QRectF());
        // No bounds: no end columns; 200 flat columns.
        EXPECT_EQ(s.count(), 2 * c.columns + 200);
        EXPECT_FLOAT_EQ(s.positions[size_t(c.columns)], c.entryMm); // the flat starts
        if (c.entryMm > 0.01f) {
            EXPECT_FLOAT_EQ(s.density, std::max(40.0f, float(c.columns) / c.entryMm));
        }
    }
    // End columns out to the outline's edges, one step apart before the start.
    FluteLayout layout { 20.0f, 30.0f, 50.0f, 150.0f, 170.0f };
    const QList<DPoint2> profile { { 0.0, 0.0 }, { 1.0, 1.0 }, { 6.0, 1.0 }, { 7.0, 0.0 } };
    const Sampling s = ComputeNonUniformSampling(layout, profile, QRectF(20.0, 0.0, 160.0, 5.0));
    EXPECT_EQ(s.count(), 19 + 40 + 200 + 40 + 19);
    EXPECT_FLOAT_EQ(s.positions[0], -19.0f / 40.0f);
    EXPECT_EQ(s.depths[0], 0.0f);
    EXPECT_FLOAT_EQ(s.depths[19 + 20], 0.5f); // halfway down the entry
}

TEST(FluteGradientTest, DepthAlongProfile)
{
    const QList<DPoint2> profile { { 0.0, 0.0 }, { 2.0, 1.0 }, { 6.0, 1.0 }, { 8.0, 0.0 } };
    EXPECT_EQ(SampleDepthAtX(profile, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(SampleDepthAtX(profile, 1.0f), 0.5f);
    EXPECT_FLOAT_EQ(SampleDepthAtX(profile, 7.5f), 0.25f);
    EXPECT_EQ(SampleDepthAtX(profile, 9.0f), 0.0f);
    EXPECT_EQ(SampleDepthAtX({}, 1.0f), 0.0f);
}

TEST(FluteGradientTest, ColumnOrderPairsOnlyInnerColumns)
{
    const cncToolDef tool = endMill(2.0f);
    for (Kernel kernel : AvailableKernels()) {
        SCOPED_TRACE(KernelName(kernel));
        // 21 columns: column 10 stands alone and 11 starts the exact tail.
        EXPECT_NE(side(spacedColumns(21, { 11 }), tool, kernel).pixelIndex(11, 0), 0);
        // 22 columns: column 11 repeats column 10.
        const QImage twentyTwo = side(spacedColumns(22, { 11 }), tool, kernel);
        EXPECT_EQ(twentyTwo.pixelIndex(11, 0), 0);
        // 30 columns: 11, 13, 15, 17 and 19 repeat their left neighbours.
        const QImage thirty = side(spacedColumns(30, { 12, 19, 20 }), tool, kernel);
        EXPECT_EQ(thirty.pixelIndex(13, 0), thirty.pixelIndex(12, 0));
        EXPECT_NE(thirty.pixelIndex(12, 0), 0);
        EXPECT_EQ(thirty.pixelIndex(19, 0), 0);
        EXPECT_NE(thirty.pixelIndex(20, 0), 0); // the last ten are exact
        // Ten or fewer: the edge pass writes them all.
        EXPECT_NE(side(spacedColumns(7, { 6 }), tool, kernel).pixelIndex(6, 0), 0);
    }
}

TEST(FluteGradientTest, StockThicknessAndTableEdgeCases)
{
    cncToolDef tool = endMill(2.0f);
    tool.BuildHeightLUT(5.0f);
    Sampling s = spacedColumns(12, { 3, 4, 5 });
    for (size_t i = 0; i < s.positions.size(); ++i)
        s.positions[i] = float(i) * 0.1f;
    s.density = 10.0f;
    TopInputs in;
    in.sampling = &s;
    in.rows = 4;
    in.drawingScale = 5.0f;
    in.toolDiameterMm = 2.0f;
    in.heightTable = &tool.heightLUT;

    in.stockThicknessMm = 0.0f; // every cut pixel saturates
    const QImage saturated = BuildTopGradient(in);
    int cut = 0;
    for (int y = 0; y < saturated.height(); ++y) {
        for (int x = 0; x < saturated.width(); ++x) {
            const int v = saturated.pixelIndex(x, y);
            EXPECT_TRUE(v == 0 || v == 255);
            cut += v == 255;
        }
    }
    EXPECT_GT(cut, 0);

    in.stockThicknessMm = -1.0f; // a negative thickness blanks it
    const QImage blank = BuildTopGradient(in);
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ASSERT_EQ(blank.pixelIndex(x, y), 0);

    const QList<float> empty;
    in.stockThicknessMm = 1.0f;
    in.heightTable = &empty;
    const QImage noTable = BuildTopGradient(in);
    for (int y = 0; y < noTable.height(); ++y)
        for (int x = 0; x < noTable.width(); ++x)
            ASSERT_EQ(noTable.pixelIndex(x, y), 0);
}

TEST(FluteGradientTest, ColourRampRunsHighBaseLow)
{
    const QColor high(200, 0, 0);
    const QColor base(0, 200, 0);
    const QColor low(0, 0, 200);
    const QVector<QRgb> table = ColourTable(high, base, low);
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[0], qRgba(200, 0, 0, 255));
    EXPECT_EQ(table[255], low.darker(200).rgba());
    EXPECT_EQ(qAlpha(table[128]), 255);
    EXPECT_EQ(qGreen(table[127]), 199); // t = 254/255, truncated
}

// Every kernel the processor runs equals the brute-force reference byte for
// byte on the drawings' real inputs, also on a two-thread pool.
TEST(FluteGradientTest, KernelsEqualReference)
{
    struct Case {
        const char *name;
        cncToolDef::TYPE type;
        float diameter;
        float angle;
        float radius;
        float depth;
    };
    const Case cases[] = {
        { "end", cncToolDef::EndMill, 6.0f, 0.0f, 0.5f, 3.0f },
        { "ball", cncToolDef::BallMill, 6.0f, 0.0f, 0.0f, 2.0f },
        { "vbit", cncToolDef::VBit, 12.7f, 60.0f, 0.0f, 4.0f },
        { "taperedBall", cncToolDef::TaperedBallMill, 3.0f, 15.0f, 0.25f, 5.0f },
        { "thread", cncToolDef::ThreadMill, 6.0f, 0.0f, 0.0f, 8.0f },
    };
    Project project;
    project.cncSetup.maxDepth = 12.0f;
    Project *const saved = ENG.project;
    ENG.project = &project;
    const auto restore = qScopeGuard([saved] { ENG.project = saved; });
    QThreadPool two;
    two.setMaxThreadCount(2);
    int compared = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool;
        tool.type = c.type;
        tool.diameterMm = c.diameter;
        tool.includedAngleDegrees = c.angle;
        tool.radiusMm = c.radius;
        tool.lengthMm = 20.0f;
        tool.minorDiameterMm = 4.0f;
        tool.threadPitchMm = 1.0f;
        tool.teethNumber = 5;
        tool.BuildHeightLUT(12.0f);
        Cut_Flute::FLUTE entry;
        entry.shape = 3;
        entry.percent = 20.0f;
        Cut_Flute::FLUTE exit;
        exit.shape = 1;
        exit.lengthType = 1;
        exit.length = 4.0f;
        const cncFluteDraw draw(tool, c.depth, 0.0f, entry, exit, QSize(420, 300), 1.0, 10.0f,
                                4.0f);
        const Sampling top = draw.topSampling();
        const Sampling sideColumns = draw.sideSampling();
        ASSERT_GT(top.count(), 21);
        const QImage topReference = ReferenceTopGradient(draw.topInputs(top));
        const QImage sideReference = ReferenceSideGradient(draw.sideInputs(sideColumns));
        EXPECT_EQ(draw.topGradient().size(), topReference.size());
        int lit = 0;
        for (int y = 0; y < topReference.height(); ++y)
            for (int x = 0; x < topReference.width(); ++x)
                lit += topReference.pixelIndex(x, y) != 0;
        EXPECT_GT(lit, topReference.width()); // the comparison is not of blank images
        for (Kernel kernel : AvailableKernels()) {
            SCOPED_TRACE(KernelName(kernel));
            for (QThreadPool *pool : { static_cast<QThreadPool *>(nullptr), &two }) {
                const QImage topImage = BuildTopGradient(draw.topInputs(top), kernel, pool);
                const QImage sideImage
                    = BuildSideGradient(draw.sideInputs(sideColumns), kernel, pool);
                ASSERT_EQ(topImage.size(), topReference.size());
                ASSERT_EQ(sideImage.size(), sideReference.size());
                for (int y = 0; y < topImage.height(); ++y) {
                    ASSERT_EQ(0,
                              memcmp(topImage.constScanLine(y), topReference.constScanLine(y),
                                     size_t(topImage.width())))
                        << "top row " << y;
                }
                for (int y = 0; y < sideImage.height(); ++y) {
                    ASSERT_EQ(0,
                              memcmp(sideImage.constScanLine(y), sideReference.constScanLine(y),
                                     size_t(sideImage.width())))
                        << "side row " << y;
                }
                ++compared;
            }
            // An even and an odd row count: rows mirrored about the centre
            // row are computed once and copied.
            for (int extra : { 1, 2 }) {
                FluteGradient::TopInputs in = draw.topInputs(top);
                in.rows += extra;
                const QImage reference = ReferenceTopGradient(in);
                const QImage image = BuildTopGradient(in, kernel, &two);
                ASSERT_EQ(image.size(), reference.size());
                for (int y = 0; y < image.height(); ++y) {
                    ASSERT_EQ(0,
                              memcmp(image.constScanLine(y), reference.constScanLine(y),
                                     size_t(image.width())))
                        << "rows " << in.rows << " row " << y;
                }
            }
        }
    }
    EXPECT_EQ(compared, int(std::size(cases)) * 2 * int(AvailableKernels().size()));
}

} // namespace
