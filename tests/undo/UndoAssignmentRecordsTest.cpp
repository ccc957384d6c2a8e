#include "undo/UndoAssignmentRecords.h"

#include "UndoProjectFixture.h"

#include "core/Globs.h"
#include "operations/Cut_Kinds.h"
#include "undo/UndoSystem.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class UndoAssignmentRecordsTest : public UndoProjectFixture { };

} // namespace

TEST_F(UndoAssignmentRecordsTest, FirstTabEnablesTheOperationsTabsUntilUndone)
{
    PathShape *rect = addRect(0, 0, 10, 10);
    CutSetting *profile = addOperation({ rect }, new Cut_Profile);
    ASSERT_FALSE(profile->tabsEnabled());
    undo().AddUndo(new UndoChangeTabs(rect, UndoChangeTabs::AddTab, Point2(5, 0)));
    EXPECT_TRUE(profile->tabsEnabled());
    EXPECT_EQ(rect->tabs.size(), 1);
    undo().Undo();
    EXPECT_FALSE(profile->tabsEnabled());
    EXPECT_TRUE(rect->tabs.isEmpty());
    undo().Redo();
    EXPECT_TRUE(profile->tabsEnabled());

    // Removing all disables them; undo gives the tab back.
    undo().AddUndo(new UndoChangeTabs(rect, UndoChangeTabs::RemoveAll));
    EXPECT_FALSE(profile->tabsEnabled());
    undo().Undo();
    EXPECT_TRUE(profile->tabsEnabled());
    EXPECT_EQ(rect->tabs, QList<Point2> { Point2(5, 0) });
}

TEST_F(UndoAssignmentRecordsTest, BackupRestoresTheStateItWasBuiltIn)
{
    PathShape *rect = addRect(0, 0, 10, 10);
    rect->SetTabs({ Point2(1, 0), Point2(10, 4) }, true);
    undo().BeginGroup();
    undo().AddUndo(new UndoChangeTabs(rect, UndoChangeTabs::Backup));
    undo().AddUndo(new UndoChangeTabs(rect, { Point2(0, 3) }));
    undo().AddUndo(new UndoChangeTabs(rect, UndoChangeTabs::RemoveTab, Point2(7, 7)));
    undo().EndGroup();
    EXPECT_EQ(rect->tabs, QList<Point2> { Point2(0, 3) });
    EXPECT_TRUE(rect->HasFlag(ShapeFlag::customTabs)) << "removing nothing still makes them manual";
    undo().Undo();
    EXPECT_EQ(rect->tabs, (QList<Point2> { Point2(1, 0), Point2(10, 4) }));
    EXPECT_TRUE(rect->HasFlag(ShapeFlag::customTabs));
}

TEST_F(UndoAssignmentRecordsTest, LayerFlagsPrioritiesAndHeight)
{
    undo().AddUndo(new UndoChangeLayer(layer(3), UndoChangeLayer::Hide, true));
    undo().AddUndo(new UndoChangeLayer(layer(3), UndoChangeLayer::Fade, true));
    undo().AddUndo(new UndoChangeLayer(layer(3), UndoChangeLayer::LAY_PROP(7), true));
    EXPECT_TRUE(layer(3)->hidden);
    EXPECT_TRUE(layer(3)->fade);
    undo().Undo();
    undo().Undo();
    EXPECT_FALSE(layer(3)->fade);
    undo().Undo();
    EXPECT_FALSE(layer(3)->hidden);

    CutSetting *a = addOperation({});
    CutSetting *b = addOperation({});
    a->priority = 0;
    b->priority = 1;
    undo().AddUndo(new UndoChangeCutPriority_Bulk({ a, b }, { 1, 0 }));
    EXPECT_EQ(a->priority, 1);
    undo().Undo();
    EXPECT_EQ(a->priority, 0);
    EXPECT_EQ(b->priority, 1);

    project->materialHeight = 2;
    undo().AddUndo(new UndoEditMaterialHeight(6, 2));
    EXPECT_EQ(project->materialHeight, 6.0f);
    undo().Undo();
    EXPECT_EQ(project->materialHeight, 2.0f);
}

TEST_F(UndoAssignmentRecordsTest, ReplacedSettingsSwapTheWholeKind)
{
    auto *live = static_cast<Cut_Pocket *>(addOperation({}, new Cut_Pocket));
    Cut_Pocket source;
    source.name = QStringLiteral("new");
    source.finalDepth = 8;
    source.tool.diameterMm = 4;
    const QByteArray before = QJsonDocument(live->toJson(false)).toJson();
    undo().AddUndo(new UndoReplaceCutSetting(live, source, false));
    EXPECT_EQ(live->finalDepth, 8.0f) << "a field of the kind, not of the base";
    EXPECT_EQ(live->name, QStringLiteral("new"));
    undo().Undo();
    EXPECT_EQ(QJsonDocument(live->toJson(false)).toJson(), before);
    undo().Redo();
    EXPECT_EQ(live->finalDepth, 8.0f);

    // Partial: the tool and flags only.
    undo().AddUndo(new UndoReplaceCutSetting(live, Cut_Pocket(), true));
    EXPECT_EQ(live->tool.diameterMm, Cut_Pocket().tool.diameterMm);
    EXPECT_EQ(live->finalDepth, 8.0f);
    undo().Undo();
    EXPECT_EQ(live->tool.diameterMm, 4.0f);
}
