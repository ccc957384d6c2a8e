#include "undo/UndoTransformRecords.h"

#include "UndoTestWorld.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using UndoTestWorld::World;

class UndoTransformRecordsTest : public World {
protected:
    OstraneTest::ManualClock clock;
};

struct MergeCase {
    const char *name;
    qint64 gapMs;
    bool sameShapesOtherOrder;
    int extraShapes; // -1 a subset, +1 one more shape
    int expectedSteps;
};

TEST_F(UndoTransformRecordsTest, MovesMergeOnlyWithinTheWindowAndForTheSameShapes)
{
    const std::vector<MergeCase> cases = {
        { "Within250", 250, false, 0, 1 }, { "AtTheLimit", 300, false, 0, 1 },
        { "After350", 350, false, 0, 2 },  { "OtherOrder", 100, true, 0, 1 },
        { "Subset", 100, false, -1, 2 },   { "OneMore", 100, false, +1, 2 },
    };
    int run = 0;
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        undo().Purge();
        Shape *a = addRect(0, 0, 1, 1);
        Shape *b = addRect(5, 0, 1, 1);
        Shape *extra = addRect(9, 0, 1, 1);
        const Matrix2 startA = a->XForm;
        undo().AddUndo(new UndoMoveShapes({ a, b }, Point2(1, 2)));
        clock.Advance(c.gapMs);
        QList<Shape *> second
            = c.sameShapesOtherOrder ? QList<Shape *> { b, a } : QList<Shape *> { a, b };
        if (c.extraShapes < 0)
            second = { a };
        if (c.extraShapes > 0)
            second << extra;
        undo().AddUndo(new UndoMoveShapes(second, Point2(10, 20)));
        EXPECT_EQ(undo().UndoList().count, c.expectedSteps);
        while (undo().CanUndo())
            undo().Undo();
        EXPECT_EQ(a->XForm, startA);
        clock.Advance(1000);
        ++run;
    }
    EXPECT_EQ(run, int(cases.size()));
}

TEST_F(UndoTransformRecordsTest, ClockGoingBackNeverMerges)
{
    Shape *a = addRect(0, 0, 1, 1);
    clock.Advance(5000);
    auto *later = new UndoMoveShapes(a, Point2(1, 0));
    undo().AddUndo(later);
    // A record stamped earlier than the one before it (a wall clock set back,
    // midnight) is not a continuation of it.
    OstraneTest::ManualClock earlier(0);
    undo().AddUndo(new UndoMoveShapes(a, Point2(1, 0)));
    EXPECT_EQ(undo().UndoList().count, 2);
}

TEST_F(UndoTransformRecordsTest, LockedAndPathTextsStayWhileOthersTransform)
{
    Shape *free = addRect(0, 0, 2, 2);
    Shape *locked = addRect(10, 0, 2, 2);
    locked->SetFlags(ShapeFlag::locked);
    auto *text = new TextShape;
    project->AddShape(text, true);
    text->SetFlags(ShapeFlag::usesOther);
    const QList<Shape *> shapes { free, locked, text };
    const QString before = snapshot();

    std::vector<std::unique_ptr<UndoNode>> records;
    records.emplace_back(new UndoMoveShapes(shapes, Point2(3, 4)));
    records.emplace_back(new UndoRotateShapes(shapes, 0.5f, Point2(1, 1)));
    records.emplace_back(new UndoShearShapes(shapes, Point2(0.2f, 0.1f), Point2(1, 1)));
    EXPECT_EQ(locked->XForm, Matrix2());
    EXPECT_EQ(text->XForm, Matrix2());
    EXPECT_NE(free->XForm, Matrix2());
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        (*it)->Undo();
    EXPECT_EQ(snapshot(), before);
    text->ClearFlags(ShapeFlag::usesOther);
}

TEST_F(UndoTransformRecordsTest, RotateAndShearAboutTheCentre)
{
    Shape *a = addRect(0, 0, 2, 2);
    UndoRotateShapes rotate({ a }, float(M_PI / 2), Point2(10, 0));
    // The origin turns a quarter about (10, 0).
    const Point2 moved = a->XForm.Map(Point2(0, 0));
    EXPECT_NEAR(moved.x, 10.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(moved.y), 10.0f, 1e-4f);
    rotate.Undo();
    EXPECT_EQ(a->XForm, Matrix2());

    UndoShearShapes shear({ a }, Point2(0.5f, 0.0f), Point2(0, 0));
    const Point2 sheared = a->XForm.Map(Point2(0, 2));
    EXPECT_NEAR(sheared.x, 1.0f, 1e-5f);
    EXPECT_NEAR(sheared.y, 2.0f, 1e-5f);
    shear.Undo();
    EXPECT_EQ(a->XForm, Matrix2());
}

TEST_F(UndoTransformRecordsTest, MirrorCopiesLeaveOriginalsAndBelongToTheRecordWhenUndone)
{
    Shape *a = addRect(0, 0, 2, 2);
    Matrix2 mirror(-1, 0, 0, 1, 0, 0);
    auto *record = new UndoMirrorShapes({ a }, mirror);
    ASSERT_EQ(record->Copies().size(), 1);
    Shape *copy = record->Copies().at(0);
    EXPECT_EQ(pageShapes(), (QList<Shape *> { a, copy }));
    EXPECT_EQ(copy->XForm.m11, -1.0f);
    EXPECT_EQ(a->XForm, Matrix2());
    undo().AddUndo(record);
    undo().Undo();
    EXPECT_EQ(pageShapes(), QList<Shape *> { a });
    undo().PurgeRedo(); // frees the copy; the sanitizer run checks it
    EXPECT_FALSE(undo().CanRedo());
}

TEST_F(UndoTransformRecordsTest, PositionsAndTransforms)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(0, 0, 1, 1);
    auto *group = new GroupShape;
    Shape *c = ProjectTestKit::RectPath(0, 0, 1, 1);
    Shape *d = ProjectTestKit::RectPath(0, 0, 1, 1);
    group->AddShape(c, false);
    group->AddShape(d, false);
    project->AddShape(group, true);
    const QString before = snapshot();

    undo().AddUndo(new UndoSetShapePositions({ a, b }, { Point2(1, 0), Point2(0, 2) }));
    EXPECT_EQ(a->XForm.dx, 1.0f);
    EXPECT_EQ(b->XForm.dy, 2.0f);
    Matrix2 m;
    m.SetTranslation(Point2(7, 7));
    undo().AddUndo(new UndoSetShapeTransforms({ c, d, a }, { m, m, m }, QString()));
    EXPECT_EQ(undo().GetUndoName(), "Set shape positions");
    EXPECT_EQ(d->XForm, m);
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    undo().AddUndo(new UndoSetShapeTransforms({ a }, { m }, QStringLiteral("Nest Shapes")));
    EXPECT_EQ(undo().GetUndoName(), "Nest Shapes");
}

} // namespace
