#include "ModelTestMeshes.h"

#include "shapes/GroupModelShape.h"
#include "shapes/PathShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using ModelTestMeshes::AddBox;
using ModelTestMeshes::AddUnitCube;

namespace {

ModelShape *CompositeNewCube(const Point3 &lo = Point3(0, 0, 0))
{
    auto *mesh = new ModelShape;
    AddUnitCube(*mesh, lo);
    return mesh;
}

Matrix3 CompositeMoved(float x, float y, float z = 0.0f) { return Matrix3(Point3(x, y, z)); }

struct CompositeAxisRange {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
};

// The range along x (axis 0) or y (1) of the composite vertices used by the
// faces that came from mesh owner.
CompositeAxisRange CompositeOwnerRange(const GroupModelShape &group, int owner, int axis)
{
    CompositeAxisRange range;
    for (qsizetype f = 0; f < group.faces.size(); ++f) {
        if (group.faceOwners[f] != owner)
            continue;
        const Face &face = group.faces[f];
        for (const int index : { face.a, face.b, face.c }) {
            const Point3 &v = group.vertices[index];
            const float value = axis == 0 ? v.x : v.y;
            range.low = std::min(range.low, value);
            range.high = std::max(range.high, value);
        }
    }
    return range;
}

} // namespace

class ModelShapeCompositeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }

    // Two unit cubes, the second placed at second.
    void MakePair(const Matrix3 &second)
    {
        group.AddMesh(CompositeNewCube(), Matrix3());
        group.AddMesh(CompositeNewCube(), second);
        group.RebuildComposite();
    }

    GroupModelShape group;
};

TEST_F(ModelShapeCompositeTest, ClosingGapsSlidesTheSecondCubeAgainstTheFirst)
{
    MakePair(CompositeMoved(5, 0));
    EXPECT_TRUE(group.IsModelGroup());
    ASSERT_EQ(group.faces.size(), 24);
    ASSERT_EQ(group.faceOwners.size(), group.faces.size());
    EXPECT_EQ(group.vertices.size(), 16); // not de-duplicated
    EXPECT_TRUE(group.vertexIndex.isEmpty());

    CompositeAxisRange second = CompositeOwnerRange(group, 1, 0);
    EXPECT_FLOAT_EQ(second.low, 1.0f);
    EXPECT_FLOAT_EQ(second.high, 2.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 0, 0).low, 0.0f);
    EXPECT_TRUE(group.HasClosableGaps());
    group.UpdateBounds();
    EXPECT_NEAR(group.halfSize.x, 1.1f, 1e-5f);

    group.SetCloseGaps(false);
    second = CompositeOwnerRange(group, 1, 0);
    EXPECT_FLOAT_EQ(second.low, 5.0f);
    EXPECT_FLOAT_EQ(second.high, 6.0f);
    // The footprint follows the new composite.
    group.UpdateBounds();
    EXPECT_NEAR(group.halfSize.x, 3.1f, 1e-5f);
    EXPECT_NEAR(group.GetPath()->verts[0].vx, 3.1f, 1e-5f);
    // The flag is still answered from the transforms alone.
    EXPECT_TRUE(group.HasClosableGaps());
}

TEST_F(ModelShapeCompositeTest, GapClosingTable)
{
    struct Case {
        const char *name;
        Point3 second; // placement of the second cube
        int axis; // 0 x, 1 y
        float expectedLow; // where the second cube starts after the rebuild
        bool closable;
    };
    const Case cases[] = {
        { "overlap stays", Point3(0.5f, 0, 0), 0, 0.5f, false },
        { "gap of 0.00005 stays", Point3(1.00005f, 0, 0), 0, 1.00005f, false },
        { "gap of 0.0005 is closed", Point3(1.0005f, 0, 0), 0, 1.0f, false },
        { "gap of 2 is closed", Point3(3, 0, 0), 0, 1.0f, true },
        { "gap along y", Point3(0, 4, 0), 1, 1.0f, true },
        { "z never moves", Point3(0, 0, 9), 0, 0.0f, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupModelShape pair;
        pair.AddMesh(CompositeNewCube(), Matrix3());
        pair.AddMesh(CompositeNewCube(), Matrix3(c.second));
        pair.RebuildComposite();
        EXPECT_NEAR(CompositeOwnerRange(pair, 1, c.axis).low, c.expectedLow, 2e-6f);
        EXPECT_EQ(pair.HasClosableGaps(), c.closable);
    }
}

TEST_F(ModelShapeCompositeTest, MeshesKeepTheirOrderAlongEachAxis)
{
    group.AddMesh(CompositeNewCube(), CompositeMoved(10, 0));
    group.AddMesh(CompositeNewCube(), CompositeMoved(0, 0));
    group.AddMesh(CompositeNewCube(Point3(4, 6, 0)), Matrix3()); // raw position counts too
    group.RebuildComposite();
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 1, 0).low, 0.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 2, 0).low, 1.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 0, 0).low, 2.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 2, 1).low, 1.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 0, 1).low, 0.0f);

    QList<Matrix3> transforms = group.meshXForms;
    group.computeSnappedXForms(transforms);
    EXPECT_FLOAT_EQ(transforms[0].tx, 2.0f);
    EXPECT_FLOAT_EQ(transforms[2].tx, -3.0f);
    EXPECT_FLOAT_EQ(transforms[2].ty, -5.0f);

    QList<Matrix3> tooFew = { CompositeMoved(10, 0) };
    group.computeSnappedXForms(tooFew);
    EXPECT_FLOAT_EQ(tooFew[0].tx, 10.0f);
}

TEST_F(ModelShapeCompositeTest, ActiveMeshIsShownAloneAtItsRawPosition)
{
    group.AddMesh(CompositeNewCube(), Matrix3());
    group.AddMesh(CompositeNewCube(Point3(20, 0, 0)), CompositeMoved(5, 5));
    group.AddMesh(CompositeNewCube(), CompositeMoved(9, 0));
    group.RebuildComposite();

    for (const int outOfRange : { 5, -7, 3 }) {
        SCOPED_TRACE(outOfRange);
        group.SetActiveMesh(outOfRange);
        EXPECT_EQ(group.MeshMode, -1);
        EXPECT_EQ(group.faces.size(), 36);
    }

    group.SetActiveMesh(1);
    EXPECT_EQ(group.MeshMode, 1);
    ASSERT_EQ(group.faces.size(), 12);
    EXPECT_EQ(group.vertices.size(), 8);
    EXPECT_EQ(group.faceOwners, QList<int>(12, 1));
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 1, 0).low, 20.0f);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(group, 1, 1).low, 0.0f);
    // The placement itself is kept for when all meshes show again.
    EXPECT_FLOAT_EQ(group.meshXForms[1].tx, 5.0f);

    group.SetActiveMesh(-1);
    EXPECT_EQ(group.faces.size(), 36);
}

TEST_F(ModelShapeCompositeTest, SetMeshesPadsTheTransforms)
{
    group.AddMesh(CompositeNewCube(), Matrix3());
    group.SetMeshes({ CompositeNewCube(), CompositeNewCube(), CompositeNewCube() },
                    { CompositeMoved(0, 0, 3) });
    ASSERT_EQ(group.meshes.size(), 3);
    ASSERT_EQ(group.meshXForms.size(), 3);
    EXPECT_EQ(group.meshXForms[1], Matrix3(1.0f));
    EXPECT_EQ(group.meshXForms[2], Matrix3(1.0f));
    EXPECT_EQ(group.faces.size(), 36);

    // A longer list of transforms is kept whole.
    group.SetMeshes({ CompositeNewCube() }, { CompositeMoved(1, 0), CompositeMoved(2, 0) });
    EXPECT_EQ(group.meshXForms.size(), 2);
    EXPECT_EQ(group.faces.size(), 12);
}

TEST_F(ModelShapeCompositeTest, FlattenedFacesAreLeftOutButTheirVerticesStay)
{
    Matrix3 flat;
    flat.Scale(Point3(1, 1, 0));
    group.SetMeshes({ CompositeNewCube() }, { flat });
    EXPECT_EQ(group.vertices.size(), 8);
    EXPECT_EQ(group.faces.size(), 4); // top and bottom only
    EXPECT_EQ(group.faceOwners.size(), 4);
}

TEST_F(ModelShapeCompositeTest, FacesOutsideTheirMeshAreSkipped)
{
    ModelShape *damaged = CompositeNewCube();
    damaged->faces.append(Face(0, 1, 8, Point3(0, 0, 1)));
    damaged->faces.append(Face(-3, 1, 2, Point3(0, 0, 1)));
    group.SetMeshes({ damaged, CompositeNewCube() }, {});
    EXPECT_EQ(group.faces.size(), 24);
    EXPECT_EQ(group.faceOwners.size(), 24);
    for (const Face &face : std::as_const(group.faces))
        EXPECT_TRUE(group.IsValidFace(face));

    ModelShape baked;
    GroupModelShape::BakeMeshInto(&baked, damaged, Matrix3());
    EXPECT_EQ(baked.faces.size(), 12);
}

TEST_F(ModelShapeCompositeTest, RebuildDropsTheStoredDepthBase)
{
    MakePair(CompositeMoved(5, 0));
    group.DepthBase = QImage(2, 2, QImage::Format_Grayscale16);
    group.DepthBaseVisZMax = 3.0f;
    group.SetDepthImage(QImage(1, 1, QImage::Format_Grayscale8), 10.0f);
    group.RebuildComposite();
    EXPECT_TRUE(group.DepthBase.isNull());
    EXPECT_EQ(group.DepthBaseVisZMax, 0.0f);
    EXPECT_TRUE(group.depthDirty);
    EXPECT_TRUE(group.HasFlag(ShapeFlag::pathDirty));
}

TEST_F(ModelShapeCompositeTest, FootprintsOfEachMesh)
{
    group.CloseGaps = false;
    group.SetMeshes({ CompositeNewCube(), nullptr, CompositeNewCube() },
                    { Matrix3(), Matrix3(), CompositeMoved(5, 2) });
    QList<Rect2> footprints;
    footprints.append(Rect2(Point2(9, 9)));
    group.GetChildFootprints(footprints);
    ASSERT_EQ(footprints.size(), 3);
    EXPECT_EQ(footprints[1], Rect2());
    // The composite spans 0..6 by 0..3, centred on the origin.
    EXPECT_EQ(footprints[0], Rect2(Point2(-3, -1.5f), Point2(-2, -0.5f)));
    EXPECT_EQ(footprints[2], Rect2(Point2(2, 0.5f), Point2(3, 1.5f)));

    // With the gaps closed the footprints follow the closed placement.
    group.SetCloseGaps(true);
    group.GetChildFootprints(footprints);
    ASSERT_EQ(footprints.size(), 3);
    EXPECT_FLOAT_EQ(footprints[2].x, 0.0f);
    EXPECT_FLOAT_EQ(footprints[2].w, 1.0f);

    GroupModelShape empty;
    empty.GetChildFootprints(footprints);
    EXPECT_TRUE(footprints.isEmpty());
}

TEST_F(ModelShapeCompositeTest, ExtractedMeshesCoverTheGroupsFootprint)
{
    Layer layer(5);
    group.SetLayer(&layer);
    auto *degenerate = new ModelShape;
    // Collinear, and inside the first cube's box so the footprints still agree.
    degenerate->vertices = { Point3(0, 0, 0), Point3(0.5f, 0.5f, 0.5f), Point3(1, 1, 1) };
    degenerate->faces = { Face(0, 1, 2, Point3(0, 0, 1)) };
    group.SetMeshes({ CompositeNewCube(), degenerate, CompositeNewCube() },
                    { Matrix3(), Matrix3(), CompositeMoved(7, 0) });

    Matrix3 turned;
    turned.RotateZDegrees(90.0f);
    turned.SetTranslation(Point3(0, 0, 4));
    group.SetXForm3d(turned);
    group.SetXForm(Matrix2(Point2(100, 40)));
    group.SetWireframe(true);
    ModelDepthSettings settings;
    settings.DepthDpmm = 20.0f;
    settings.DepthEqualize = true;
    group.SetDepthSettings(settings);

    QList<ModelShape *> out;
    group.ExtractMeshes(out);
    ASSERT_EQ(out.size(), 2);
    std::unique_ptr<ModelShape> first(out[0]);
    std::unique_ptr<ModelShape> second(out[1]);
    EXPECT_EQ(group.meshes.size(), 3); // the group is unchanged
    EXPECT_EQ(group.faces.size(), 24);

    Rect2 unionOfParts = *first->GetBounds();
    unionOfParts.Include(*second->GetBounds());
    const Rect2 whole = *group.GetBounds();
    EXPECT_NEAR(unionOfParts.x, whole.x, 1e-4f);
    EXPECT_NEAR(unionOfParts.y, whole.y, 1e-4f);
    EXPECT_NEAR(unionOfParts.w, whole.w, 1e-4f);
    EXPECT_NEAR(unionOfParts.h, whole.h, 1e-4f);

    for (const ModelShape *model : { first.get(), second.get() }) {
        EXPECT_FALSE(model->IsModelGroup());
        EXPECT_EQ(model->XForm3d(), turned);
        EXPECT_EQ(model->GetLayer(), &layer);
        EXPECT_TRUE(model->AsWireframe);
        EXPECT_EQ(model->DepthSettings(), settings);
        EXPECT_EQ(model->faces.size(), 12);
        EXPECT_EQ(model->vertices.size(), 8);
    }
    first->SetLayer(nullptr);
    second->SetLayer(nullptr);
    group.SetLayer(nullptr);
}

TEST_F(ModelShapeCompositeTest, BakingMapsCornersAndNormals)
{
    std::unique_ptr<ModelShape> cube(CompositeNewCube());
    Matrix3 placement;
    placement.RotateZDegrees(90.0f);
    placement.SetTranslation(Point3(10, 0, 0));
    ModelShape target;
    GroupModelShape::BakeMeshInto(&target, cube.get(), placement);
    GroupModelShape::BakeMeshInto(&target, nullptr, placement);
    GroupModelShape::BakeMeshInto(nullptr, cube.get(), placement);
    ASSERT_EQ(target.faces.size(), 12);
    EXPECT_EQ(target.vertices.size(), 8);
    for (qsizetype f = 0; f < target.faces.size(); ++f) {
        SCOPED_TRACE(f);
        const Face &face = target.faces[f];
        const Point3 expected = placement.Map(cube->faces[f].normal) - placement.Map(Point3());
        EXPECT_NEAR(face.normal.x, expected.x, 1e-5f);
        EXPECT_NEAR(face.normal.y, expected.y, 1e-5f);
        EXPECT_NEAR(face.normal.z, expected.z, 1e-5f);
    }
    Point3 corners[8];
    cube->GetRawBounds()->GetCorners(corners);
    Cuboid3 expected(placement.Map(corners[0]));
    for (const Point3 &c : corners)
        expected.Include(placement.Map(c));
    const Cuboid3 actual = *target.GetRawBounds();
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    EXPECT_NEAR(actual.h, expected.h, 1e-5f);
}

TEST_F(ModelShapeCompositeTest, CopyOwnsCopiesOfTheMeshes)
{
    auto source = std::make_unique<GroupModelShape>();
    source->SetMeshes({ CompositeNewCube(), nullptr, CompositeNewCube() },
                      { Matrix3(), Matrix3(), CompositeMoved(4, 0) });
    source->SetActiveMesh(2);
    source->SetCloseGaps(false);
    source->AsWireframe = true;

    std::unique_ptr<GroupModelShape> copy(static_cast<GroupModelShape *>(source->Copy(nullptr)));
    ASSERT_TRUE(copy->IsModelGroup());
    EXPECT_EQ(copy->MeshMode, 2);
    EXPECT_FALSE(copy->CloseGaps);
    EXPECT_FALSE(copy->AsWireframe);
    ASSERT_EQ(copy->meshes.size(), 3);
    EXPECT_EQ(copy->meshes[1], nullptr);
    EXPECT_NE(copy->meshes[0], source->meshes[0]);
    EXPECT_TRUE(copy->faces.isSharedWith(source->faces));
    EXPECT_EQ(copy->faceOwners, source->faceOwners);

    source.reset();
    EXPECT_EQ(copy->meshes[2]->faces.size(), 12);
    copy->SetActiveMesh(-1);
    EXPECT_EQ(copy->faces.size(), 24);
    EXPECT_FLOAT_EQ(CompositeOwnerRange(*copy, 2, 0).low, 4.0f);
}
