#include "ShapeTestKit.h"

#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>

#include <memory>
#include <vector>

using ShapeTestKit::BoxShape;
using ShapeTestKit::CountingCut;

// A manager of its own per test; the shapes' destructors unlink themselves
// from the global one, which holds nothing here.
class OperationsManagerTest : public testing::Test {
protected:
    void TearDown() override { m_manager.Reset(); }

    CountingCut *NewCut(const QString &name, bool output = true)
    {
        auto *cut = new CountingCut(name, output);
        m_manager.AddOperation(cut);
        return cut;
    }

    QStringList Names() const
    {
        QStringList names;
        for (const CutSetting *op : m_manager.GetOperations())
            names.append(op->name);
        return names;
    }

    static QSet<Shape *> AsSet(const QList<Shape *> &list)
    {
        return QSet<Shape *>(list.cbegin(), list.cend());
    }

    // Both directions of every link agree.
    void ExpectLinksSymmetric(const QList<Shape *> &shapes) const
    {
        for (Shape *shape : shapes) {
            for (CutSetting *op : m_manager.GetOperationsForShape(shape, false))
                EXPECT_TRUE(m_manager.GetShapesForOperation(op).contains(shape));
        }
        for (CutSetting *op : m_manager.GetOperations()) {
            for (Shape *shape : m_manager.GetShapesForOperation(op))
                EXPECT_TRUE(m_manager.GetOperationsForShape(shape, false).contains(op));
        }
    }

    OperationsManager m_manager;
};

namespace {

// Tells whether it was deleted.
class WatchedCut : public CutSetting {
public:
    explicit WatchedCut(bool *deletedFlag)
        : m_deleted(deletedFlag)
    {
    }
    ~WatchedCut() override { *m_deleted = true; }

private:
    bool *m_deleted;
};

} // namespace

TEST_F(OperationsManagerTest, LinkingAGroupLinksOnlyItsNonGroupMembers)
{
    GroupShape group;
    auto *rect = new BoxShape();
    auto *sub = new GroupShape();
    auto *circle = new BoxShape(Rect2(), ShapeType::Ellipse);
    sub->AddShape(circle, true);
    group.AddShape(rect, true);
    group.AddShape(sub, true);
    auto *op = new CountingCut("profile");

    m_manager.Link(&group, op);
    EXPECT_EQ(m_manager.GetOperations(), QList<CutSetting *> { op });
    EXPECT_EQ(op->uncached, 1);
    EXPECT_EQ(AsSet(m_manager.GetShapesForOperation(op)), (QSet<Shape *> { rect, circle }));
    EXPECT_EQ(m_manager.GetOperationsForShape(rect, false), QList<CutSetting *> { op });
    EXPECT_EQ(m_manager.GetOperationsForShape(circle, true), QList<CutSetting *> { op });
    EXPECT_TRUE(m_manager.GetOperationsForShape(&group, true).isEmpty());
    EXPECT_TRUE(m_manager.GetOperationsForShape(sub, true).isEmpty());
    EXPECT_FALSE(m_manager.HasLinks(&group));

    // Linking again changes no set but uncaches again; null entries are skipped.
    m_manager.Link(QList<Shape *> { nullptr, rect }, QList<CutSetting *> { nullptr, op });
    EXPECT_EQ(op->uncached, 2);
    EXPECT_EQ(m_manager.GetShapesForOperation(op).size(), 2);
    EXPECT_EQ(m_manager.GetOperations().size(), 1);
}

TEST_F(OperationsManagerTest, UnlinkingAnOperationFromShapes)
{
    GroupShape group;
    auto *a = new BoxShape();
    auto *b = new BoxShape();
    group.AddShape(a, true);
    group.AddShape(b, true);
    BoxShape loose;
    GroupShape empty;
    auto *op = new CountingCut("op");
    m_manager.Link(QList<Shape *> { &group, &loose }, op);

    // An empty group names no shapes and unlinks nothing.
    m_manager.Unlink(op, &empty);
    EXPECT_EQ(m_manager.GetShapesForOperation(op).size(), 3);
    EXPECT_EQ(op->uncached, 2);

    m_manager.Unlink(op, &group);
    EXPECT_EQ(m_manager.GetShapesForOperation(op), QList<Shape *> { &loose });
    EXPECT_FALSE(m_manager.HasLinks(a));

    m_manager.Unlink(op, nullptr);
    EXPECT_TRUE(m_manager.GetShapesForOperation(op).isEmpty());
    EXPECT_FALSE(m_manager.HasLinks(&loose));
    EXPECT_EQ(m_manager.GetOperations(), QList<CutSetting *> { op });
    EXPECT_EQ(op->uncached, 4);

    // Removing takes it out of the list without deleting it.
    bool deleted = false;
    auto *watched = new WatchedCut(&deleted);
    m_manager.Link(&loose, watched);
    m_manager.RemoveOperation(watched);
    EXPECT_FALSE(m_manager.IsMember(watched));
    EXPECT_FALSE(m_manager.HasLinks(&loose));
    EXPECT_FALSE(deleted);
    delete watched;
    EXPECT_TRUE(deleted);
}

TEST_F(OperationsManagerTest, UnlinkingShapesFromOperations)
{
    GroupShape group;
    auto *a = new BoxShape();
    auto *b = new BoxShape();
    group.AddShape(a, true);
    group.AddShape(b, true);
    BoxShape other;
    auto *first = new CountingCut("first");
    auto *second = new CountingCut("second");
    auto *untouched = new CountingCut("untouched");
    m_manager.Link(QList<Shape *> { &group }, QList<CutSetting *> { first, second });
    m_manager.Link(&other, untouched);
    const int firstBefore = first->uncached;
    const int untouchedBefore = untouched->uncached;

    m_manager.Unlink(a, second);
    EXPECT_EQ(m_manager.GetOperationsForShape(a, false), QList<CutSetting *> { first });
    EXPECT_EQ(m_manager.GetShapesForOperation(second), QList<Shape *> { b });
    EXPECT_EQ(first->uncached, firstBefore);

    m_manager.Unlink(&group, nullptr);
    EXPECT_FALSE(m_manager.HasLinks(a));
    EXPECT_FALSE(m_manager.HasLinks(b));
    EXPECT_TRUE(m_manager.GetShapesForOperation(first).isEmpty());
    EXPECT_EQ(first->uncached, firstBefore + 1);
    EXPECT_EQ(untouched->uncached, untouchedBefore);
    EXPECT_EQ(m_manager.GetShapesForOperation(untouched), QList<Shape *> { &other });

    // No targets, no change.
    GroupShape empty;
    m_manager.Unlink(&empty, nullptr);
    m_manager.Unlink(static_cast<Shape *>(nullptr), nullptr);
    EXPECT_EQ(m_manager.GetShapesForOperation(untouched), QList<Shape *> { &other });

    m_manager.RemoveShape(&other);
    EXPECT_FALSE(m_manager.HasLinks(&other));
    EXPECT_TRUE(m_manager.GetShapesForOperation(untouched).isEmpty());
    EXPECT_EQ(untouched->uncached, untouchedBefore + 1);
}

TEST_F(OperationsManagerTest, ListOrderOperations)
{
    CountingCut *a = NewCut("A");
    NewCut("B");
    NewCut("C");
    m_manager.AddOperation(a);
    m_manager.AddOperation(a, 0);
    EXPECT_EQ(Names(), QStringList({ "A", "B", "C" }));

    const struct {
        int from, to;
        QStringList expected;
    } moves[] = {
        { 2, 0, { "C", "A", "B" } }, { 0, 2, { "B", "C", "A" } }, { 1, 2, { "A", "C", "B" } },
        { 1, 1, { "A", "B", "C" } }, { 3, 0, { "A", "B", "C" } }, // outside the list: refused
    };
    const QList<CutSetting *> original = m_manager.GetOperations();
    for (const auto &m : moves) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(m.from).arg(m.to).toStdString());
        m_manager.MoveOperation(m.from, m.to);
        EXPECT_EQ(Names(), m.expected);
        // Restore the order as an undo record does.
        m_manager.ReorderAt({ 0, 1, 2 }, original);
        EXPECT_EQ(Names(), QStringList({ "A", "B", "C" }));
    }

    // An order that would drop or repeat an operation is refused.
    m_manager.ReorderAt({ 0 }, { original.at(1) });
    EXPECT_EQ(Names(), QStringList({ "A", "B", "C" }));
    m_manager.ReorderAt({ 0, 1, 2 }, { original.at(2), original.at(1), original.at(0) });
    EXPECT_EQ(Names(), QStringList({ "C", "B", "A" }));

    auto *d = new CountingCut("D");
    m_manager.AddOperation(d, 1);
    EXPECT_EQ(Names(), QStringList({ "C", "D", "B", "A" }));
    auto *e = new CountingCut("E");
    m_manager.AddOperation(e, 9);
    EXPECT_FALSE(m_manager.IsMember(e));
    delete e;
}

TEST_F(OperationsManagerTest, OperationsForAShapeComeInAStableOrder)
{
    BoxShape shape;
    CountingCut *on1 = NewCut("on1");
    CountingCut *off1 = NewCut("off1", false);
    CountingCut *on2 = NewCut("on2");
    CountingCut *off2 = NewCut("off2", false);
    NewCut("unlinked");
    m_manager.Link(&shape, QList<CutSetting *> { on2, off2, on1, off1 });

    // Output-off first, each group in list order, whatever the link order.
    const QList<CutSetting *> expected { off1, off2, on1, on2 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_manager.GetOperationsForShape(&shape, false), expected);
    // The shape's operation is the first output one.
    EXPECT_EQ(m_manager.GetCutForShape(&shape), on1);

    m_manager.MoveOperation(2, 0);
    EXPECT_EQ(m_manager.GetCutForShape(&shape), on2);
    EXPECT_EQ(m_manager.GetOperationsForShape(&shape, false),
              (QList<CutSetting *> { off1, off2, on2, on1 }));
}

TEST_F(OperationsManagerTest, OperationsCanTakeShapesByLayer)
{
    Layer three(3);
    Layer four(4);
    BoxShape onThree;
    BoxShape onFour;
    BoxShape noLayer;
    onThree.SetLayer(&three);
    onFour.SetLayer(&four);
    noLayer.SetLayer(nullptr);
    CountingCut *byLayer = NewCut("by layer");
    byLayer->doAutoUseLayer = true;
    byLayer->autoUseLayer = 3;

    EXPECT_EQ(m_manager.GetOperationsForShape(&onThree, true), QList<CutSetting *> { byLayer });
    EXPECT_TRUE(m_manager.GetOperationsForShape(&onThree, false).isEmpty());
    EXPECT_TRUE(m_manager.GetOperationsForShape(&onFour, true).isEmpty());
    EXPECT_TRUE(m_manager.GetOperationsForShape(&noLayer, true).isEmpty());
    EXPECT_EQ(m_manager.GetCutForShape(&onThree), byLayer);
    EXPECT_EQ(m_manager.GetCutForShape(&onFour), nullptr);

    // Linked and matched: listed once.
    m_manager.Link(&onThree, byLayer);
    EXPECT_EQ(m_manager.GetOperationsForShape(&onThree, true), QList<CutSetting *> { byLayer });

    byLayer->doAutoUseLayer = false;
    EXPECT_EQ(m_manager.GetOperationsForShape(&onThree, true), QList<CutSetting *> { byLayer });
    m_manager.Unlink(byLayer, &onThree);
    EXPECT_TRUE(m_manager.GetOperationsForShape(&onThree, true).isEmpty());
}

TEST_F(OperationsManagerTest, ExchangeMovesTheLinksToTheReplacement)
{
    BoxShape from;
    BoxShape to;
    CountingCut *first = NewCut("first");
    CountingCut *second = NewCut("second");
    CountingCut *stale = NewCut("stale");
    m_manager.Link(&from, QList<CutSetting *> { first, second });
    m_manager.Link(&to, stale);

    m_manager.Exchange(&from, &to);
    EXPECT_EQ(m_manager.GetOperationsForShape(&to, false), (QList<CutSetting *> { first, second }));
    EXPECT_TRUE(m_manager.GetOperationsForShape(&from, false).isEmpty());
    EXPECT_EQ(m_manager.GetShapesForOperation(first), QList<Shape *> { &to });
    EXPECT_EQ(m_manager.GetShapesForOperation(second), QList<Shape *> { &to });
    // to's former link went both ways.
    EXPECT_TRUE(m_manager.GetShapesForOperation(stale).isEmpty());
    ExpectLinksSymmetric({ &from, &to });

    // Nothing to move: nothing changes.
    m_manager.Exchange(&from, &to);
    EXPECT_EQ(m_manager.GetOperationsForShape(&to, false).size(), 2);
}

TEST_F(OperationsManagerTest, ToolsAreKeyedByContent)
{
    CountingCut *a = NewCut("a");
    CountingCut *b = NewCut("b");
    CountingCut *c = NewCut("c");
    c->tool.diameterMm = 6.0f;
    c->tool.CalculateHash();
    b->tool.name = QStringLiteral("same as a");
    a->tool.name = QStringLiteral("same as a");
    // The hash is recomputed before it is used as the key.
    QMap<QByteArray, cncToolDef> tools = m_manager.GetTools();
    ASSERT_EQ(tools.size(), 2);
    EXPECT_TRUE(tools.contains(a->tool.hash));
    EXPECT_EQ(tools.value(c->tool.hash).diameterMm, 6.0f);
    EXPECT_EQ(tools.value(a->tool.hash).name, QStringLiteral("same as a"));
}

TEST_F(OperationsManagerTest, ResetDeletesTheOperationsAndUncacheAllReachesEach)
{
    bool deleted = false;
    auto *watched = new WatchedCut(&deleted);
    CountingCut *counted = NewCut("counted");
    m_manager.AddOperation(watched);
    BoxShape shape;
    m_manager.Link(&shape, counted);
    const int before = counted->uncached;
    m_manager.UncacheAll();
    EXPECT_EQ(counted->uncached, before + 1);

    m_manager.Reset();
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(m_manager.GetOperations().isEmpty());
    EXPECT_FALSE(m_manager.HasLinks(&shape));
}

TEST_F(OperationsManagerTest, LinksStaySymmetricThroughAnyEditSequence)
{
    std::vector<std::unique_ptr<BoxShape>> owned;
    QList<Shape *> shapes;
    for (int i = 0; i < 12; ++i) {
        owned.push_back(std::make_unique<BoxShape>());
        shapes.append(owned.back().get());
    }
    QList<CutSetting *> ops;
    for (int i = 0; i < 5; ++i)
        ops.append(NewCut(QString::number(i), i % 2 == 0));

    QRandomGenerator random(1234);
    for (int step = 0; step < 400; ++step) {
        Shape *shape = shapes.at(random.bounded(int(shapes.size())));
        Shape *otherShape = shapes.at(random.bounded(int(shapes.size())));
        CutSetting *op = ops.at(random.bounded(int(ops.size())));
        switch (random.bounded(6)) {
        case 0:
        case 1:
            m_manager.Link(shape, op);
            break;
        case 2:
            m_manager.Unlink(op, shape);
            break;
        case 3:
            m_manager.Unlink(shape, random.bounded(2) ? op : nullptr);
            break;
        case 4:
            m_manager.Unlink_Direct(shape);
            break;
        case 5:
            m_manager.Exchange(shape, otherShape);
            break;
        }
    }
    ExpectLinksSymmetric(shapes);
    qsizetype links = 0;
    for (CutSetting *op : std::as_const(ops))
        links += m_manager.GetShapesForOperation(op).size();
    EXPECT_GT(links, 0); // the sequence left something to check
}
