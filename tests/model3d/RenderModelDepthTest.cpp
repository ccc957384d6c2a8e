#include "model3d/RenderModelDepth.h"

#include "../shapes/ModelTestMeshes.h"

#include "shapes/ModelShape.h"

#include <gtest/gtest.h>

#include <QRgba64>

#include <cmath>
#include <limits>
#include <vector>

using ModelTestMeshes::AddBox;

namespace {

// The sample value at the pixel that shows the model point (x, y, any z),
// raw coordinates; -1 outside the image.
int SampleAt(const QImage &image, ModelShape &model, float x, float y,
             const ModelDepthSettings &settings)
{
    const Point2 p = model.Project(Point3(x, y, 0));
    const Cuboid3 box = *model.Get3dBounds();
    const float border = ModelDepthBorderMM(settings);
    const int column = int(std::floor((p.x - (box.x - border)) * settings.DepthDpmm));
    const int row
        = image.height() - 1 - int(std::floor((p.y - (box.y - border)) * settings.DepthDpmm));
    if (column < 0 || row < 0 || column >= image.width() || row >= image.height())
        return -1;
    switch (image.format()) {
    case QImage::Format_Grayscale16:
        return reinterpret_cast<const quint16 *>(image.constScanLine(row))[column];
    case QImage::Format_Grayscale8:
        return image.constScanLine(row)[column];
    case QImage::Format_ARGB32:
        return qRed(image.pixel(column, row));
    default:
        return image.pixelColor(column, row).rgba64().red();
    }
}

int AlphaAt(const QImage &image, int column, int row)
{
    return image.format() == QImage::Format_RGBA64 ? image.pixelColor(column, row).rgba64().alpha()
                                                   : qAlpha(image.pixel(column, row));
}

// A 10 × 10 plate 1 high with a 2 × 2 block on it up to z 5.
void AddPlateWithBlock(ModelShape &model)
{
    AddBox(model, Point3(0, 0, 0), Point3(10, 10, 1));
    AddBox(model, Point3(4, 4, 1), Point3(6, 6, 5));
}

} // namespace

TEST(RenderModelDepthTest, NothingToRender)
{
    ModelShape model;
    AddBox(model, Point3(0, 0, 0), Point3(1, 1, 1));
    float samplesPerMm = 99.0f;
    EXPECT_TRUE(RenderModelDepth(nullptr, ModelDepthSettings(), samplesPerMm).isNull());
    EXPECT_EQ(samplesPerMm, 0.0f);

    for (const float dpmm : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(dpmm);
        ModelDepthSettings settings;
        settings.DepthDpmm = dpmm;
        samplesPerMm = 99.0f;
        EXPECT_TRUE(RenderModelDepth(&model, settings, samplesPerMm).isNull());
        EXPECT_EQ(samplesPerMm, 0.0f);
    }
}

TEST(RenderModelDepthTest, BoxFillsItsFootprintWithTheTopHeight)
{
    ModelShape model;
    AddBox(model, Point3(10, 0, 0), Point3(30, 10, 5));
    const ModelDepthSettings settings;
    float samplesPerMm = 0.0f;
    const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(samplesPerMm, 10.0f);
    EXPECT_EQ(image.size(), QSize(202, 102));
    EXPECT_EQ(image.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(image.dotsPerMeterX(), 10000);
    EXPECT_EQ(image.dotsPerMeterY(), 10000);

    int top = 0;
    int empty = 0;
    for (int row = 0; row < image.height(); ++row) {
        const auto *line = reinterpret_cast<const quint16 *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const bool border = row == 0 || column == 0 || row == image.height() - 1
                || column == image.width() - 1;
            EXPECT_EQ(line[column], border ? 0 : 65535) << column << ", " << row;
            (border ? empty : top) += 1;
        }
    }
    EXPECT_EQ(top, 200 * 100);
    EXPECT_EQ(empty, 202 * 102 - 200 * 100);
}

TEST(RenderModelDepthTest, SampleFormats)
{
    struct Case {
        const char *name;
        int bitDepth;
        bool transparent;
        QImage::Format format;
        int top;
        int opaque;
    };
    const Case cases[] = {
        { "16-bit", 16, false, QImage::Format_Grayscale16, 65535, 65535 },
        { "8-bit", 8, false, QImage::Format_Grayscale8, 255, 255 },
        { "16-bit transparent", 16, true, QImage::Format_RGBA64, 65535, 65535 },
        { "8-bit transparent", 8, true, QImage::Format_ARGB32, 255, 255 },
        { "other depth is 16-bit", 12, false, QImage::Format_Grayscale16, 65535, 65535 },
    };
    ModelShape model;
    AddBox(model, Point3(0, 0, 0), Point3(3, 2, 1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelDepthSettings settings;
        settings.DepthBitDepth = c.bitDepth;
        settings.DepthTransparent = c.transparent;
        settings.DepthDpmm = 4.0f;
        float samplesPerMm = 0.0f;
        const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
        ASSERT_EQ(image.format(), c.format);
        EXPECT_EQ(image.size(), QSize(14, 10));
        EXPECT_EQ(image.dotsPerMeterX(), 4000);
        EXPECT_EQ(SampleAt(image, model, 1.5f, 1.0f, settings), c.top);
        if (c.transparent) {
            EXPECT_EQ(AlphaAt(image, 0, 0), 0);
            EXPECT_EQ(AlphaAt(image, 7, 5), c.opaque);
        }
    }
}

TEST(RenderModelDepthTest, FirstRowIsTheLargestY)
{
    ModelShape model;
    // A slope rising along +y.
    model.AddFace(Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 10));
    model.AddFace(Point3(0, 0, 0), Point3(10, 10, 10), Point3(0, 10, 10));
    ModelDepthSettings settings;
    float samplesPerMm = 0.0f;
    const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
    const int nearTop = SampleAt(image, model, 5.0f, 9.5f, settings);
    const int nearBottom = SampleAt(image, model, 5.0f, 0.5f, settings);
    EXPECT_GT(nearTop, 60000);
    EXPECT_LT(nearBottom, 5000);
    const auto *firstRow = reinterpret_cast<const quint16 *>(image.constScanLine(1));
    const auto *lastRow
        = reinterpret_cast<const quint16 *>(image.constScanLine(image.height() - 2));
    EXPECT_GT(firstRow[50], lastRow[50]);
}

// The rasteriser and the ray test of each face must agree at every sample.
TEST(RenderModelDepthTest, AgreesWithTheRayTestOfEveryFace)
{
    ModelShape model;
    // A tent of four sloped triangles over a base, with a box beside it.
    const Point3 apex(5, 5, 6);
    const Point3 c0(0, 0, 1), c1(10, 0, 1), c2(10, 10, 1), c3(0, 10, 1);
    model.AddFace(c0, c1, apex);
    model.AddFace(c1, c2, apex);
    model.AddFace(c2, c3, apex);
    model.AddFace(c3, c0, apex);
    AddBox(model, Point3(11, 2, 0), Point3(14, 8, 3));
    Matrix3 turned;
    turned.RotateZDegrees(33.0f);
    turned.RotateXDegrees(10.0f);
    model.SetXForm3d(turned);

    ModelDepthSettings settings;
    settings.DepthDpmm = 5.0f;
    settings.DepthTransparent = true;
    float samplesPerMm = 0.0f;
    const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
    ASSERT_FALSE(image.isNull());

    const Cuboid3 box = *model.Get3dBounds();
    const double border = ModelDepthBorderMM(settings);
    int covered = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            const double x = box.x - border + (column + 0.5) / settings.DepthDpmm;
            const double y = box.y - border + (image.height() - 1 - row + 0.5) / settings.DepthDpmm;
            float best = -std::numeric_limits<float>::infinity();
            for (const Face &face : std::as_const(model.faces)) {
                float depth = 0.0f;
                if (model.FaceDepth(face, float(x), float(y), depth))
                    best = std::max(best, depth);
            }
            const QRgba64 sample = image.pixelColor(column, row).rgba64();
            SCOPED_TRACE(testing::Message() << "sample " << column << ", " << row);
            if (!std::isfinite(best)) {
                EXPECT_EQ(sample.alpha(), 0);
                continue;
            }
            ++covered;
            ASSERT_EQ(sample.alpha(), 65535);
            const double expected = (best - box.z) / box.d * 65535.0;
            EXPECT_NEAR(sample.red(), expected, 8.0);
        }
    }
    EXPECT_GT(covered, image.width() * image.height() / 3);
}

TEST(RenderModelDepthTest, ToneOptions)
{
    // Plate top at a fifth of the height, block top at the full height.
    struct Case {
        const char *name;
        bool autoCutoff;
        float cutoff;
        bool equalize;
        bool invert;
        int plate;
        int block;
        int outside;
    };
    const Case cases[] = {
        { "plain", false, 0.0f, false, false, 13107, 65535, 0 },
        { "cut-off", false, 0.1f, false, false, 7282, 65535, 0 },
        { "cut-off out of range", false, 1.5f, false, false, 13107, 65535, 0 },
        { "cut-off above the plate", false, 0.5f, false, false, 0, 65535, 0 },
        { "automatic cut-off", true, 0.9f, false, false, 0, 65535, 0 },
        { "invert", false, 0.0f, false, true, 52428, 0, 0 },
        { "equalize", false, 0.0f, true, false, 0, 65535, 0 },
        { "equalize and invert", false, 0.0f, true, true, 65535, 0, 0 },
    };
    ModelShape model;
    AddPlateWithBlock(model);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelDepthSettings settings;
        settings.DepthAutoCutoff = c.autoCutoff;
        settings.DepthCutoff = c.cutoff;
        settings.DepthEqualize = c.equalize;
        settings.DepthInvert = c.invert;
        float samplesPerMm = 0.0f;
        const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
        EXPECT_NEAR(SampleAt(image, model, 2.0f, 2.0f, settings), c.plate, 1);
        EXPECT_EQ(SampleAt(image, model, 5.0f, 5.0f, settings), c.block);
        EXPECT_EQ(SampleAt(image, model, -0.05f, 5.0f, settings), c.outside);
    }
}

TEST(RenderModelDepthTest, EqualizeSpreadsThreeLevelsEvenly)
{
    ModelShape model;
    AddBox(model, Point3(0, 0, 0), Point3(4, 4, 1));
    AddBox(model, Point3(4, 0, 0), Point3(8, 4, 1.1f));
    AddBox(model, Point3(8, 0, 0), Point3(12, 4, 10));
    ModelDepthSettings settings;
    settings.DepthEqualize = true;
    float samplesPerMm = 0.0f;
    const QImage image = RenderModelDepth(&model, settings, samplesPerMm);
    EXPECT_EQ(SampleAt(image, model, 2, 2, settings), 0);
    EXPECT_NEAR(SampleAt(image, model, 6, 2, settings), 32768, 200);
    EXPECT_EQ(SampleAt(image, model, 10, 2, settings), 65535);
}

TEST(RenderModelDepthTest, ProgressRisesToAHundred)
{
    ModelShape model;
    for (int i = 0; i < 300; ++i)
        AddBox(model, Point3(float(i), 0, 0), Point3(float(i) + 0.5f, 1, float(i % 7) + 1));
    std::vector<int> reports;
    float samplesPerMm = 0.0f;
    RenderModelDepth(&model, ModelDepthSettings(), samplesPerMm,
                     [&](int percent) { reports.push_back(percent); });
    ASSERT_GE(reports.size(), size_t(10));
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(RenderModelDepthTest, EmptyAndOversizedModels)
{
    ModelShape empty;
    float samplesPerMm = 0.0f;
    const QImage blank = RenderModelDepth(&empty, ModelDepthSettings(), samplesPerMm);
    ASSERT_EQ(blank.size(), QSize(2, 2));
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(reinterpret_cast<const quint16 *>(blank.constScanLine(row))[0], 0);

    ModelShape huge;
    AddBox(huge, Point3(0, 0, 0), Point3(10000, 10000, 1));
    const QImage none = RenderModelDepth(&huge, ModelDepthSettings(), samplesPerMm);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(samplesPerMm, 10.0f);

    // Faces that refer to missing vertices are skipped, not read.
    ModelShape damaged;
    AddBox(damaged, Point3(0, 0, 0), Point3(1, 1, 1));
    damaged.faces.append(Face(0, 1, 4096, Point3(0, 0, 1)));
    EXPECT_FALSE(RenderModelDepth(&damaged, ModelDepthSettings(), samplesPerMm).isNull());
}
