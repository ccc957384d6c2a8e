// A random run of edits, undos, redos and purges over a generated document.
// Before every edit the document is copied (as its full description); each
// undo must give back exactly that copy and each redo the state after the
// edit. Run under the sanitizers it also proves that held shapes are freed
// once and never used after.

#include "UndoTestWorld.h"

#include "ManualClock.h"

#include "shapes/RectShape.h"
#include "undo/UndoAddNewShapes.h"
#include "undo/UndoConvertToPath.h"
#include "undo/UndoDeleteListOfShapes.h"
#include "undo/UndoDeleteShapes.h"
#include "undo/UndoDuplicateShapes.h"
#include "undo/UndoEraseShapes.h"
#include "undo/UndoReplaceShapes.h"
#include "undo/UndoScaleShapes.h"
#include "undo/UndoSelectionRecords.h"
#include "undo/UndoShapeLinks.h"
#include "undo/UndoTransformRecords.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using UndoTestWorld::World;

class UndoRandomRunTest : public World {
protected:
    void SetUp() override
    {
        World::SetUp();
        clock = std::make_unique<OstraneTest::ManualClock>();
    }
    void TearDown() override
    {
        clock.reset();
        World::TearDown();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Top-level shapes plus, now and then, a child of a group.
    QList<Shape *> someShapes(bool topLevelOnly)
    {
        QList<Shape *> all = pageShapes();
        QList<Shape *> chosen;
        for (Shape *shape : std::as_const(all)) {
            if (pick(3) == 0)
                chosen << shape;
            if (!topLevelOnly && shape->GetType() == ShapeType::Group && pick(2) == 0) {
                Shape *child = static_cast<GroupShape *>(shape)->FirstChild();
                if (child)
                    chosen << child;
            }
        }
        if (chosen.isEmpty() && !all.isEmpty())
            chosen << all.at(pick(int(all.size())));
        return chosen;
    }

    PathShape *newRect()
    {
        PathShape *path = ProjectTestKit::RectPath(float(pick(100)), float(pick(100)),
                                                   float(1 + pick(9)), float(1 + pick(9)));
        path->SetLayer(layer(pick(4)));
        return path;
    }

    void generate()
    {
        ops << addOperation({}) << addOperation({});
        for (int i = 0; i < 12; ++i) {
            Shape *shape = nullptr;
            switch (i % 4) {
            case 0:
                shape = newRect();
                break;
            case 1: {
                auto *rect = new RectShape;
                rect->W = float(1 + pick(5));
                rect->H = float(1 + pick(5));
                rect->SetLayer(layer(1));
                shape = rect;
                break;
            }
            case 2: {
                auto *group = new GroupShape;
                group->AddShape(newRect(), false);
                group->AddShape(newRect(), false);
                shape = group;
                break;
            }
            default: {
                auto *text = new TextShape;
                text->SetString(QStringLiteral("T%1").arg(i));
                shape = text;
                break;
            }
            }
            ENG.operations->Link(shape, ops.at(pick(2)));
            project->AddShape(shape, true);
        }
        // A text on a path, an array with two sources.
        QList<Shape *> shapes = pageShapes();
        UndoShapeLinks::Attach(project.get(), shapes.at(3), shapes.at(0));
        auto *array = new ArrayShape;
        project->AddShape(array, true);
        array->AddShapes({ shapes.at(4), shapes.at(8) });
        selection->Replace({ shapes.at(1), shapes.at(2) });
    }

    // One random edit; null when the dice chose nothing applicable.
    UndoNode *randomEdit()
    {
        const QList<Shape *> top = someShapes(true);
        switch (pick(12)) {
        case 0:
            return new UndoDeleteShapes(top, pick(2) == 0);
        case 1:
            return new UndoDeleteListOfShapes(someShapes(false), pick(2) == 0);
        case 2:
            return new UndoAddNewShapes(QList<Shape *> { newRect(), newRect() }, nullptr, true);
        case 3:
            return new UndoMoveShapes(top, Point2(float(pick(9)), float(pick(9))));
        case 4:
            return new UndoRotateShapes(top, 0.25f * float(pick(8)), Point2(5, 5));
        case 5:
            return new UndoScaleShapes(top, Point2(pick(2) ? -1.0f : 2.0f, 1.5f), Point2(1, 1));
        case 6:
            return new UndoChangeDrawOrder(top, pick(2) == 0, pick(2) == 0);
        case 7:
            return new UndoChangeSelection(top);
        case 10: {
            // The convert action skips groups, paths, images and locked shapes.
            if (top.isEmpty())
                return nullptr;
            Shape *shape = top.first();
            const int type = shape->GetType();
            if (type == ShapeType::Group || type == ShapeType::Path || type == ShapeType::Bitmap
                || type == ShapeType::VirtualArray || shape->HasFlag(ShapeFlag::locked))
                return nullptr;
            return new UndoConvertToPath(shape);
        }
        case 11: {
            // The eraser cuts paths into pieces.
            QList<UndoEraseShapes::Record> records;
            for (Shape *shape : top) {
                if (shape->GetType() != ShapeType::Path || shape->HasFlag(ShapeFlag::isUsed))
                    continue;
                UndoEraseShapes::Record record;
                record.shape = shape;
                record.pieces = { newRect(), newRect() };
                records << record;
            }
            if (records.isEmpty())
                return nullptr;
            return new UndoEraseShapes(records);
        }
        case 8:
            // The application duplicates the selection.
            if (selection->IsEmpty())
                return nullptr;
            return new UndoDuplicateShapes(selection->Shapes());
        default: {
            QList<Shape *> outgoing;
            QList<Shape *> incoming;
            for (Shape *shape : top) {
                if (shape->GetType() == ShapeType::Path && !shape->HasFlag(ShapeFlag::isUsed)) {
                    outgoing << shape;
                    incoming << newRect();
                }
            }
            if (outgoing.isEmpty())
                return nullptr;
            return new UndoReplaceShapes(outgoing, incoming, QStringLiteral("Replace"));
        }
        }
    }

    // Every layer's use count is the number of shapes in the document drawn
    // on it, whatever the history did.
    bool countsMatchDocument()
    {
        int counts[Layer::Count] = {};
        std::function<void(Shape *)> count = [&](Shape *shape) {
            if (auto *group = dynamic_cast<GroupShape *>(shape)) {
                for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c))
                    count(c);
                return;
            }
            if (shape->layer)
                ++counts[shape->layer->index];
        };
        for (int page = 0; page < project->PageCount(); ++page) {
            for (MinNode *n = project->PageShapes(page)->head; n; n = n->next)
                count(static_cast<Shape *>(n));
        }
        bool same = true;
        for (int i = 0; i < 4; ++i) {
            if (counts[i] != layer(i)->useCount) {
                ADD_FAILURE() << "layer " << i << " counts " << layer(i)->useCount << ", holds "
                              << counts[i];
                same = false;
            }
        }
        return same;
    }

    std::mt19937 random { 20240301 };
    std::unique_ptr<OstraneTest::ManualClock> clock;
    QList<CutSetting *> ops;
};

TEST_F(UndoRandomRunTest, EveryUndoGivesBackTheCopyTakenBeforeTheEdit)
{
    generate();
    ASSERT_TRUE(countsMatchDocument());
    // Pairs of (before, after) for the steps in the undo and redo lists.
    QList<QPair<QString, QString>> undoStates;
    QList<QPair<QString, QString>> redoStates;
    int edits = 0, undos = 0, redos = 0, purges = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        clock->Advance(1000); // no two moves merge
        const int action = pick(20);
        if (action < 9) {
            const QString before = snapshot();
            UndoNode *record = randomEdit();
            if (!record)
                continue;
            const QString name = record->GetName();
            undo().AddUndo(record);
            ASSERT_TRUE(countsMatchDocument()) << "after " << name.toStdString();
            undoStates.prepend(qMakePair(before, snapshot()));
            redoStates.clear();
            ++edits;
        } else if (action < 15) {
            if (!undo().CanUndo())
                continue;
            const QString name = undo().GetUndoName();
            undo().Undo();
            const auto states = undoStates.takeFirst();
            ASSERT_EQ(snapshot(), states.first) << "undoing " << name.toStdString();
            ASSERT_TRUE(countsMatchDocument()) << "undoing " << name.toStdString();
            redoStates.prepend(states);
            ++undos;
        } else if (action < 19) {
            if (!undo().CanRedo())
                continue;
            const QString name = undo().GetRedoName();
            undo().Redo();
            const auto states = redoStates.takeFirst();
            ASSERT_EQ(snapshot(), states.second) << "redoing " << name.toStdString();
            ASSERT_TRUE(countsMatchDocument()) << "redoing " << name.toStdString();
            undoStates.prepend(states);
            ++redos;
        } else {
            if (pick(2) == 0) {
                undo().PurgeRedo();
                redoStates.clear();
            } else {
                undo().Purge();
                undoStates.clear();
                redoStates.clear();
            }
            ++purges;
        }
        ASSERT_EQ(undo().UndoList().count, undoStates.size());
        ASSERT_EQ(undo().RedoList().count, redoStates.size());
    }
    EXPECT_GT(edits, 50);
    EXPECT_GT(undos, 30);
    EXPECT_GT(redos, 20);
    EXPECT_GT(purges, 3);
    // Undo everything left and free it all.
    while (undo().CanUndo()) {
        undo().Undo();
        ASSERT_EQ(snapshot(), undoStates.takeFirst().first);
    }
}

} // namespace
