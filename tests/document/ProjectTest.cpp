#include "document/Project.h"

#include "ProjectTestKit.h"

#include "operations/Cut_Kinds.h"

#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/LaserEvent.h"
#include "machine/device/UserDeviceDef.h"
#include "shapes/TextShape.h"

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;
using ProjectTestKit::RectPath;

namespace {

class ProjectPagesTest : public ProjectFixture {
protected:
    // n pages in total, named by default.
    void makePages(int n)
    {
        while (project->PageCount() < n)
            project->AddPage();
    }
};

} // namespace

TEST_F(ProjectPagesTest, NewProjectAndPageNames)
{
    EXPECT_EQ(project->PageCount(), 1);
    EXPECT_EQ(project->PageRawName(0), QStringLiteral("Page 1"));
    EXPECT_EQ(project->CurrentPage(), 0);
    EXPECT_TRUE(project->IsNewAndEmpty());

    project->AddPageAt(1);
    EXPECT_EQ(project->PageName(1), QStringLiteral("Page 2"));
    project->SetPageName(1, QString());
    EXPECT_EQ(project->PageName(1), QStringLiteral("Page 2")); // default name counts
    EXPECT_EQ(project->AddPage(), 2);
    EXPECT_EQ(project->PageName(2), QStringLiteral("Page 3"));
    project->SetPageName(0, QStringLiteral("Page 4"));
    EXPECT_EQ(project->PageName(project->AddPage()), QStringLiteral("Page 4 (1)"));
    EXPECT_EQ(project->MakeUniquePageName(QStringLiteral("Page 2")), QStringLiteral("Page 2 (1)"));
    EXPECT_TRUE(project->PageRawName(9).isEmpty());
    EXPECT_TRUE(project->PageName(-1).isEmpty());
}

TEST_F(ProjectPagesTest, IsNewAndEmptyTurnsFalseOnAnyChange)
{
    struct Case {
        const char *name;
        std::function<void(Project &)> change;
    };
    const Case cases[] = {
        { "shape",
          [](Project &p) {
              p.AddShape(RectPath(0, 0, 1, 1), false);
              p.modified = false;
          } },
        { "notes", [](Project &p) { p.setNotes(QStringLiteral("n")); } },
        { "modified", [](Project &p) { p.modified = true; } },
        { "path", [](Project &p) { p.filePath = QStringLiteral("/tmp/a.rane"); } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        ASSERT_TRUE(p.IsNewAndEmpty());
        c.change(p);
        EXPECT_FALSE(p.IsNewAndEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(ProjectPagesTest, CurrentPageFollowsPageOperations)
{
    struct Case {
        const char *name;
        int pages, current;
        std::function<void(Project &)> op;
        int expected;
    };
    const Case cases[] = {
        { "select below range", 4, 2, [](Project &p) { p.SetCurrentPage(-5); }, 0 },
        { "select beyond range", 4, 0, [](Project &p) { p.SetCurrentPage(99); }, 3 },
        { "move over current forward", 4, 1, [](Project &p) { p.MovePage(0, 2); }, 0 },
        { "move over current back", 4, 1, [](Project &p) { p.MovePage(2, 0); }, 2 },
        { "move current", 4, 1, [](Project &p) { p.MovePage(1, 3); }, 3 },
        { "move to clamped end", 4, 0, [](Project &p) { p.MovePage(0, 42); }, 3 },
        { "remove current last", 4, 3, [](Project &p) { p.RemovePage(3); }, 2 },
        { "remove only page", 1, 0, [](Project &p) { p.RemovePage(0); }, 0 },
        { "take before current", 4, 3,
          [](Project &p) {
              Project::czPage t = p.TakePageAt(1);
              p.InsertPageAt(9, t);
          },
          2 },
        { "insert before current", 4, 2,
          [](Project &p) {
              Project::czPage t = p.TakePageAt(3);
              p.InsertPageAt(1, t);
          },
          3 },
        { "insert at current", 4, 2,
          [](Project &p) {
              Project::czPage t = p.TakePageAt(3);
              p.InsertPageAt(2, t);
          },
          2 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        while (p.PageCount() < c.pages)
            p.AddPage();
        p.SetCurrentPage(c.current);
        c.op(p);
        EXPECT_EQ(p.CurrentPage(), c.expected);
        // Only removing the last of several pages changes the count.
        const bool removes = c.op && QByteArray(c.name).startsWith("remove current");
        EXPECT_EQ(p.PageCount(), removes ? c.pages - 1 : c.pages);
        ++ran;
    }
    EXPECT_EQ(ran, 11);
}

TEST_F(ProjectPagesTest, InsertedPageAtCurrentIndexBecomesCurrent)
{
    makePages(3);
    project->SetCurrentPage(1);
    Project::czPage taken = project->TakePageAt(2);
    PathShape *marker = RectPath(0, 0, 1, 1);
    taken.shapes->AddNode(nullptr, marker);
    project->InsertPageAt(1, taken);
    EXPECT_EQ(project->FirstShape(), marker);
    EXPECT_TRUE(project->TakePageAt(7).shapes == nullptr);
    project->InsertPageAt(0, Project::czPage()); // no list: refused
    EXPECT_EQ(project->PageCount(), 3);
}

TEST_F(ProjectPagesTest, ShapeEditsAfterTakingTheLastPageAreRefused)
{
    makePages(2);
    project->SetCurrentPage(1);
    Project::czPage taken = project->TakePageAt(1);
    // The current index now points past the end.
    ASSERT_EQ(project->CurrentPage(), 1);
    PathShape *orphan = RectPath(0, 0, 1, 1);
    project->AddShape(orphan, true);
    EXPECT_EQ(orphan->next, nullptr);
    EXPECT_EQ(project->FindPageOf(orphan), -1);
    delete orphan;
    project->InsertPageAt(1, taken);
}

TEST_F(ProjectPagesTest, RemovingAShapeFromTheWrongPageLeavesBothListsIntact)
{
    makePages(2);
    PathShape *a = addRect(0, 0, 1, 1);
    PathShape *b = addRect(2, 0, 1, 1);
    project->AddShapeToPage(RectPath(5, 5, 1, 1), true, 1, false, nullptr);

    project->RemoveShapeFromPage(a, true, 1);
    EXPECT_EQ(project->PageShapes(0)->count, 2);
    EXPECT_EQ(project->PageShapes(1)->count, 1);
    EXPECT_EQ(project->FirstShape(), a);
    EXPECT_EQ(project->LastShape(), b);

    project->RemoveShape(a, true);
    EXPECT_EQ(project->PageShapes(0)->count, 1);
    EXPECT_FALSE(project->ContainsShape(a));
    delete a;
}

TEST_F(ProjectPagesTest, AddShapeAfterAnotherAndRefCounts)
{
    PathShape *a = addRect(0, 0, 1, 1, 3);
    PathShape *c = addRect(4, 0, 1, 1, 3);
    EXPECT_EQ(layer(3)->useCount, 2);
    PathShape *b = RectPath(2, 0, 1, 1);
    project->AddShape(b, false, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);

    PathShape *stray = RectPath(0, 0, 1, 1);
    PathShape *notInProject = RectPath(0, 0, 1, 1);
    project->AddShape(stray, false, notInProject); // after a shape in no page: nothing
    EXPECT_EQ(project->GetShapeCount(), 3);
    delete stray;
    delete notInProject;

    project->modified = false;
    project->pages[0].thumbnailDirty = false;
    project->RemoveShape(c, true);
    EXPECT_EQ(layer(3)->useCount, 1);
    EXPECT_TRUE(project->modified);
    EXPECT_TRUE(project->pages[0].thumbnailDirty);
    delete c;
}

// Linking a shape already on the page gives its operation the shape's use;
// deleting it takes the use back, never below zero. Unlinking moves it too.
TEST_F(ProjectPagesTest, LinkingAShapeOnThePageKeepsTheUseCountTrue)
{
    PathShape *rect = addRect(0, 0, 10, 10);
    PathShape *other = addRect(20, 0, 10, 10);
    CutSetting *op = addOperation({});
    EXPECT_EQ(op->refCount, 0);
    ENG.operations->Link(rect, op);
    EXPECT_EQ(op->refCount, 1);
    ENG.operations->Link(QList<Shape *> { rect, other }, op);
    EXPECT_EQ(op->refCount, 2) << "a second link of the same shape counts once";
    ENG.operations->Unlink(op, other);
    EXPECT_EQ(op->refCount, 1);

    project->RemoveShape(rect, true);
    EXPECT_EQ(op->refCount, 0);
    delete rect;
    // A shape off the page holds no count: linking it changes nothing.
    PathShape *loose = RectPath(0, 0, 1, 1);
    ENG.operations->Link(loose, op);
    EXPECT_EQ(op->refCount, 0);
    delete loose;
}

TEST_F(ProjectPagesTest, ShapeCountIncludesGroupMembersAtAnyDepth)
{
    addRect(0, 0, 1, 1);
    addRect(2, 0, 1, 1);
    auto *group = new GroupShape;
    for (int i = 0; i < 3; ++i)
        group->AddShape(RectPath(float(i), 5, 1, 1), false);
    project->AddShape(group, false);
    EXPECT_EQ(project->GetShapeCount(), 6);

    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    inner->AddShape(RectPath(0, 9, 1, 1), false);
    inner->AddShape(RectPath(2, 9, 1, 1), false);
    outer->AddShape(inner, false);
    outer->AddShape(RectPath(4, 9, 1, 1), false);
    project->AddShape(outer, false);
    EXPECT_EQ(project->GetShapeCount(), 6 + 1 + 4);
    // Group members are not top-level shapes.
    EXPECT_EQ(project->FindPageOf(group->FirstChild()), -1);
}

TEST_F(ProjectPagesTest, DuplicatePageNamesAndCopiesTextOnPath)
{
    PathShape *path = addRect(0, 0, 10, 10);
    auto *text = new TextShape;
    text->SetString(QStringLiteral("A"));
    text->pathShape = path;
    text->SetFlags(ShapeFlag::usesOther);
    path->usedBy = text;
    path->SetFlags(ShapeFlag::isUsed);
    project->AddShape(text, false);
    project->SetAssociation(text, path);
    Project::PageSettings overrides;
    overrides.stockWidth = 300;
    overrides.stockHeight = 200;
    project->SetPageOverrides(0, overrides);
    CutSetting *op = addOperation({ path });

    project->SetPageName(0, QStringLiteral("Cuts (2)"));
    project->AddPage();
    project->SetPageName(1, QStringLiteral("Cuts (1)"));
    ASSERT_EQ(project->DuplicatePageAt(0), 1);
    EXPECT_EQ(project->PageName(1), QStringLiteral("Cuts (3)"));
    EXPECT_TRUE(project->PageHasOverrides(1));
    EXPECT_EQ(project->pages[1].overrides.stockWidth, 300.0f);
    EXPECT_EQ(project->DuplicatePageAt(5), -1);

    auto *pathCopy = static_cast<Shape *>(project->PageShapes(1)->head);
    auto *textCopy = static_cast<TextShape *>(pathCopy->next);
    ASSERT_EQ(textCopy->GetType(), ShapeType::Text);
    EXPECT_EQ(textCopy->pathShape, pathCopy);
    EXPECT_EQ(pathCopy->usedBy, textCopy);
    EXPECT_EQ(project->GetAssociatedShape(textCopy), pathCopy);
    EXPECT_EQ(pathCopy->GetCut(), op);
    EXPECT_EQ(project->CurrentPage(), 0);
}

namespace {

class ProjectSettingsTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        while (project->PageCount() < 4)
            project->AddPage();
        Project::PageSettings s;
        s.stockWidth = 400;
        s.stockHeight = 300;
        s.thickness = 18;
        s.units = 2;
        s.safeZ = 30;
        project->SetPageOverrides(1, s);
    }
};

} // namespace

TEST_F(ProjectSettingsTest, LaterPagesInheritTheNearestOverride)
{
    EXPECT_EQ(project->ResolveSetupPage(0), -1);
    EXPECT_EQ(project->ResolveSetupPage(3), 1);
    EXPECT_EQ(project->ResolveSetupPage(99), 1);
    const float expectedWidth[] = { 100, 400, 400, 400 };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Project::PageSettings s = project->GetPageSettings(i);
        EXPECT_EQ(s.stockWidth, expectedWidth[i]);
        // The device part always comes from the project.
        EXPECT_EQ(s.units, 1);
        EXPECT_EQ(s.safeZ, 20.0f);
    }
    EXPECT_EQ(project->GetPageSettings(-1).stockWidth, 100.0f);
}

TEST_F(ProjectSettingsTest, PageSwitchAppliesDepthsAndWorkpieceSize)
{
    // Depths given as a share of the stock follow the page's thickness;
    // absolute depths stay.
    auto *share = static_cast<Cut_Profile *>(addOperation({}, new Cut_Profile));
    share->finalDepth_pcnt = 50.0f;
    auto *absolute = static_cast<Cut_Profile *>(addOperation({}, new Cut_Profile));
    absolute->finalDepth = 3.0f;
    ENG.workspace.SetWorkpieceSize(Point2(1, 1));

    project->SetCurrentPage(2);
    EXPECT_FLOAT_EQ(share->finalDepth, 9.0f);
    EXPECT_FLOAT_EQ(absolute->finalDepth, 3.0f);
    EXPECT_EQ(project->cncSetup.stockWidth, 400.0f);
    EXPECT_EQ(project->cncSetup.maxDepth, 18.0f);
    EXPECT_EQ(project->cncSetup.projUnits, 1);
    EXPECT_EQ(ENG.workspace.WorkpieceSize().x, 400.0f);
    EXPECT_EQ(ENG.workspace.WorkpieceSize().y, 300.0f);

    project->SetCurrentPage(0);
    EXPECT_FLOAT_EQ(share->finalDepth, 5.0f);
    EXPECT_EQ(ENG.workspace.WorkpieceSize().x, 100.0f);
}

TEST_F(ProjectSettingsTest, ClearOverridesResetsTheStoredRecord)
{
    project->ClearPageOverrides(2); // none there: nothing
    EXPECT_FALSE(project->PageHasOverrides(2));
    project->ClearPageOverrides(1);
    EXPECT_FALSE(project->PageHasOverrides(1));
    EXPECT_EQ(project->pages[1].overrides.safeZ, 0.0f);
    EXPECT_EQ(project->pages[1].overrides.pocketLift, 0.0f);
    EXPECT_EQ(project->GetPageSettings(3).stockWidth, 100.0f);
}

TEST_F(ProjectSettingsTest, NormalizeCopiesTheDevicePartIntoOverrides)
{
    project->baseSettings.device = QStringLiteral("Router");
    project->NormalizePageDeviceSettings();
    EXPECT_EQ(project->pages[1].overrides.device, QStringLiteral("Router"));
    EXPECT_EQ(project->pages[1].overrides.units, 1);
    EXPECT_EQ(project->pages[1].overrides.safeZ, 20.0f);
    EXPECT_EQ(project->pages[1].overrides.stockWidth, 400.0f);
}

TEST_F(ProjectSettingsTest, MirrorCorrectionMirrorsEveryPage)
{
    PathShape *first = addRect(0, 0, 10, 10);
    addRect(30, 0, 10, 10);
    project->AddShapeToPage(RectPath(0, 0, 10, 10), true, 2, false, nullptr);
    project->AddShapeToPage(RectPath(40, 0, 10, 10), true, 2, false, nullptr);
    project->mirrorFromFile = true;
    project->fileMirrorX = true;
    prefs().MirrorX = false;
    project->modified = false;

    project->CorrectMirroringForNewOrigin();
    // Page 0 spans x 0..40, so the first square moves to 30..40.
    EXPECT_NEAR(first->GetBounds()->x, 30.0f, 1e-4);
    auto *onPage2 = static_cast<Shape *>(project->PageShapes(2)->head);
    EXPECT_NEAR(onPage2->GetBounds()->x, 40.0f, 1e-4);
    EXPECT_FALSE(project->fileMirrorX);
    EXPECT_TRUE(project->modified);

    project->CorrectMirroringForNewOrigin(); // flags now agree
    EXPECT_NEAR(first->GetBounds()->x, 30.0f, 1e-4);
}

TEST_F(ProjectSettingsTest, DeleteLayerMovesItsOperationToTheLastIndex)
{
    QList<CutSetting *> palette;
    for (int i = 0; i < Layer::Count; ++i)
        palette.append(new CutSetting);
    const QList<CutSetting *> saved = ENG.cutSettingLists[0];
    ENG.cutSettingLists[0] = palette;
    addRect(0, 0, 1, 1, 4);
    addRect(2, 0, 1, 1, 5);

    int priority = -1;
    QList<Shape *> deleted;
    Project::s_deleteLayerUndo = [&](Project *, CutSetting *cut, int p, const QList<Shape *> &s) {
        EXPECT_EQ(cut, palette.at(4));
        priority = p;
        deleted = s;
    };
    project->DeleteLayer(layer(4));
    EXPECT_EQ(priority, Layer::Count - 1);
    EXPECT_EQ(deleted.size(), 1);

    Project::s_deleteLayerUndo = nullptr;
    project->DeleteLayer(layer(4));
    EXPECT_EQ(project->GetShapeCount(), 1);
    EXPECT_EQ(palette.at(4)->priority, Layer::Count - 1);
    ENG.cutSettingLists[0] = saved;
    qDeleteAll(palette);
}

namespace {

// Stands in for the main window: the notification codes it receives, with
// their pointer argument.
class ProjectEventLog : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (!IsLaserEventType(int(event->type())))
            return QObject::event(event);
        auto *withArg = dynamic_cast<LaserEvent_Arg *>(event);
        received.append({ int(event->type()), withArg ? withArg->pointerArg() : nullptr });
        return true;
    }
    QList<QPair<int, void *>> received;
};

} // namespace

TEST_F(ProjectSettingsTest, PageDeviceSwitchSavesTheDocksFirst)
{
    ProjectEventLog log;
    QObject *savedTarget = GUI.notifyTarget;
    GUI.notifyTarget = &log;
    UserDeviceDef *savedDevice = ENG.userDevice;
    auto *first = new UserDeviceDef;
    first->DisplayName = QStringLiteral("First");
    auto *second = new UserDeviceDef;
    second->DisplayName = QStringLiteral("Second");
    prefs().DeviceList = { first, second };
    ENG.userDevice = first;
    int docksSaved = 0;
    Project::s_saveDeviceDockState = [&] {
        ++docksSaved;
        EXPECT_TRUE(log.received.isEmpty()) << "the docks are saved before the switch";
    };

    struct Case {
        const char *device;
        bool switches;
    };
    const Case cases[]
        = { { "First", false }, { "Missing", false }, { "", false }, { "Second", true } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        log.received.clear();
        docksSaved = 0;
        project->baseSettings.device = QString::fromLatin1(c.device);
        project->ApplyActivePageDevice();
        EXPECT_EQ(docksSaved, c.switches ? 1 : 0);
        if (c.switches) {
            const QList<QPair<int, void *>> expected { { LE_PREFERENCES_CHANGED, nullptr },
                                                       { LE_ACTIVE_DEVICE_CHANGED, second } };
            EXPECT_EQ(log.received, expected);
        } else {
            EXPECT_TRUE(log.received.isEmpty());
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    Project::s_saveDeviceDockState = nullptr;
    ENG.userDevice = savedDevice;
    prefs().DeviceList.clear();
    delete first;
    delete second;
    GUI.notifyTarget = savedTarget;
}
