#include "undo/UndoCutIndexRecords.h"

#include "UndoTestWorld.h"

#include "core/LaserEvent.h"
#include "ui/mainwindow/Core_CutPalette.h"
#include "undo/UndoCutPalette.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using UndoTestWorld::World;

// The records reach the palette through what it installs; each test starts
// with the palette installed as the application has it.
class UndoCutIndexRecordsTest : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        Core_CutPalette::Install();
    }

    void TearDown() override
    {
        Core_CutPalette::Install();
        World::TearDown();
    }

    QList<int> layersOf(const QList<Shape *> &shapes)
    {
        QList<int> indices;
        for (Shape *shape : shapes)
            indices << (shape->GetLayer() ? shape->GetLayer()->index : -1);
        return indices;
    }
};

TEST_F(UndoCutIndexRecordsTest, EveryLeafTakesTheSlotAndGetsItsOwnLayerBack)
{
    auto *group = new GroupShape;
    Shape *first = ProjectTestKit::RectPath(0, 0, 1, 1);
    Shape *second = ProjectTestKit::RectPath(2, 0, 1, 1);
    first->SetLayer(layer(1));
    second->SetLayer(layer(2));
    group->AddShape(first, false);
    group->AddShape(second, false);
    project->AddShape(group, true);
    Shape *loose = addRect(5, 0, 1, 1, 3);
    Shape *locked = addRect(7, 0, 1, 1, 1);
    locked->SetFlags(ShapeFlag::locked);
    auto *image = new BitmapShape;
    image->SetLayer(layer(2));
    project->AddShape(image, true);
    Shape *last = addRect(9, 0, 1, 1, 0);
    const QList<Shape *> leaves { first, second, loose, locked, image, last };
    const QString before = snapshot();

    events->clear();
    UndoChangeCutIndex record(1, 5, { group, loose, locked, image, last }, true);
    EXPECT_EQ(layersOf(leaves), (QList<int> { 5, 5, 5, 1, 2, 5 }));
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 5);
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_CUT_INDEX_CHANGED, LE_DOCUMENT_CHANGED, LE_LAYERS_CHANGED }));
    record.Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(layersOf(leaves), (QList<int> { 1, 2, 3, 1, 2, 0 }));
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 1);
    record.Redo();
    EXPECT_EQ(layersOf(leaves), (QList<int> { 5, 5, 5, 1, 2, 5 }));
}

struct PriorityCase {
    const char *name;
    int op; // which of the operations moves
    int to;
    QList<int> after; // priorities of all operations
};

TEST_F(UndoCutIndexRecordsTest, MovingAnOperationShiftsTheOnesBetweenAndUndoesExactly)
{
    // Five operations at 0 to 3 and one unused (-1).
    const QList<int> start { 0, 1, 2, 3, -1 };
    const std::vector<PriorityCase> cases = {
        { "Later", 1, 3, { 0, 3, 1, 2, -1 } },    { "Earlier", 3, 0, { 1, 2, 3, 0, -1 } },
        { "Same", 2, 2, { 0, 1, 2, 3, -1 } },     { "UnusedEnters", 4, 1, { 0, 2, 3, 4, 1 } },
        { "Leaves", 1, -1, { 0, -1, 1, 2, -1 } },
    };
    int ran = 0;
    for (const PriorityCase &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        QList<CutSetting *> ops;
        for (const int priority : start) {
            ops << addOperation({});
            ops.last()->priority = priority;
        }
        auto priorities = [&] {
            QList<int> values;
            for (CutSetting *op : ops)
                values << op->priority;
            return values;
        };
        events->clear();
        UndoChangeCutPriority record(ops[c.op], c.to);
        EXPECT_EQ(priorities(), c.after);
        EXPECT_EQ(events->codes(), (std::vector<int> { LE_DOCUMENT_CHANGED, LE_LAYERS_CHANGED }));
        record.Undo();
        EXPECT_EQ(priorities(), start);
        record.Redo();
        EXPECT_EQ(priorities(), c.after);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(UndoCutIndexRecordsTest, WithoutAPaletteLayersStillChangeAndNothingElseMoves)
{
    UndoCutPalette::Install({});
    Core_CutPalette::SetActiveCutButton(7);
    Shape *path = addRect(0, 0, 1, 1, 1);
    const QString before = snapshot();

    events->clear();
    UndoChangeCutIndex record(1, 3, { path }, false);
    EXPECT_EQ(path->GetLayer()->index, 3);
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 7) << "no palette, no button to mark";
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_CUT_INDEX_CHANGED, LE_DOCUMENT_CHANGED, LE_LAYERS_CHANGED }));
    record.Undo();
    EXPECT_EQ(snapshot(), before);

    // No layer operations are known, so only the moved one changes.
    QList<CutSetting *> ops;
    for (const int priority : { 0, 1, 2 }) {
        ops << addOperation({});
        ops.last()->priority = priority;
    }
    UndoChangeCutPriority move(ops[0], 2);
    EXPECT_EQ(ops[0]->priority, 2);
    EXPECT_EQ(ops[1]->priority, 1);
    EXPECT_EQ(ops[2]->priority, 2);
    move.Undo();
    EXPECT_EQ(ops[0]->priority, 0);
}

TEST_F(UndoCutIndexRecordsTest, EachLeafTakesTheOperationThePaletteLinksToItsKind)
{
    CutSetting *forPaths = addOperation({});
    CutSetting *forImages = addOperation({});
    std::vector<std::pair<int, bool>> asked;
    UndoCutPalette::Install({
        [&](int slot, bool imageKind) {
            asked.emplace_back(slot, imageKind);
            return slot == 2 ? (imageKind ? forImages : forPaths) : nullptr;
        },
        [](bool) { return QList<CutSetting *>(); },
        [](int) {},
    });
    Shape *path = addRect(0, 0, 1, 1, 0);
    auto *image = new BitmapShape;
    image->SetLayer(layer(0));
    project->AddShape(image, true);

    UndoChangeCutIndex record(0, 2, { path, image }, false);
    EXPECT_EQ(asked, (std::vector<std::pair<int, bool>> { { 2, false }, { 2, true } }));
    EXPECT_EQ(path->GetCut(), forPaths);
    EXPECT_EQ(image->GetCut(), forImages);
    EXPECT_EQ(image->GetLayer()->index, 2);
}

} // namespace
