#include "undo/UndoSystem.h"

#include "ToolEventRecorder.h"

#include "core/Globs.h"
#include "undo/UndoGroup.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The document of these tests: one integer, and a log of the steps taken.
struct Doc {
    int value = 0;
    std::vector<std::string> log;
    std::set<std::string> alive;
};

// A record that adds delta to the document when applied. Records of the
// same non-zero type merge by summing; a record marked cancelling cancels out
// against a previous record of opposite delta.
class Probe : public UndoNode {
public:
    Probe(Doc &doc, std::string name, int delta, UndoNodeType type = UndoType_None,
          bool onlyVerts = false)
        : m_doc(doc)
        , m_name(std::move(name))
        , m_delta(delta)
        , m_type(type)
        , m_onlyVerts(onlyVerts)
    {
        m_doc.alive.insert(m_name);
        Redo();
    }
    ~Probe() override { m_doc.alive.erase(m_name); }

    QString GetName() const override { return QString::fromStdString(m_name); }
    void Undo() override
    {
        m_doc.value -= m_delta;
        m_doc.log.push_back("undo " + m_name);
    }
    void Redo() override
    {
        m_doc.value += m_delta;
        m_doc.log.push_back("redo " + m_name);
    }
    UndoNodeType GetType() const override { return m_type; }
    bool OnlyMovesVerts() const override { return m_onlyVerts; }
    bool CancelsOut(UndoNode *previous) override
    {
        auto *other = dynamic_cast<Probe *>(previous);
        return cancels && other && other->m_delta == -m_delta;
    }
    bool MergeWith(UndoNode *previous) override
    {
        auto *other = dynamic_cast<Probe *>(previous);
        if (!other || other->m_type != m_type || m_type != UndoType_MoveShapes)
            return false;
        m_delta += other->m_delta;
        return true;
    }

    bool cancels = false;

private:
    Doc &m_doc;
    std::string m_name;
    int m_delta;
    UndoNodeType m_type;
    bool m_onlyVerts;
};

std::vector<std::string> Names(const MinList &list)
{
    std::vector<std::string> names;
    for (MinNode *node = list.head; node; node = node->next)
        names.push_back(static_cast<UndoNode *>(node)->GetName().toStdString());
    return names;
}

constexpr UndoNodeType Move = UndoType_MoveShapes;
constexpr UndoNodeType Del = UndoType_DeleteShapes;

struct Script {
    const char *name;
    // Builds the history; returns after the step whose events are checked
    // (events are cleared by calling `mark`).
    std::function<void(UndoSystem &, Doc &, const std::function<void()> &mark)> run;
    int value;
    std::vector<std::string> undo; // names, newest first
    std::vector<std::string> redo;
    std::vector<int> events; // sent after mark(); unchecked when mark is not called
};

const std::vector<Script> kScripts = {
    { "NullKeepsRedoAndSendsNothing",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "a", 1));
          u.Undo();
          mark();
          u.AddUndo(nullptr);
      },
      0,
      {},
      { "a" },
      {} },
    { "AddClearsRedo",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "a", 1));
          u.Undo();
          mark();
          u.AddUndo(new Probe(d, "b", 2));
      },
      2,
      { "b" },
      {},
      { LE_REDRAW, LE_UNDO_STATE } },
    { "CancellingPairLeavesNeitherAndClearsRedo",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "keep", 100));
          u.AddUndo(new Probe(d, "gone", 1));
          u.Undo();
          u.Redo();
          u.AddUndo(new Probe(d, "x", 7));
          u.Undo(); // x waits in the redo list
          auto *cancel = new Probe(d, "create", 5, Del);
          u.AddUndo(cancel);
          auto *opposite = new Probe(d, "delete", -5, Del);
          opposite->cancels = true;
          mark();
          u.AddUndo(opposite);
      },
      101,
      { "gone", "keep" },
      {},
      { LE_REDRAW, LE_UNDO_STATE } },
    { "TypeZeroNeverMerges",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "plain", 1));
          mark();
          u.AddUndo(new Probe(d, "move", 2, Move));
      },
      3,
      { "move", "plain" },
      {},
      { LE_REDRAW, LE_UNDO_STATE } },
    { "SameTypeMerges",
      [](UndoSystem &u, Doc &d, auto) {
          u.AddUndo(new Probe(d, "m1", 1, Move));
          u.AddUndo(new Probe(d, "m2", 2, Move));
          u.Undo();
      },
      0,
      {},
      { "m2" },
      {} },
    { "FreshGroupMergesWithNothingOutside",
      [](UndoSystem &u, Doc &d, auto) {
          u.AddUndo(new Probe(d, "m1", 1, Move));
          u.BeginGroup();
          u.AddUndo(new Probe(d, "m2", 2, Move));
          u.AddUndo(new Probe(d, "m3", 4, Move)); // merges with m2 inside
          u.AddUndo(new Probe(d, "p", 8));
          u.EndGroup();
      },
      15,
      { "p", "m1" },
      {},
      {} },
    { "NamedGroupKeepsName",
      [](UndoSystem &u, Doc &d, auto) {
          u.BeginGroup();
          u.SetGroupName("Named");
          u.AddUndo(new Probe(d, "a", 1));
          u.AddUndo(new Probe(d, "b", 2));
          u.EndGroup();
      },
      3,
      { "Named" },
      {},
      {} },
    { "LoneChildLeavesGroupAndMerges",
      [](UndoSystem &u, Doc &d, auto) {
          u.AddUndo(new Probe(d, "m1", 1, Move));
          u.BeginGroup();
          u.SetGroupName("ignored");
          u.AddUndo(new Probe(d, "m2", 2, Move));
          u.EndGroup();
      },
      3,
      { "m2" },
      {},
      {} },
    { "EmptyGroupChangesNothing",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "a", 1));
          u.Undo();
          mark();
          u.BeginGroup();
          u.EndGroup();
      },
      0,
      {},
      { "a" },
      {} },
    { "UndoRedoSendEvents",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "a", 1));
          mark();
          u.Undo();
          u.Redo();
      },
      1,
      { "a" },
      {},
      { LE_REDRAW, LE_UNDO_REDO_DONE, LE_REDRAW, LE_UNDO_REDO_DONE } },
    { "EmptyListsDoNothing",
      [](UndoSystem &u, Doc &, auto mark) {
          mark();
          u.Undo();
          u.Redo();
          u.CombineWithPrevious();
          EXPECT_FALSE(u.RemoveHeadOfType(Move));
      },
      0,
      {},
      {},
      {} },
    { "RemoveHeadOfTypeTakesRedoWhenUndoTopDiffers",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "warp", 1, UndoType_ChangeWarpPoints));
          u.Undo();
          u.BeginGroup();
          u.EndGroup();
          u.AddUndo(nullptr);
          u.Redo(); // the redo list survived the empty group and the null record
          u.AddUndo(new Probe(d, "other", 2));
          u.AddUndo(new Probe(d, "warp2", 4, UndoType_ChangeWarpPoints));
          u.Undo();
          mark();
          EXPECT_TRUE(u.RemoveHeadOfType(UndoType_ChangeWarpPoints));
          EXPECT_FALSE(u.RemoveHeadOfType(UndoType_ChangeWarpPoints));
      },
      3,
      { "other", "warp" },
      {},
      {} },
    { "CombineTwoPlainRecordsNamedAfterOlder",
      [](UndoSystem &u, Doc &d, auto) {
          u.AddUndo(new Probe(d, "older", 1));
          u.AddUndo(new Probe(d, "newer", 2));
          u.CombineWithPrevious();
          u.Undo();
      },
      0,
      {},
      { "older" },
      {} },
    { "AppendWrapsPlainStep",
      [](UndoSystem &u, Doc &d, auto mark) {
          u.AddUndo(new Probe(d, "first", 1));
          u.Undo();
          u.AddUndo(new Probe(d, "base", 2));
          u.AddUndo(nullptr);
          u.Undo();
          u.Redo();
          mark();
          u.AppendUndo(new Probe(d, "extra", 4));
      },
      6,
      { "base" },
      {},
      {} },
};

class UndoSystemScriptTest : public testing::TestWithParam<Script> { };

TEST_P(UndoSystemScriptTest, ListsValueAndEvents)
{
    const Script &script = GetParam();
    Doc doc;
    {
        UndoSystem system;
        ToolEventRecorder events;
        bool marked = false;
        script.run(system, doc, [&] {
            events.clear();
            marked = true;
        });
        EXPECT_EQ(doc.value, script.value);
        EXPECT_EQ(Names(system.UndoList()), script.undo);
        EXPECT_EQ(Names(system.RedoList()), script.redo);
        if (marked) {
            EXPECT_EQ(events.codes(), script.events);
        }
        // Undoing everything gives back the empty document.
        while (system.CanUndo())
            system.Undo();
        EXPECT_EQ(doc.value, 0);
    }
    EXPECT_TRUE(doc.alive.empty()) << "records outlived the system";
}

INSTANTIATE_TEST_SUITE_P(All, UndoSystemScriptTest, testing::ValuesIn(kScripts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UndoSystemTest, GroupUndoesNewestFirstAndRedoesOldestFirst)
{
    Doc doc;
    UndoSystem system;
    system.BeginGroup();
    system.AddUndo(new Probe(doc, "a", 1));
    system.AddUndo(new Probe(doc, "b", 2));
    system.EndGroup();
    EXPECT_EQ(system.GetUndoName(), "b");
    doc.log.clear();
    system.Undo();
    system.Redo();
    EXPECT_EQ(doc.log, (std::vector<std::string> { "undo b", "undo a", "redo a", "redo b" }));
}

TEST(UndoSystemTest, OnlyMovesVertsOfGroupsAndLastStep)
{
    Doc doc;
    UndoGroup empty;
    EXPECT_FALSE(empty.OnlyMovesVerts());

    UndoSystem system;
    system.BeginGroup();
    system.AddUndo(new Probe(doc, "v1", 1, UndoType_None, true));
    system.AddUndo(new Probe(doc, "v2", 1, UndoType_None, true));
    system.EndGroup();
    system.Undo();
    EXPECT_TRUE(system.lastOnlyMovesVerts);

    system.Redo();
    system.BeginGroup();
    system.AddUndo(new Probe(doc, "v3", 1, UndoType_None, true));
    system.AddUndo(new Probe(doc, "other", 1));
    system.EndGroup();
    system.Undo();
    EXPECT_FALSE(system.lastOnlyMovesVerts);
}

TEST(UndoSystemTest, MaximumDepthTrimsOldestSteps)
{
    Doc doc;
    UndoSystem system;
    system.SetMaxUndo(3);
    for (const char *name : { "1", "2", "3", "4" })
        system.AddUndo(new Probe(doc, name, 1));
    EXPECT_EQ(Names(system.UndoList()), (std::vector<std::string> { "4", "3", "2" }));
    EXPECT_EQ(doc.alive.count("1"), 0u);
    system.SetMaxUndo(1);
    EXPECT_EQ(Names(system.UndoList()), (std::vector<std::string> { "4" }));
    EXPECT_EQ(doc.value, 4) << "trimming keeps the document as it is";
}

TEST(UndoSystemTest, PurgeLeavesOpenGroupOpen)
{
    Doc doc;
    UndoSystem system;
    system.AddUndo(new Probe(doc, "a", 1));
    system.AddUndo(new Probe(doc, "b", 1));
    system.Undo();
    ToolEventRecorder events;
    system.BeginGroup();
    system.Purge();
    EXPECT_FALSE(system.CanUndo());
    EXPECT_FALSE(system.CanRedo());
    EXPECT_EQ(system.OpenGroupCount(), 1);
    EXPECT_TRUE(events.codes().empty());
    system.AddUndo(new Probe(doc, "c", 1));
    system.AddUndo(new Probe(doc, "d", 1));
    system.EndGroup();
    EXPECT_EQ(system.GetUndoName(), "d");
    EXPECT_EQ(system.UndoList().count, 1);
}

TEST(UndoSystemTest, CombineJoinsIntoExistingGroups)
{
    Doc doc;
    UndoSystem system;
    system.BeginGroup();
    system.SetGroupName("G");
    system.AddUndo(new Probe(doc, "g1", 1));
    system.AddUndo(new Probe(doc, "g2", 1));
    system.EndGroup();
    system.AddUndo(new Probe(doc, "n", 1));
    system.CombineWithPrevious();
    ASSERT_EQ(system.UndoList().count, 1);
    auto *group = static_cast<UndoGroup *>(system.UndoList().head);
    EXPECT_EQ(group->GetName(), "G");
    EXPECT_EQ(Names(group->children), (std::vector<std::string> { "n", "g2", "g1" }));

    // A plain older step joins a newer group as its oldest child.
    system.AddUndo(new Probe(doc, "p", 1));
    system.BeginGroup();
    system.AddUndo(new Probe(doc, "h1", 1));
    system.AddUndo(new Probe(doc, "h2", 1));
    system.EndGroup();
    system.CombineWithPrevious();
    group = static_cast<UndoGroup *>(system.UndoList().head);
    EXPECT_EQ(Names(group->children), (std::vector<std::string> { "h2", "h1", "p" }));
    EXPECT_EQ(system.UndoList().count, 2);
}

TEST(UndoSystemTest, EndGroupWithoutOpenGroupIsIgnored)
{
    Doc doc;
    UndoSystem system;
    system.AddUndo(new Probe(doc, "a", 1));
    system.EndGroup();
    EXPECT_EQ(Names(system.UndoList()), (std::vector<std::string> { "a" }));
}

TEST(UndoSystemTest, GlobalSystemIsOne)
{
    EXPECT_EQ(Globs::Undo(), Globs::Undo());
    EXPECT_NE(Globs::Undo(), nullptr);
}

} // namespace
