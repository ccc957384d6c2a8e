#include "undo/UndoOperationRecords.h"

#include "UndoProjectFixture.h"

#include "core/Globs.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/Cut_Kinds.h"
#include "operations/LinkInfo.h"
#include "undo/UndoSystem.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A profile whose chain takes drills before it and pockets after it.
class ChainProfile : public Cut_Profile {
public:
    QList<LinkInfo> AllowedLinkInfo() const override
    {
        LinkInfo before;
        before.type = Drill;
        before.prepend = true;
        LinkInfo after;
        after.type = Pocket;
        after.prepend = false;
        return { before, after };
    }
};

// Counts its own destruction, to see who deletes an operation.
class CountedProfile : public Cut_Profile {
public:
    explicit CountedProfile(int &deaths)
        : m_deaths(deaths)
    {
    }
    ~CountedProfile() override { ++m_deaths; }

private:
    int &m_deaths;
};

class UndoOperationRecordsTest : public UndoProjectFixture {
public:
    const QList<CutSetting *> &ops() const { return ENG.operations->GetOperations(); }
    CutSetting *add(CutSetting *op, const QList<Shape *> &shapes = {})
    {
        ENG.operations->AddOperation(op);
        if (!shapes.isEmpty())
            ENG.operations->Link(shapes, op);
        return op;
    }
    int shapeCount(CutSetting *op) const
    {
        return int(ENG.operations->GetShapesForOperation(op).size());
    }
    // The chain of op from its first to its last operation, as list indices.
    QList<int> chainOf(CutSetting *op) const
    {
        CutSetting *first = op;
        for (int guard = 0; first->GetPrevLink() && guard < 100; ++guard)
            first = first->GetPrevLink();
        QList<int> chain;
        for (CutSetting *c = first; c && chain.size() < 100; c = c->GetNextLink())
            chain.append(int(ops().indexOf(c)));
        return chain;
    }
};

} // namespace

TEST_F(UndoOperationRecordsTest, AddedOperationBelongsToWhoeverHoldsIt)
{
    PathShape *rect = addRect(0, 0, 10, 10);
    int deaths = 0;
    auto *op = new CountedProfile(deaths);
    undo().AddUndo(new UndoAddCutOperation(op, { rect }, -1));
    ASSERT_EQ(ops(), (QList<CutSetting *> { op }));
    EXPECT_EQ(shapeCount(op), 1);
    undo().Undo();
    EXPECT_TRUE(ops().isEmpty());
    EXPECT_EQ(shapeCount(op), 0);
    undo().Redo();
    EXPECT_EQ(shapeCount(op), 1);
    undo().Purge();
    EXPECT_EQ(deaths, 0) << "applied: the manager owns it";

    auto *second = new CountedProfile(deaths);
    undo().AddUndo(new UndoAddCutOperation(second, {}, 0));
    EXPECT_EQ(ops().indexOf(second), 0);
    undo().Undo();
    undo().Purge();
    EXPECT_EQ(deaths, 1) << "undone: the record deletes it";
}

TEST_F(UndoOperationRecordsTest, LinkedAddGoesNextToItsNeighbour)
{
    CutSetting *first = add(new Cut_Profile);
    CutSetting *primary = add(new ChainProfile);
    CutSetting *last = add(new Cut_Profile);
    auto *drill = new Cut_Drill;
    undo().AddUndo(new UndoAddLinkedCutOperation(drill, primary, true, {}));
    EXPECT_EQ(ops(), (QList<CutSetting *> { first, drill, primary, last }));
    auto *pocket = new Cut_Pocket;
    undo().AddUndo(new UndoAddLinkedCutOperation(pocket, primary, true, {}));
    EXPECT_EQ(ops(), (QList<CutSetting *> { first, drill, primary, pocket, last }));
    EXPECT_TRUE(primary->isPrimary);
    EXPECT_EQ(chainOf(primary), (QList<int> { 1, 2, 3 }));

    undo().Undo();
    undo().Undo();
    EXPECT_EQ(ops(), (QList<CutSetting *> { first, primary, last }));
    EXPECT_FALSE(primary->IsLinked());
    EXPECT_FALSE(primary->isPrimary);
    undo().Redo();
    EXPECT_EQ(ops(), (QList<CutSetting *> { first, drill, primary, last }));
    EXPECT_EQ(drill->GetNextLink(), primary);
}

TEST_F(UndoOperationRecordsTest, DeletedOperationReturnsToSlotShapesAndChain)
{
    PathShape *a = addRect(0, 0, 10, 10);
    PathShape *b = addRect(20, 0, 10, 10);
    // Chain: d0 <-> P <-> d2 <-> d3 in list slots 0..3, plus a loose one.
    CutSetting *d0 = add(new Cut_Profile, { a });
    CutSetting *primary = add(new Cut_Profile, { a, b });
    CutSetting *d2 = add(new Cut_Profile);
    CutSetting *d3 = add(new Cut_Profile);
    CutSetting *loose = add(new Cut_Profile, { b });
    const auto link = [](CutSetting *x, CutSetting *y) {
        x->SetNextLink(y);
        y->SetPrevLink(x);
    };
    link(d0, primary);
    link(primary, d2);
    link(d2, d3);
    primary->isPrimary = true;
    const QList<CutSetting *> before = ops();

    struct Case {
        const char *name;
        CutSetting *victim;
        QList<int> chainAfterUndo;
    };
    const Case cases[] = {
        { "loose", loose, { 0, 1, 2, 3 } },
        { "after the primary", d2, { 0, 1, 2, 3 } },
        // Only whether the primary was its previous link is kept: it comes
        // back right before the primary.
        { "far end", d3, { 0, 3, 1, 2 } },
        { "the primary itself", primary, { 0, 1, 2, 3 } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int shapes = shapeCount(c.victim);
        undo().AddUndo(new UndoDeleteCutOperation(c.victim));
        EXPECT_FALSE(ops().contains(c.victim));
        EXPECT_FALSE(c.victim->IsLinked());
        for (CutSetting *op : ops()) {
            EXPECT_NE(op->GetNextLink(), c.victim);
            EXPECT_NE(op->GetPrevLink(), c.victim);
        }
        undo().Undo();
        EXPECT_EQ(ops(), before) << "list slots";
        EXPECT_EQ(shapeCount(c.victim), shapes);
        if (c.victim != loose) {
            EXPECT_EQ(chainOf(primary), c.chainAfterUndo);
            EXPECT_TRUE(primary->isPrimary);
        }
        for (CutSetting *op : ops()) {
            EXPECT_NE(op->GetNextLink(), op) << "never its own link";
            EXPECT_NE(op->GetPrevLink(), op);
        }
        // Back to the original chain for the next case.
        link(d0, primary);
        link(primary, d2);
        link(d2, d3);
        d3->SetNextLink(nullptr);
        d0->SetPrevLink(nullptr);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(UndoOperationRecordsTest, DepthEditsMergeOnlyForOneOperation)
{
    auto *one = static_cast<Cut_Cnc *>(add(new Cut_Profile));
    auto *two = static_cast<Cut_Cnc *>(add(new Cut_Profile));
    one->finalDepth = 1;
    two->finalDepth = 2;
    undo().AddUndo(new UndoChangeOperationFinalDepth(one, 3, -1));
    undo().AddUndo(new UndoChangeOperationFinalDepth(one, 4, 40));
    EXPECT_EQ(undo().UndoList().count, 1);
    undo().AddUndo(new UndoChangeOperationFinalDepth(two, 5, -1));
    undo().AddUndo(new UndoChangeOperationStartDepth(two, 0.5f, -1));
    EXPECT_EQ(undo().UndoList().count, 3);
    EXPECT_EQ(one->finalDepth, 4.0f);
    EXPECT_EQ(one->finalDepth_pcnt, 40.0f);

    undo().Undo();
    undo().Undo();
    EXPECT_EQ(two->finalDepth, 2.0f);
    undo().Undo();
    EXPECT_EQ(one->finalDepth, 1.0f) << "one step back to before the first edit";
    EXPECT_EQ(one->finalDepth_pcnt, -1.0f);
}

TEST_F(UndoOperationRecordsTest, FieldRecordsKeepOrDropTheToolpaths)
{
    auto *op = static_cast<Cut_Cnc *>(add(new Cut_Profile));
    op->description = QStringLiteral("cached"); // cleared with the toolpaths
    undo().AddUndo(new UndoChangeCutSetting_cnc(op, UndoChangeCutSetting_cnc::Output, false));
    EXPECT_FALSE(op->doOutput);
    EXPECT_EQ(op->description, QStringLiteral("cached"));
    undo().Undo();
    EXPECT_TRUE(op->doOutput);

    undo().AddUndo(new UndoChangeCutSetting_cnc(op, UndoChangeCutSetting_cnc::TabsEnabled, true));
    EXPECT_TRUE(op->tabsEnabled());
    EXPECT_TRUE(op->description.isEmpty());
    undo().Undo();
    EXPECT_FALSE(op->tabsEnabled());

    // The tool of three operations, each given back its own.
    QList<CutSetting *> three { op, add(new Cut_Pocket), add(new Cut_Drill) };
    for (int i = 0; i < 3; ++i)
        three.at(i)->tool.diameterMm = float(i + 1);
    cncToolDef tool;
    tool.diameterMm = 9;
    undo().AddUndo(new UndoChangeCutSetting_cnc(three, UndoChangeCutSetting_cnc::Tool, tool));
    for (CutSetting *o : three)
        EXPECT_EQ(o->tool.diameterMm, 9.0f);
    undo().Undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three.at(i)->tool.diameterMm, float(i + 1));
}

TEST_F(UndoOperationRecordsTest, ReplacedSettingsKeepTheWholeKind)
{
    PathShape *rect = addRect(0, 0, 10, 10);
    auto *live = static_cast<Cut_Pocket *>(add(new Cut_Pocket, { rect }));
    live->name = QStringLiteral("before");
    auto *edited = static_cast<Cut_Pocket *>(live->Copy());
    edited->name = QStringLiteral("after");
    edited->finalDepth = 7;
    const QByteArray kindBefore = QJsonDocument(live->toJson(false)).toJson();
    undo().AddUndo(new UndoReplaceCutSetting_CNC(live, edited));
    EXPECT_EQ(ops().indexOf(live), 0);
    EXPECT_EQ(live->name, QStringLiteral("after"));
    EXPECT_EQ(live->finalDepth, 7.0f);
    EXPECT_EQ(shapeCount(live), 1);
    undo().Undo();
    EXPECT_EQ(QJsonDocument(live->toJson(false)).toJson(), kindBefore);
}

TEST_F(UndoOperationRecordsTest, OrderShapesAndChainReorderUndo)
{
    PathShape *a = addRect(0, 0, 10, 10);
    PathShape *b = addRect(20, 0, 10, 10);
    CutSetting *x = add(new Cut_Profile, { a });
    CutSetting *y = add(new Cut_Profile);
    CutSetting *z = add(new Cut_Profile);
    CutSetting *w = add(new Cut_Profile);

    undo().AddUndo(new UndoChangeOperationOrder(0, 2));
    EXPECT_EQ(ops(), (QList<CutSetting *> { y, z, x, w }));
    undo().Undo();
    EXPECT_EQ(ops(), (QList<CutSetting *> { x, y, z, w }));

    undo().AddUndo(new UndoChangeCutOperationShapes(x, { b }));
    EXPECT_EQ(ENG.operations->GetShapesForOperation(x), QList<Shape *> { b });
    undo().Undo();
    EXPECT_EQ(ENG.operations->GetShapesForOperation(x), QList<Shape *> { a });

    // A chain x -> z -> w in slots 0, 2, 3 becomes w -> x -> z.
    x->SetNextLink(z);
    z->SetPrevLink(x);
    z->SetNextLink(w);
    w->SetPrevLink(z);
    undo().AddUndo(new UndoReorderLinkedOps({ 0, 2, 3 }, { x, z, w }, { w, x, z }));
    EXPECT_EQ(ops(), (QList<CutSetting *> { w, y, x, z }));
    EXPECT_EQ(chainOf(w), (QList<int> { 0, 2, 3 }));
    undo().Undo();
    EXPECT_EQ(ops(), (QList<CutSetting *> { x, y, z, w }));
    EXPECT_EQ(chainOf(x), (QList<int> { 0, 2, 3 }));
    EXPECT_EQ(x->GetPrevLink(), nullptr);
    EXPECT_EQ(w->GetNextLink(), nullptr);
}

TEST_F(UndoOperationRecordsTest, PageOverrideRecordOnlyRecordsUntilUndone)
{
    project->AddPage();
    Project::PageSettings s;
    s.stockWidth = 321;
    s.stockHeight = 123;
    project->SetPageOverrides(1, s); // the dialog applied it
    undo().AddUndo(new UndoChangeCncPageOverride(1, false, {}, true, s));
    EXPECT_TRUE(project->PageHasOverrides(1));
    undo().Undo();
    EXPECT_FALSE(project->PageHasOverrides(1));
    undo().Redo();
    EXPECT_EQ(project->GetPageSettings(1).stockWidth, 321.0f);
}

TEST_F(UndoOperationRecordsTest, ProjectSetupRecordFindsItsDeviceByGuid)
{
    auto *device = new UserDeviceDef;
    device->GUID = QStringLiteral("{device-1}");
    prefs().DeviceList = { device };
    CNCProjectSetup before = project->cncSetup;
    CNCProjectSetup after = before;
    after.safeZ = 44;
    project->SetCNCProjectSetup(after); // the dialog applied it
    CNCProjectSetup oldDefaults;
    oldDefaults.safeZ = 12;
    undo().AddUndo(new UndoChangeCncBaseSetup(before, after, device, oldDefaults, device, after));
    EXPECT_EQ(project->cncSetup.safeZ, 44.0f) << "building it changes nothing";
    undo().Undo();
    EXPECT_EQ(project->cncSetup.safeZ, before.safeZ);
    float stored = 0;
    EXPECT_TRUE(device->Get(QLatin1StringView("Project_SafeZ"), stored));
    EXPECT_EQ(stored, 12.0f);

    // The device is gone: the project still follows, nothing dangles.
    prefs().DeviceList.clear();
    delete device;
    undo().Redo();
    EXPECT_EQ(project->cncSetup.safeZ, 44.0f);
}
