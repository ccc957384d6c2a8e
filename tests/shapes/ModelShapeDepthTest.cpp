#include "ModelTestMeshes.h"

#include "shapes/ModelMeshGeometry.h"
#include "shapes/ModelShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <cstring>
#include <memory>
#include <vector>

using ModelTestMeshes::AddBox;

namespace {

std::vector<float> ModelGeometryFloats(const QQuick3DGeometry &geometry)
{
    const QByteArray data = geometry.vertexData();
    std::vector<float> floats(size_t(data.size()) / sizeof(float));
    std::memcpy(floats.data(), data.constData(), floats.size() * sizeof(float));
    return floats;
}

} // namespace

class ModelShapeDepthTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override
    {
        ModelShape::SetPreviewColourSource({});
        Globs::Operations()->Reset();
    }

    ModelShape model;
};

// --- Quick 3D geometry ------------------------------------------------------------------

TEST_F(ModelShapeDepthTest, GeometryOfAnEmptyModel)
{
    std::unique_ptr<ModelMeshGeometry> geometry(model.BuildGeometry(nullptr));
    ASSERT_NE(geometry, nullptr);
    EXPECT_TRUE(geometry->vertexData().isEmpty());
    EXPECT_EQ(geometry->stride(), 24);
    EXPECT_EQ(geometry->boundsMin(), QVector3D());
    EXPECT_EQ(geometry->boundsMax(), QVector3D());
    EXPECT_EQ(geometry->attributeCount(), 2);
    EXPECT_EQ(geometry->primitiveType(), QQuick3DGeometry::PrimitiveType::Triangles);
}

TEST_F(ModelShapeDepthTest, GeometryWithoutColoursIsCentredAndFlat)
{
    AddBox(model, Point3(10, 0, 0), Point3(14, 2, 1));
    Matrix3 moved;
    moved.SetTranslation(Point3(100, 100, 100)); // left to the scene
    model.SetXForm3d(moved);
    std::unique_ptr<ModelMeshGeometry> geometry(model.BuildGeometry(nullptr));

    EXPECT_EQ(geometry->stride(), 24);
    ASSERT_EQ(geometry->attributeCount(), 2);
    EXPECT_EQ(geometry->attribute(0).semantic, QQuick3DGeometry::Attribute::PositionSemantic);
    EXPECT_EQ(geometry->attribute(0).offset, 0);
    EXPECT_EQ(geometry->attribute(1).semantic, QQuick3DGeometry::Attribute::NormalSemantic);
    EXPECT_EQ(geometry->attribute(1).offset, 12);
    EXPECT_EQ(geometry->attribute(1).componentType, QQuick3DGeometry::Attribute::F32Type);
    EXPECT_EQ(geometry->boundsMin(), QVector3D(-2, -1, -0.5f));
    EXPECT_EQ(geometry->boundsMax(), QVector3D(2, 1, 0.5f));

    const std::vector<float> floats = ModelGeometryFloats(*geometry);
    ASSERT_EQ(floats.size(), size_t(12 * 3 * 6));
    for (size_t face = 0; face < 12; ++face) {
        SCOPED_TRACE(face);
        const Face &source = model.faces[qsizetype(face)];
        const int corners[3] = { source.a, source.b, source.c };
        for (size_t corner = 0; corner < 3; ++corner) {
            const float *v = floats.data() + (face * 3 + corner) * 6;
            const Point3 expected = model.vertices[corners[corner]] - Point3(12, 1, 0.5f);
            EXPECT_EQ(Point3(v[0], v[1], v[2]), expected);
            EXPECT_EQ(Point3(v[3], v[4], v[5]), source.normal); // flat shading
        }
    }
}

TEST_F(ModelShapeDepthTest, OneColouredFaceGivesEveryVertexAColour)
{
    model.AddFace(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(), 0x801F);
    model.AddFace(Point3(0, 0, 1), Point3(1, 0, 1), Point3(0, 1, 1));
    std::unique_ptr<ModelMeshGeometry> geometry(model.BuildGeometry(nullptr));

    EXPECT_EQ(geometry->stride(), 36);
    ASSERT_EQ(geometry->attributeCount(), 3);
    EXPECT_EQ(geometry->attribute(2).semantic, QQuick3DGeometry::Attribute::ColorSemantic);
    EXPECT_EQ(geometry->attribute(2).offset, 24);
    // Six vertices of nine floats, and one float more: the scene reads a
    // fourth colour component, which must stay inside the buffer.
    const std::vector<float> floats = ModelGeometryFloats(*geometry);
    ASSERT_EQ(floats.size(), size_t(6 * 9 + 1));
    EXPECT_EQ(floats.back(), 1.0f);
    for (size_t vertex = 0; vertex < 6; ++vertex) {
        SCOPED_TRACE(vertex);
        const float *colour = floats.data() + vertex * 9 + 6;
        if (vertex < 3) {
            EXPECT_EQ(colour[0], 1.0f);
            EXPECT_EQ(colour[1], 0.0f);
            EXPECT_EQ(colour[2], 0.0f);
        } else {
            EXPECT_FLOAT_EQ(colour[0], 180.0f / 255.0f);
            EXPECT_FLOAT_EQ(colour[1], 180.0f / 255.0f);
            EXPECT_FLOAT_EQ(colour[2], 185.0f / 255.0f);
        }
    }
    EXPECT_EQ(geometry->boundsMin(), QVector3D(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(geometry->boundsMax(), QVector3D(0.5f, 0.5f, 0.5f));
}

TEST_F(ModelShapeDepthTest, GeometryBelongsToItsParent)
{
    model.AddFace(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    auto *parent = new ModelMeshGeometry;
    QPointer<ModelMeshGeometry> child = model.BuildGeometry(parent);
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(child->parentItem(), parent);
    EXPECT_NE(model.BuildGeometry(parent), child.data()); // a new one each call
    delete parent;
    EXPECT_TRUE(child.isNull());
}

// --- Depth image --------------------------------------------------------------------------

TEST_F(ModelShapeDepthTest, InstalledImageIsStampedAndKept)
{
    AddBox(model, Point3(0, 0, 0), Point3(20, 10, 5));
    model.SetDepthImage(QImage(7, 3, QImage::Format_Grayscale16), 0.0f);
    EXPECT_EQ(model.Ppmm, 10.0f);
    EXPECT_FALSE(model.depthDirty);
    EXPECT_EQ(model.depthImage.dotsPerMeterX(), 10000);
    EXPECT_EQ(model.depthImage.dotsPerMeterY(), 10000);
    const qint64 key = model.depthImage.cacheKey();
    EXPECT_EQ(model.getDepthImage().cacheKey(), key); // no render
    EXPECT_EQ(model.getDepthImage().size(), QSize(7, 3));

    model.SetDepthImage(QImage(2, 2, QImage::Format_Grayscale8), 2.5f);
    EXPECT_EQ(model.Ppmm, 2.5f);
    EXPECT_EQ(model.depthImage.dotsPerMeterX(), 2500);
    model.SetDepthImage(QImage(), 3.0f);
    EXPECT_TRUE(model.getDepthImage().isNull());
}

TEST_F(ModelShapeDepthTest, StaleImageIsRenderedOnDemand)
{
    AddBox(model, Point3(0, 0, 0), Point3(20, 10, 5));
    ASSERT_TRUE(model.depthDirty);
    const QImage &image = model.getDepthImage();
    EXPECT_FALSE(model.depthDirty);
    EXPECT_EQ(image.size(), QSize(202, 102)); // the footprint, border included
    EXPECT_EQ(image.format(), QImage::Format_Grayscale16);
    EXPECT_EQ(model.Ppmm, 10.0f);

    std::vector<int> reports;
    model.RenderDepthNow([&](int percent) { reports.push_back(percent); });
    EXPECT_TRUE(reports.empty()); // not stale

    Matrix3 tilted;
    tilted.RotateXDegrees(20.0f);
    model.SetXForm3d(tilted);
    EXPECT_TRUE(model.depthDirty);
    model.RenderDepthNow([&](int percent) { reports.push_back(percent); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 100);
    EXPECT_FALSE(model.depthDirty);

    reports.clear();
    model.computeDepthRender([&](int percent) { reports.push_back(percent); });
    EXPECT_EQ(reports.back(), 100);

    // A resolution that cannot render leaves no image and the fallback resolution.
    ModelDepthSettings none = model.DepthSettings();
    none.DepthDpmm = 0.0f;
    model.SetDepthSettings(none);
    EXPECT_TRUE(model.getDepthImage().isNull());
    EXPECT_EQ(model.Ppmm, 0.0f);
}

TEST_F(ModelShapeDepthTest, PreviewIsTintedWithTheThemeColour)
{
    QImage depth(3, 1, QImage::Format_ARGB32);
    depth.setPixel(0, 0, qRgba(0, 0, 0, 255));
    depth.setPixel(1, 0, qRgba(128, 128, 128, 255));
    depth.setPixel(2, 0, qRgba(255, 255, 255, 0));
    model.SetDepthImage(depth, 10.0f);

    QColor theme = QColor::fromHsl(200, 180, 128);
    ModelShape::SetPreviewColourSource([&theme] { return theme; });
    const QImage tinted = model.getDevMap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(tinted.size(), QSize(3, 1));
    EXPECT_EQ(QColor(tinted.pixel(0, 0)).lightness(), 0);
    const QColor middle = QColor::fromRgba(tinted.pixel(1, 0));
    EXPECT_NEAR(middle.hslHue(), 200, 2);
    EXPECT_NEAR(middle.lightness(), 128, 2);
    EXPECT_EQ(qAlpha(tinted.pixel(2, 0)), 0); // alpha is kept
    EXPECT_EQ(model.devMapColour, theme.rgb());

    // Unchanged: the same pixmap; a new colour rebuilds it.
    const qint64 key = model.getDevMap().cacheKey();
    EXPECT_EQ(model.getDevMap().cacheKey(), key);
    theme = QColor::fromHsl(20, 180, 128);
    EXPECT_NE(model.getDevMap().cacheKey(), key);
    EXPECT_NEAR(QColor::fromRgba(model.getDevMap().toImage().pixel(1, 0)).hslHue(), 20, 2);

    // A new depth image rebuilds it as well.
    const qint64 before = model.getDevMap().cacheKey();
    model.SetDepthImage(depth.copy(), 10.0f);
    EXPECT_NE(model.getDevMap().cacheKey(), before);
}

TEST_F(ModelShapeDepthTest, GreyOrMissingThemeColourLeavesThePreviewGrey)
{
    QImage depth(2, 1, QImage::Format_Grayscale8);
    depth.scanLine(0)[0] = 40;
    depth.scanLine(0)[1] = 200;
    model.SetDepthImage(depth, 10.0f);
    for (const QColor &theme : { QColor(), QColor(90, 90, 90) }) {
        SCOPED_TRACE(theme.isValid() ? "grey" : "invalid");
        ModelShape::SetPreviewColourSource([theme] { return theme; });
        const QImage preview = model.getDevMap().toImage();
        EXPECT_EQ(preview.pixel(0, 0), qRgb(40, 40, 40));
        EXPECT_EQ(preview.pixel(1, 0), qRgb(200, 200, 200));
        EXPECT_EQ(model.devMapColour, theme.isValid() ? theme.rgb() : 0u);
    }
}
