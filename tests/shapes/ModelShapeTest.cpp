#include "ModelTestMeshes.h"
#include "ShapeTestKit.h"

#include "shapes/ModelShape.h"
#include "shapes/PathShape.h"

#include "document/OperationsManager.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using ModelTestMeshes::AddBox;
using ModelTestMeshes::AddUnitCube;

namespace {

void ModelExpectPoint3Near(const Point3 &actual, const Point3 &expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ModelExpectRectNear(const Rect2 &actual, const Rect2 &expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.h, expected.h, tolerance);
}

} // namespace

// --- Mesh records ---------------------------------------------------------------------

TEST(ModelMeshRecordTest, EdgesCompareWithoutDirection)
{
    EXPECT_EQ(Edge(1, 2), Edge(2, 1));
    EXPECT_EQ(Edge(1, 2), Edge(1, 2));
    EXPECT_NE(Edge(1, 2), Edge(1, 3));
}

TEST(ModelMeshRecordTest, FaceColourDecodesFiveBitComponents)
{
    struct Case {
        uint16_t colour;
        bool valid;
        int red, green, blue;
    };
    const Case cases[] = {
        { 0x801F, true, 255, 0, 0 }, { 0x83E0, true, 0, 255, 0 },     { 0xFC00, true, 0, 0, 255 },
        { 0x8421, true, 8, 8, 8 },   { 0xFFFF, true, 255, 255, 255 }, { 0x001F, false, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "colour 0x" << std::hex << c.colour);
        const QColor colour = Face(0, 1, 2, Point3(0, 0, 1), c.colour).GetColor();
        ASSERT_EQ(colour.isValid(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(colour.red(), c.red);
        EXPECT_EQ(colour.green(), c.green);
        EXPECT_EQ(colour.blue(), c.blue);
        EXPECT_EQ(colour.alpha(), 255);
    }
}

TEST(ModelMeshRecordTest, FaceScalesItsNormalAndListsItsEdges)
{
    const Face face(4, 5, 6, Point3(0, 0, 7));
    ModelExpectPoint3Near(face.normal, Point3(0, 0, 1), 1e-6f);
    EXPECT_EQ(Face(1, 2, 3, Point3()).normal, Point3());

    QList<Edge> edges;
    EXPECT_EQ(face.GetEdges(edges), 3);
    ASSERT_EQ(edges.size(), 3);
    EXPECT_EQ(edges[0].a, 6);
    EXPECT_EQ(edges[0].b, 4);
    EXPECT_EQ(edges[1].a, 4);
    EXPECT_EQ(edges[2].b, 6);
}

// --- Building a mesh ------------------------------------------------------------------

TEST(ModelShapeMeshTest, RepeatedTriangleAddsFacesButNoVertices)
{
    ModelShape model;
    const Point3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(model.AddFace(a, b, c));
    EXPECT_TRUE(model.AddFace(a, b, c));
    EXPECT_EQ(model.faces.size(), 2);
    EXPECT_EQ(model.vertices.size(), 3);
    EXPECT_EQ(model.faces[1].a, model.faces[0].a);

    QList<Edge> edges;
    EXPECT_EQ(model.GetEdges(edges), 6);
}

TEST(ModelShapeMeshTest, VerticesAreQuantisedToTheMicronGrid)
{
    ModelShape model;
    EXPECT_EQ(model.AddVertex(Point3(0, 0, 0)), 0);
    EXPECT_EQ(model.AddVertex(Point3(1e-7f, 0, 0)), 0); // rounds to 0
    EXPECT_EQ(model.AddVertex(Point3(-1e-7f, 0, 0)), 0); // rounds to -0, the same point
    EXPECT_EQ(model.AddVertex(Point3(0, 1, 0)), 1);
    EXPECT_EQ(model.AddVertex(Point3(0, 1.0000004f, 0)), 1);
    EXPECT_EQ(model.AddVertex(Point3(0, 1.000001f, 0)), 2);
    EXPECT_EQ(model.vertices.size(), 3);

    // The stored vertex is the quantised one.
    const int index = model.AddVertex(Point3(0.1234567f, 0, 0));
    EXPECT_NEAR(model.vertices[index].x, 0.123457f, 2e-8f);
    EXPECT_EQ(model.vertexIndex.size(), model.vertices.size());
}

TEST(ModelShapeMeshTest, DegenerateTrianglesAreNotAdded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char *name;
        Point3 a, b, c;
    };
    const Case cases[] = {
        { "collinear", Point3(0, 0, 0), Point3(1, 1, 1), Point3(2, 2, 2) },
        { "repeated corner", Point3(0, 0, 0), Point3(0, 0, 0), Point3(0, 1, 0) },
        { "tiny", Point3(0, 0, 0), Point3(1e-7f, 0, 0), Point3(0, 1e-7f, 0) },
        { "not a number", Point3(nan, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelShape model;
        EXPECT_FALSE(model.AddFace(c.a, c.b, c.c));
        EXPECT_TRUE(model.faces.isEmpty());
        EXPECT_TRUE(model.vertices.isEmpty());
    }
}

TEST(ModelShapeMeshTest, ShortNormalIsReplacedByTheTriangleNormal)
{
    ModelShape model;
    // Clockwise seen from +z: the triangle's own normal is -z.
    ASSERT_TRUE(model.AddFace(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(), 0x801F));
    ModelExpectPoint3Near(model.faces[0].normal, Point3(0, 0, -1), 1e-6f);
    EXPECT_EQ(model.faces[0].colour, 0x801F);

    ASSERT_TRUE(
        model.AddFace(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 3, 4), 0));
    ModelExpectPoint3Near(model.faces[1].normal, Point3(0, 0.6f, 0.8f), 1e-6f);
    EXPECT_TRUE(model.HasFaceColors());
}

TEST(ModelShapeMeshTest, FaceByIndexChecksItsIndices)
{
    ModelShape model;
    for (int i = 0; i < 4; ++i)
        model.AddVertex(Point3(float(i), float(i * i), 0));

    QString error;
    EXPECT_FALSE(model.AddFace(2, 2, 3, Point3(0, 0, 1), 0, &error));
    EXPECT_TRUE(error.isEmpty());

    struct Case {
        int i, j, k;
    };
    for (const Case &c : { Case { 0, 1, 4 }, Case { -1, 1, 2 }, Case { 0, 1000000, 2 } }) {
        SCOPED_TRACE(testing::Message() << c.i << ", " << c.j << ", " << c.k);
        error.clear();
        EXPECT_FALSE(model.AddFace(c.i, c.j, c.k, Point3(0, 0, 1), 0, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("4 vertices"))) << error.toStdString();
    }
    EXPECT_TRUE(model.faces.isEmpty());

    EXPECT_TRUE(model.AddFace(0, 1, 3, Point3(0, 0, 2), 0, &error));
    ASSERT_EQ(model.faces.size(), 1);
    ModelExpectPoint3Near(model.faces[0].normal, Point3(0, 0, 1), 1e-6f);
}

TEST(ModelShapeMeshTest, VertexNormalsPointOutward)
{
    ModelShape model;
    AddBox(model, Point3(-1, -2, -3), Point3(1, 2, 3));
    model.AddVertex(Point3(50, 50, 50)); // used by no face
    const Point3 *normals = model.GetVectorNormals();
    ASSERT_NE(normals, nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(normals[i].Length(), 1.0f, 1e-5f);
        EXPECT_GT(normals[i].Dot(model.vertices[i]), 0.0f);
    }
    EXPECT_EQ(normals[8], Point3());
    EXPECT_FALSE(model.normalsDirty);
}

TEST(ModelShapeMeshTest, FacesWithIndicesOutsideTheMeshAreSkippedByReaders)
{
    // A mesh handed over whole, as a reader of a damaged file might.
    ModelShape model;
    AddUnitCube(model);
    model.faces.append(Face(0, 1, 999, Point3(0, 0, 1)));
    EXPECT_FALSE(model.IsValidFace(model.faces.last()));
    EXPECT_NE(model.GetVectorNormals(), nullptr);
    float depth = -1.0f;
    EXPECT_FALSE(model.FaceDepth(model.faces.last(), 0.0f, 0.0f, depth));
    EXPECT_EQ(depth, -1.0f);
    Rect2 rect(Point2(5, 5));
    model.FaceBounds(model.faces.last(), rect);
    EXPECT_EQ(rect, Rect2());
}

// --- Transforms, bounds and points ----------------------------------------------------

TEST(ModelShapeTransformTest, FootprintIsCentredAndGrownByOneSample)
{
    ModelShape model;
    AddBox(model, Point3(10, 0, 0), Point3(30, 10, 5));
    EXPECT_EQ(*model.GetRawBounds(), Cuboid3(Point3(10, 0, 0), Point3(30, 10, 5)));
    ModelExpectPoint3Near(Point3(model.XPoint(0)), Point3(-10, -5, -2.5f), 1e-5f);

    model.UpdateBounds();
    EXPECT_NEAR(model.halfSize.x, 10.1f, 1e-5f);
    EXPECT_NEAR(model.halfSize.y, 5.1f, 1e-5f);
    ModelExpectRectNear(*model.GetBounds(), Rect2(Point2(-10.1f, -5.1f), Point2(10.1f, 5.1f)),
                        1e-5f);

    model.SetXForm(Matrix2(Point2(100, 50)));
    ModelExpectRectNear(*model.GetBounds(), Rect2(Point2(89.9f, 44.9f), Point2(110.1f, 55.1f)),
                        1e-4f);

    // The 3D translation does not move the footprint: only its size counts.
    Matrix3 moved;
    moved.SetTranslation(Point3(7, 8, 9));
    model.SetXForm3d(moved);
    ModelExpectRectNear(*model.GetBounds(), Rect2(Point2(89.9f, 44.9f), Point2(110.1f, 55.1f)),
                        1e-4f);
    EXPECT_NEAR(model.Get3dBounds()->x, -3.0f, 1e-5f);
}

TEST(ModelShapeTransformTest, TurningTheModelTurnsItsFootprint)
{
    ModelShape model;
    AddBox(model, Point3(10, 0, 0), Point3(30, 10, 5));
    Matrix3 turn;
    turn.RotateZDegrees(90.0f);
    model.SetXForm3d(turn);
    model.UpdateBounds();
    EXPECT_NEAR(model.halfSize.x, 5.1f, 1e-4f);
    EXPECT_NEAR(model.halfSize.y, 10.1f, 1e-4f);

    const PathShape *outline = model.GetPath();
    ASSERT_EQ(outline->verts.size(), 4);
    EXPECT_NEAR(outline->verts[0].vx, 5.1f, 1e-4f);
    EXPECT_NEAR(outline->verts[0].vy, -10.1f, 1e-4f);
}

TEST(ModelShapeTransformTest, EmptyModelHasABorderOnlyFootprint)
{
    ModelShape model;
    EXPECT_EQ(*model.GetRawBounds(), Cuboid3());
    EXPECT_EQ(*model.Get3dBounds(), Cuboid3());
    model.UpdateBounds();
    EXPECT_NEAR(model.halfSize.x, 0.1f, 1e-6f);
    EXPECT_NEAR(model.halfSize.y, 0.1f, 1e-6f);
    const PathShape *outline = model.GetPath();
    EXPECT_EQ(outline->verts.size(), 4);
    EXPECT_EQ(outline->prims.size(), 4);
    EXPECT_TRUE(model.IsClosed());
}

TEST(ModelShapeTransformTest, NearlyEqualTransformChangesNothing)
{
    ModelShape model;
    AddUnitCube(model);
    model.DepthBase = QImage(4, 4, QImage::Format_Grayscale16);
    model.DepthBaseDpmm = 10.0f;
    model.depthDirty = false;
    model.GetPath();
    ASSERT_FALSE(model.HasFlag(ShapeFlag::pathDirty));

    Matrix3 almost;
    almost.m00 = 1.00005f;
    almost.tx = 0.00009f;
    model.SetXForm3d(almost);
    EXPECT_EQ(model.XForm3d(), Matrix3());
    EXPECT_FALSE(model.DepthBase.isNull());
    EXPECT_FALSE(model.depthDirty);
    EXPECT_FALSE(model.HasFlag(ShapeFlag::pathDirty));

    Matrix3 scaled;
    scaled.Scale(Point3(2, 1, 1));
    model.SetXForm3d(scaled);
    EXPECT_EQ(model.XForm3d(), scaled);
    EXPECT_TRUE(model.DepthBase.isNull());
    EXPECT_EQ(model.DepthBaseDpmm, 0.0f);
    EXPECT_TRUE(model.depthDirty);
    EXPECT_TRUE(model.HasFlag(ShapeFlag::pathDirty));
    model.UpdateBounds();
    EXPECT_NEAR(model.halfSize.x, 1.1f, 1e-5f);
}

TEST(ModelShapeTransformTest, RayAndDepthQueries)
{
    ModelShape model;
    // A slope rising along x over the unit square; the raw bounds are
    // centred, so the square lies at -0.5..0.5 with z from -0.5 to 0.5.
    model.AddFace(Point3(0, 0, 0), Point3(1, 0, 1), Point3(1, 1, 1));
    model.AddFace(Point3(0, 0, 0), Point3(1, 1, 1), Point3(0, 1, 0));
    const Face &first = model.faces[0];

    float depth = 42.0f;
    EXPECT_TRUE(model.FaceDepth(first, 0.25f, -0.25f, depth));
    EXPECT_NEAR(depth, 0.25f, 1e-5f);
    depth = 42.0f;
    EXPECT_FALSE(model.FaceDepth(first, 2.0f, 2.0f, depth));
    EXPECT_EQ(depth, 42.0f);

    Point3 hit;
    EXPECT_FALSE(model.RayTriangleIntersection(first, Point3(-5, -0.25f, -5), Point3(1, 0, 1),
                                               hit)); // parallel to the slope
    EXPECT_FALSE(model.RayTriangleIntersection(first, Point3(0.25f, -0.25f, -5), Point3(0, 0, -1),
                                               hit)); // pointing away
    EXPECT_TRUE(
        model.RayTriangleIntersection(first, Point3(0.25f, -0.25f, -5), Point3(0, 0, 1), hit));
    ModelExpectPoint3Near(hit, Point3(0.25f, -0.25f, 0.25f), 1e-5f);

    Rect2 rect;
    model.FaceBounds(first, rect);
    ModelExpectRectNear(rect, Rect2(Point2(-0.5f, -0.5f), Point2(0.5f, 0.5f)), 1e-6f);
    EXPECT_EQ(model.Project(2), Point2(0.5f, 0.5f));

    // A 3D translation moves the depth.
    Matrix3 raised;
    raised.SetTranslation(Point3(0, 0, 10));
    model.SetXForm3d(raised);
    EXPECT_TRUE(model.FaceDepth(first, Point2(0.25f, -0.25f), depth));
    EXPECT_NEAR(depth, 10.25f, 1e-4f);
    ModelExpectPoint3Near(Point3(model.TPoint(1)), Point3(0.5f, -0.5f, 0.5f), 1e-6f);
}

TEST(ModelShapeTransformTest, BackFacesAreThoseFacingUp)
{
    ModelShape model;
    AddUnitCube(model);
    EXPECT_FALSE(model.IsBackFace(model.faces[0])); // bottom, -z
    EXPECT_TRUE(model.IsBackFace(model.faces[2])); // top, +z
    Matrix3 flipped;
    flipped.RotateXDegrees(180.0f);
    model.SetXForm3d(flipped);
    EXPECT_TRUE(model.IsBackFace(model.faces[0]));
    EXPECT_FALSE(model.IsBackFace(model.faces[2]));
}

// --- As a shape -----------------------------------------------------------------------

class ModelShapeAsShapeTest : public testing::Test {
protected:
    void SetUp() override
    {
        Globs::Operations()->Reset();
        AddBox(model, Point3(10, 0, 0), Point3(30, 10, 5));
    }
    void TearDown() override { Globs::Operations()->Reset(); }

    ModelShape model;
};

TEST_F(ModelShapeAsShapeTest, HitTestInsideAndNearTheFootprint)
{
    model.SetXForm(Matrix2(Point2(100, 50)));
    struct Case {
        const char *name;
        Point2 point;
        bool hits;
    };
    const Case cases[] = {
        { "centre", Point2(100, 50), true },
        { "inside near a corner", Point2(110, 55), true },
        { "just outside an edge", Point2(110.15f, 50), true },
        { "far outside", Point2(120, 50), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shape *hit = nullptr;
        EXPECT_EQ(model.PathCrosses(c.point, 0.1f, &hit, false), c.hits);
        // The hit is the model, never its private outline.
        EXPECT_EQ(hit, c.hits ? &model : nullptr);
    }
    EXPECT_TRUE(model.PathCrosses(Rect2(Point2(105, 40), Point2(115, 45)), false));
    EXPECT_FALSE(model.PathCrosses(Rect2(Point2(0, 0), Point2(1, 1)), false));
}

TEST_F(ModelShapeAsShapeTest, HiddenModelIsHitOnlyWhenAsked)
{
    Layer hidden(3);
    hidden.hidden = true;
    model.SetLayer(&hidden);
    const Shape *hit = nullptr;
    EXPECT_FALSE(model.PathCrosses(Point2(0, 0), 0.1f, &hit, false));
    EXPECT_EQ(hit, nullptr);
    EXPECT_TRUE(model.PathCrosses(Point2(0, 0), 0.1f, &hit, true));
    EXPECT_EQ(hit, &model);
    EXPECT_TRUE(model.PathCrosses(Point2(10.1f, 0), 0.05f, &hit, true));
    model.SetLayer(nullptr);
}

TEST_F(ModelShapeAsShapeTest, EmptyModelWithoutBorderIsNotHitEverywhere)
{
    ModelShape empty;
    ModelDepthSettings settings;
    settings.DepthDpmm = 0.0f;
    empty.SetDepthSettings(settings);
    const Shape *hit = nullptr;
    EXPECT_FALSE(empty.PathCrosses(Point2(40, -7), 0.1f, &hit, false));
    EXPECT_TRUE(empty.PathCrosses(Point2(0.01f, 0), 0.1f, &hit, false));
}

TEST_F(ModelShapeAsShapeTest, ShowsNoControlsSnapsOrPathPoints)
{
    EXPECT_EQ(model.GetType(), int(ShapeType::Model));
    EXPECT_EQ(model.GetTypeAsString(), QStringLiteral("Model"));
    EXPECT_EQ(model.GetControlsCount(), 2);
    ShapeControlInfo info;
    int value = 0;
    float number = 0.0f;
    for (int index = 0; index < 2; ++index) {
        EXPECT_FALSE(model.GetControlInfo(index, info));
        EXPECT_FALSE(model.GetControlValue(index, value));
        EXPECT_FALSE(model.SetControlValue(index, 1));
        EXPECT_FALSE(model.GetControlValue(index, number));
        EXPECT_FALSE(model.SetControlValue(index, 1.0f));
    }
    EXPECT_FALSE(model.HasFlag(ShapeFlag::locked));
    QList<UISnap> snaps;
    model.GetSnapsNear(Point2(0, 0), 100.0f, snaps, 0);
    EXPECT_TRUE(snaps.isEmpty());
    EXPECT_FALSE(model.AllowsPathPoints());
    EXPECT_FALSE(model.IsWeldableShape());
    EXPECT_FALSE(model.IsModelGroup());
}

TEST_F(ModelShapeAsShapeTest, FrameBoundsFollowTheOperation)
{
    Rect2 rect;
    bool initialised = false;
    model.UpdateTransformedFrameBounds(Matrix2(Point2(1, 1)), rect, initialised, false, false);
    EXPECT_FALSE(initialised); // no operation

    // The operations manager deletes its operations on Reset.
    auto *cut = new ShapeTestKit::CountingCut(QStringLiteral("Profile"), false);
    Globs::Operations()->Link(&model, cut);
    model.UpdateTransformedFrameBounds(Matrix2(Point2(1, 1)), rect, initialised, false, false);
    EXPECT_FALSE(initialised); // not output
    model.UpdateTransformedFrameBounds(Matrix2(Point2(1, 1)), rect, initialised, true, false);
    ASSERT_TRUE(initialised);
    ModelExpectRectNear(rect, Rect2(Point2(-9.1f, -4.1f), Point2(11.1f, 6.1f)), 1e-4f);
}

TEST_F(ModelShapeAsShapeTest, OutlineFollowsTheWorldTransform)
{
    PathShape *outline = model.GetPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->verts.size(), 4);
    for (const VERT &v : std::as_const(outline->verts)) {
        EXPECT_EQ(v.Out(), Point2(1, 0));
        EXPECT_EQ(v.sm, 0);
    }
    EXPECT_TRUE(outline->IsClosed());
    model.Translate(Point2(5, 0));
    outline = model.GetPath();
    ModelExpectRectNear(*outline->GetBounds(), Rect2(Point2(-5.1f, -5.1f), Point2(15.1f, 5.1f)),
                        1e-4f);
}

TEST_F(ModelShapeAsShapeTest, CopySharesTheMeshAndCarriesTheProperties)
{
    struct Recorder : ShapeCopyCallback {
        void Callback(Shape *copy, const Shape *source) override
        {
            ++calls;
            lastCopy = copy;
            lastSource = source;
        }
        int calls = 0;
        Shape *lastCopy = nullptr;
        const Shape *lastSource = nullptr;
    } recorder;

    Matrix3 turned;
    turned.RotateZDegrees(30.0f);
    model.SetXForm3d(turned);
    ModelDepthSettings settings;
    settings.DepthDpmm = 5.0f;
    settings.DepthInvert = true;
    model.SetDepthSettings(settings);
    model.SetDepthImage(QImage(3, 2, QImage::Format_Grayscale8), 5.0f);
    model.DepthBase = QImage(2, 2, QImage::Format_Grayscale16);
    model.DepthBaseZMax = 4.0f;
    model.DepthBaseDpmm = 5.0f;
    model.AsWireframe = true;
    model.SetFlags(ShapeFlag::selected);

    std::unique_ptr<ModelShape> copy(static_cast<ModelShape *>(model.Copy(&recorder)));
    EXPECT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.lastCopy, copy.get());
    EXPECT_EQ(recorder.lastSource, &model);
    EXPECT_EQ(copy->XForm3d(), turned);
    EXPECT_EQ(copy->DepthSettings(), settings);
    EXPECT_EQ(copy->depthImage.size(), QSize(3, 2));
    EXPECT_FALSE(copy->depthDirty);
    EXPECT_EQ(copy->Ppmm, 5.0f);
    EXPECT_EQ(copy->DepthBaseZMax, 4.0f);
    EXPECT_FALSE(copy->DepthBase.isNull());
    EXPECT_FALSE(copy->AsWireframe);
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::selected));
    EXPECT_EQ(copy->GetBounds()->w, model.GetBounds()->w);

    // Shared until one side changes its mesh.
    EXPECT_TRUE(copy->vertices.isSharedWith(model.vertices));
    copy->AddFace(Point3(100, 0, 0), Point3(101, 0, 0), Point3(100, 1, 0));
    EXPECT_EQ(model.faces.size(), 12);
    EXPECT_EQ(model.vertices.size(), 8);
    EXPECT_EQ(copy->faces.size(), 13);
    EXPECT_EQ(copy->vertices.size(), 11);
}

TEST_F(ModelShapeAsShapeTest, DepthSettingsChangeTheFootprintAndTheStoredBase)
{
    model.SetDepthImage(QImage(1, 1, QImage::Format_Grayscale8), 10.0f);
    model.DepthBase = QImage(1, 1, QImage::Format_Grayscale16);
    model.DepthBaseDpmm = 10.0f;

    ModelDepthSettings same = model.DepthSettings();
    model.SetDepthSettings(same);
    EXPECT_FALSE(model.depthDirty);

    ModelDepthSettings inverted = same;
    inverted.DepthInvert = true;
    model.SetDepthSettings(inverted);
    EXPECT_TRUE(model.depthDirty);
    EXPECT_FALSE(model.DepthBase.isNull()); // same resolution: the base stays

    ModelDepthSettings finer = inverted;
    finer.DepthDpmm = 20.0f;
    ModelShape::SetDepthSettings(&model, finer);
    EXPECT_TRUE(model.DepthBase.isNull());
    EXPECT_EQ(model.DepthBaseDpmm, 0.0f);
    model.UpdateBounds();
    EXPECT_NEAR(model.halfSize.x, 10.05f, 1e-5f);
    EXPECT_NEAR(model.GetPath()->verts[0].vx, 10.05f, 1e-5f);
    ModelShape::SetDepthSettings(nullptr, finer); // nothing to change
}

TEST_F(ModelShapeAsShapeTest, WireframeMarksTheOutlineStale)
{
    model.GetPath();
    model.SetWireframe(true);
    EXPECT_TRUE(model.AsWireframe);
    EXPECT_TRUE(model.HasFlag(ShapeFlag::pathDirty));
}
