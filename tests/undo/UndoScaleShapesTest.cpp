#include "undo/UndoScaleShapes.h"

#include "UndoTestWorld.h"

#include "shapes/EllipseShape.h"
#include "shapes/RectShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using UndoTestWorld::World;

constexpr float Degree = float(M_PI / 180.0);

class UndoScaleShapesTest : public World {
protected:
    template<typename Kind> Kind *add(float rx, float ry, float degrees, const Point2 &at)
    {
        auto *shape = new Kind;
        if constexpr (std::is_same_v<Kind, RectShape>) {
            shape->W = rx;
            shape->H = ry;
        } else {
            shape->Rx = rx;
            shape->Ry = ry;
        }
        Matrix2 m;
        m.SetRotation(degrees * Degree);
        m.SetTranslation(at);
        shape->SetXForm(m);
        project->AddShape(shape, true);
        return shape;
    }

    TextShape *addText(float degrees, const Point2 &at)
    {
        auto *text = new TextShape;
        text->SetString(QStringLiteral("Hi"));
        text->height = 10.0f;
        Matrix2 m;
        m.SetRotation(degrees * Degree);
        m.SetTranslation(at);
        text->SetXForm(m);
        project->AddShape(text, true);
        return text;
    }

    static Point2 boundsSize(Shape *shape)
    {
        shape->SetFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
        return Point2(shape->GetBounds()->w, shape->GetBounds()->h);
    }

    void expectUndoRedoExact(UndoScaleShapes *record, const QString &before)
    {
        undo().AddUndo(record);
        const QString applied = snapshot();
        undo().Undo();
        EXPECT_EQ(snapshot(), before);
        undo().Redo();
        EXPECT_EQ(snapshot(), applied);
    }
};

TEST_F(UndoScaleShapesTest, FlipOfAxisAlignedRectKeepsHalfExtents)
{
    auto *rect = add<RectShape>(3, 2, 0, Point2(10, 5));
    const QString before = snapshot();
    auto *record = new UndoScaleShapes({ rect }, Point2(-1, 1), Point2(0, 0));
    EXPECT_EQ(rect->W, 3.0f);
    EXPECT_EQ(rect->H, 2.0f);
    EXPECT_EQ(rect->XForm.m11, -1.0f);
    EXPECT_EQ(rect->XForm.m22, 1.0f);
    EXPECT_EQ(rect->XForm.dx, -10.0f);
    EXPECT_EQ(rect->XForm.dy, 5.0f);
    expectUndoRedoExact(record, before);
}

TEST_F(UndoScaleShapesTest, FlippingEverySourceFlipsTheArrayLayout)
{
    auto *a = add<RectShape>(1, 1, 0, Point2(0, 0));
    auto *b = add<RectShape>(1, 1, 0, Point2(5, 0));
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ a, b });
    array->layout.rowShift = 2.5f;

    UndoScaleShapes some({ a }, Point2(-1, 1), Point2(0, 0));
    EXPECT_FALSE(array->layout.colReverseDir);
    some.Undo();

    UndoScaleShapes all({ a, b }, Point2(-1, 1), Point2(0, 0));
    EXPECT_TRUE(array->layout.colReverseDir);
    EXPECT_EQ(array->layout.rowShift, -2.5f);
    all.Undo();
    EXPECT_FALSE(array->layout.colReverseDir);
    EXPECT_EQ(array->layout.rowShift, 2.5f);

    UndoScaleShapes vertical({ a, b }, Point2(1, -1), Point2(0, 0));
    EXPECT_TRUE(array->layout.rowReverseDir);
    vertical.Undo();
}

TEST_F(UndoScaleShapesTest, WhereTheTransformAllowsItTheScaleIsBaked)
{
    struct Case {
        const char *name;
        int kind; // 0 rect, 1 ellipse
        float degrees;
        Point2 scale;
        Point2 parameters; // expected after
        bool sheared; // the transform took the scale
    };
    const std::vector<Case> cases = {
        { "RectAxisAligned", 0, 0, Point2(2, 3), Point2(6, 6), false },
        { "RectRotated30NonUniform", 0, 30, Point2(2, 1), Point2(3, 2), true },
        { "RectRotated30Uniform", 0, 30, Point2(2, 2), Point2(6, 4), false },
        { "EllipseQuarterTurned", 1, 90, Point2(2, 1), Point2(3, 4), false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Shape *shape = c.kind == 0 ? static_cast<Shape *>(add<RectShape>(3, 2, c.degrees, Point2()))
                                   : add<EllipseShape>(3, 2, c.degrees, Point2());
        const Matrix2 start = shape->XForm;
        const QString before = snapshot();
        auto *record = new UndoScaleShapes({ shape }, c.scale, Point2(0, 0));
        const Point2 p = dynamic_cast<ParametricShape *>(shape)->GetParametersSize();
        EXPECT_FLOAT_EQ(p.x, c.parameters.x);
        EXPECT_FLOAT_EQ(p.y, c.parameters.y);
        if (c.sheared) {
            EXPECT_NE(shape->XForm, start);
        } else {
            EXPECT_EQ(shape->XForm.m11, start.m11) << "rotation stays";
            EXPECT_EQ(shape->XForm.m21, start.m21);
        }
        expectUndoRedoExact(record, before);
        undo().Purge();
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(UndoScaleShapesTest, UniformScaleOfRotatedTextDoublesHeightAndKeepsRotation)
{
    TextShape *text = addText(30, Point2(4, 4));
    text->bend = true;
    text->bendHandle = Point2(0.3f, 7.0f);
    const Matrix2 start = text->XForm;
    const QString before = snapshot();
    auto *record = new UndoScaleShapes({ text }, Point2(2, 2), Point2(0, 0));
    EXPECT_EQ(text->height, 20.0f);
    EXPECT_EQ(text->XForm.m11, start.m11);
    EXPECT_EQ(text->XForm.dx, 8.0f);
    EXPECT_EQ(text->bendHandle.x, 0.6f);
    undo().AddUndo(record);
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    // The saved point comes back bit for bit.
    EXPECT_EQ(text->bendHandle.x, 0.3f);
    EXPECT_EQ(text->bendHandle.y, 7.0f);

    // A scale to nothing must still undo to the bend point it had.
    undo().AddUndo(new UndoScaleShapes({ text }, Point2(0, 0), Point2(0, 0)));
    undo().Undo();
    EXPECT_EQ(text->bendHandle.y, 7.0f);
    EXPECT_EQ(text->height, 10.0f);
}

TEST_F(UndoScaleShapesTest, TextOnAPathScalesOnlyUniformly)
{
    TextShape *text = addText(0, Point2());
    text->SetFlags(ShapeFlag::usesOther);
    UndoScaleShapes stretch({ text }, Point2(2, 1), Point2(0, 0));
    EXPECT_EQ(text->height, 10.0f);
    UndoScaleShapes grow({ text }, Point2(2, 2), Point2(0, 0));
    EXPECT_EQ(text->height, 20.0f);
    grow.Undo();
    text->ClearFlags(ShapeFlag::usesOther);
}

TEST_F(UndoScaleShapesTest, LiveDragEqualsOnlyTheLastScale)
{
    auto *rect = add<RectShape>(3, 2, 30, Point2(1, 1));
    auto *ellipse = add<EllipseShape>(1, 2, 0, Point2(5, 1));
    const QList<Shape *> shapes { rect, ellipse };
    const QString before = snapshot();
    UndoScaleShapes *record = nullptr;
    for (float f : { 1.1f, 1.7f, 0.4f, 2.3f }) {
        if (record) {
            record->Undo();
            delete record;
        }
        record = new UndoScaleShapes(shapes, Point2(f, 1.3f), Point2(2, 2));
    }
    const QString dragged = snapshot();
    record->Undo();
    delete record;
    EXPECT_EQ(snapshot(), before);
    UndoScaleShapes once(shapes, Point2(2.3f, 1.3f), Point2(2, 2));
    EXPECT_EQ(snapshot(), dragged);
}

TEST_F(UndoScaleShapesTest, WidthForZeroWidthLineWithoutHistoryMakesADiagonal)
{
    PathShape *line = new PathShape;
    line->verts.append(VERT(0, 0));
    line->verts.append(VERT(0, 10));
    line->prims.append(PRIM(PRIM_LINE, 0, 1));
    project->AddShape(line, true);
    const QString before = snapshot();
    auto *record
        = new UndoScaleShapes({ line }, Point2(20, UndoScaleShapes::LeaveUnchanged), Point2(0, 5));
    const Point2 size = boundsSize(line);
    EXPECT_NEAR(size.x, 20.0f, 1e-3f);
    EXPECT_NEAR(size.y, 10.0f, 1e-3f);
    expectUndoRedoExact(record, before);
}

TEST_F(UndoScaleShapesTest, RectScaledToZeroGetsItsHalfExtentsBackFromHistory)
{
    auto *rect = add<RectShape>(5, 3, 0, Point2());
    undo().AddUndo(new UndoScaleShapes({ rect }, Point2(0, 1), Point2(0, 0)));
    EXPECT_EQ(rect->W, 0.0f);
    const QString before = snapshot();
    auto *record
        = new UndoScaleShapes({ rect }, Point2(20, UndoScaleShapes::LeaveUnchanged), Point2(0, 0));
    const Point2 size = boundsSize(rect);
    EXPECT_NEAR(size.x, 20.0f, 1e-3f);
    EXPECT_NEAR(size.y, 6.0f, 1e-3f);
    expectUndoRedoExact(record, before);
}

TEST_F(UndoScaleShapesTest, ZeroWidthGroupWithoutHistoryIsLeftOut)
{
    auto *group = new GroupShape;
    group->AddShape(ProjectTestKit::RectPath(0, 0, 0, 4), false);
    project->AddShape(group, true);
    Shape *rect = add<RectShape>(0, 2, 0, Point2());
    const QString before = snapshot();
    UndoScaleShapes record({ group, rect }, Point2(10, UndoScaleShapes::KeepProportions),
                           Point2(0, 0));
    EXPECT_EQ(record.Shapes(), QList<Shape *> { rect });
    EXPECT_NEAR(boundsSize(rect).x, 10.0f, 1e-3f);
    record.Undo();
    EXPECT_EQ(snapshot(), before);
}

} // namespace
