#include "ShapeTestKit.h"

#include "CapturedLog.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <memory>

using ShapeTestKit::BoxShape;
using ShapeTestKit::CountingCut;

class ShapeBaseTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

namespace {

using ShapeDebugCapture = CapturedLog;

struct DoubleAffine {
    double m11, m12, m21, m22, dx, dy;
    static DoubleAffine From(const Matrix2 &m)
    {
        return { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    }
    // this first, then b
    DoubleAffine Then(const DoubleAffine &b) const
    {
        return { m11 * b.m11 + m12 * b.m21,      m11 * b.m12 + m12 * b.m22,
                 m21 * b.m11 + m22 * b.m21,      m21 * b.m12 + m22 * b.m22,
                 dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy };
    }
    void Map(double x, double y, double &ox, double &oy) const
    {
        ox = x * m11 + y * m21 + dx;
        oy = x * m12 + y * m22 + dy;
    }
};

// The exact world box of a local rectangle under a chain of transforms,
// innermost first.
Rect2 ExpectedWorldBox(const Rect2 &local, const QList<Matrix2> &chain)
{
    DoubleAffine world = DoubleAffine::From(chain.first());
    for (qsizetype i = 1; i < chain.size(); ++i)
        world = world.Then(DoubleAffine::From(chain.at(i)));
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double xs[2] = { local.x, double(local.x) + local.w };
    const double ys[2] = { local.y, double(local.y) + local.h };
    for (double x : xs) {
        for (double y : ys) {
            double ox = 0, oy = 0;
            world.Map(x, y, ox, oy);
            minX = std::min(minX, ox);
            minY = std::min(minY, oy);
            maxX = std::max(maxX, ox);
            maxY = std::max(maxY, oy);
        }
    }
    Rect2 r;
    r.SetCoords(float(minX), float(minY), float(maxX), float(maxY));
    return r;
}

void ExpectRectNear(const Rect2 &actual, const Rect2 &expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.h, expected.h, tolerance);
}

Matrix2 RotatedScaled(float radians, float sx, float sy, const Point2 &move)
{
    Matrix2 m;
    m.Rotate(radians);
    m.Scale(sx, sy);
    m.Translate(move);
    return m;
}

} // namespace

TEST_F(ShapeBaseTest, NewShapeStartsWithDefaultsAndIsCounted)
{
    const int before = g_ShapeCount;
    {
        PathShape path;
        EXPECT_EQ(g_ShapeCount, before + 1);
        EXPECT_EQ(path.flags, 0x4B0FAu);
        EXPECT_EQ(path.CutOrder, 0u);
        EXPECT_EQ(path.PowerScale, 1.0f);
        EXPECT_EQ(path.loadSerial, -1);
        EXPECT_EQ(path.loadSpare, 0);
        EXPECT_EQ(path.OpIndex, -1);
        EXPECT_TRUE(path.XForm.IsIdentity());
        EXPECT_EQ(path.GetLayer(), nullptr);
        EXPECT_EQ(path.parent, nullptr);
        EXPECT_EQ(path.usedBy, nullptr);
        EXPECT_EQ(path.array, nullptr);
        EXPECT_TRUE(path.tabs.isEmpty());
        EXPECT_TRUE(path.Name.isEmpty());
        EXPECT_EQ(path.RootParent(), &path);
        EXPECT_FALSE(path.IsHidden());
        EXPECT_FALSE(path.ContainsEnabledCuts());
        EXPECT_EQ(path.GetCut(), nullptr);
    }
    EXPECT_EQ(g_ShapeCount, before);
}

TEST_F(ShapeBaseTest, TypeNamesFollowTheTypeCodes)
{
    const struct {
        int code;
        const char *name;
        bool trivialPath;
    } cases[] = {
        { -1, "", false },       { 0, "Path", true },           { 1, "Ellipse", true },
        { 2, "Rect", true },     { 3, "Text", false },          { 4, "Polygon", true },
        { 5, "Star", true },     { 6, "DualStar", true },       { 7, "Bitmap", false },
        { 8, "BarCode", false }, { 9, "Braille", false },       { 10, "Model", false },
        { 11, "Group", false },  { 12, "VirtualArray", false }, { 13, "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        BoxShape shape(Rect2(), c.code);
        EXPECT_EQ(shape.GetTypeAsString(), QString::fromLatin1(c.name));
        EXPECT_EQ(shape.CanTriviallyConvertToPath(), c.trivialPath);
    }
    GroupShape group;
    EXPECT_EQ(group.GetTypeAsString(), QStringLiteral("Group"));
}

TEST_F(ShapeBaseTest, TransformChangesMarkBeforeCallingTheVirtualsInOrder)
{
    BoxShape box(Rect2(Point2(0, 0), Point2(2, 2)));
    std::vector<std::string> log;
    std::vector<uint32_t> flagsSeen;
    box.log = &log;
    box.flagsLog = &flagsSeen;

    const std::vector<std::string> expectedOrder { "box:SetTabsDirty", "box:SetChildrenDirty",
                                                   "box:MarkShapeDirty" };
    const struct {
        const char *name;
        std::function<void()> change;
    } changes[] = {
        { "SetXForm", [&] { box.SetXForm(Matrix2(Point2(3, 4))); } },
        { "Translate", [&] { box.Translate(Point2(1, 1)); } },
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        box.GetBounds();
        box.CalcInvXForm();
        box.ClearFlags(ShapeFlag::ChangedMask | ShapeFlag::tabsDirty);
        log.clear();
        flagsSeen.clear();
        c.change();
        EXPECT_EQ(log, expectedOrder);
        ASSERT_FALSE(flagsSeen.empty());
        // The whole mask is set before the first virtual runs.
        EXPECT_EQ(flagsSeen.front() & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    }
}

TEST_F(ShapeBaseTest, BoundsAndInverseAreRecomputedLazily)
{
    BoxShape box(Rect2(Point2(0, 0), Point2(2, 2)));
    box.GetBounds();
    box.GetControlBounds();
    box.UpdateBounds();
    EXPECT_EQ(box.computeBoundsCalls, 1);
    EXPECT_FALSE(box.HasFlag(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty));

    box.Translate(Point2(10, 5));
    // The cached corner moves at once, yet the bounds stay stale.
    EXPECT_EQ(box.bounds.x, 10.0f);
    EXPECT_EQ(box.bounds.y, 5.0f);
    EXPECT_TRUE(box.HasFlag(ShapeFlag::boundsDirty));
    EXPECT_EQ(box.computeBoundsCalls, 1);
    EXPECT_EQ(*box.GetBounds(), Rect2(Point2(10, 5), Point2(12, 7)));
    EXPECT_EQ(box.computeBoundsCalls, 2);

    box.SetXForm(Matrix2(2.0f));
    EXPECT_TRUE(box.HasFlag(ShapeFlag::invXFormDirty));
    const Matrix2 inverse = box.GetInvXForm();
    EXPECT_FALSE(box.HasFlag(ShapeFlag::invXFormDirty));
    EXPECT_FLOAT_EQ(inverse.m11, 0.5f);
    EXPECT_FLOAT_EQ(inverse.m22, 0.5f);
    EXPECT_EQ(*box.GetBounds(), Rect2(Point2(0, 0), Point2(4, 4)));
}

TEST_F(ShapeBaseTest, WorldBoundsInsideRotatedScaledGroupsAreExact)
{
    auto outer = std::make_unique<GroupShape>();
    auto *inner = new GroupShape();
    const Rect2 local(Point2(1, 2), Point2(4, 3));
    auto *box = new BoxShape(local);
    auto *path = ShapeTestKit::RectPath(1, 2, 3, 1).release();

    const Matrix2 boxForm = RotatedScaled(0.3f, 1.5f, 1.0f, Point2(-2, 1));
    box->SetXForm(boxForm);
    path->SetXForm(boxForm);
    inner->AddShape(box, true);
    inner->AddShape(path, true);
    outer->AddShape(inner, true);

    const Matrix2 innerForm = RotatedScaled(-0.2f, 1.0f, 1.0f, Point2(5, -3));
    Matrix2 outerForm = RotatedScaled(float(PI / 6), 2.0f, 0.5f, Point2(100, 50));
    inner->SetXForm(innerForm);
    outer->SetXForm(outerForm);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Rect2 expected = ExpectedWorldBox(local, { boxForm, innerForm, outerForm });
        ExpectRectNear(*box->GetBounds(), expected, 1e-4f);
        ExpectRectNear(*path->GetBounds(), expected, 1e-4f);
        // The group's bounds are the union of its members' world bounds.
        ExpectRectNear(*outer->GetBounds(), expected, 1e-4f);

        // Moving the outer group makes every cache below it stale.
        if (round == 0) {
            outerForm = RotatedScaled(1.1f, 0.25f, 3.0f, Point2(-7, 9));
            outer->SetXForm(outerForm);
        } else if (round == 1) {
            outer->Translate(Point2(4, -2));
            outerForm.Translate(Point2(4, -2));
        }
    }
}

TEST_F(ShapeBaseTest, MarkShapeDirtyReachesTheArrayAndTheUser)
{
    BoxShape source;
    BoxShape array(Rect2(), ShapeType::VirtualArray);
    BoxShape user(Rect2(), ShapeType::Text);
    std::vector<std::string> log;
    array.label = "array";
    user.label = "user";
    array.log = &log;
    user.log = &log;
    source.array = &array;
    source.usedBy = &user;
    source.SetFlags(ShapeFlag::isUsed);
    array.ClearFlags(ShapeFlag::ChangedMask);
    user.ClearFlags(ShapeFlag::ChangedMask | ShapeFlag::ContentChangedMask);
    const uint32_t sourceFlags = source.flags;

    source.MarkShapeDirty();
    const std::vector<std::string> expected {
        "array:SetTabsDirty",    "array:SetChildrenDirty", "array:MarkShapeDirty",
        "user:SetTabsDirty",     "user:MarkShapeDirty",    "user:SetTabsDirty",
        "user:SetChildrenDirty", "user:MarkShapeDirty",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(array.flags & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_EQ(user.flags & ShapeFlag::ContentChangedMask, uint32_t(ShapeFlag::ContentChangedMask));
    EXPECT_EQ(user.flags & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_EQ(source.flags, sourceFlags);

    // A user whose outline is already stale is left alone.
    log.clear();
    source.array = nullptr;
    source.MarkShapeDirty();
    EXPECT_TRUE(log.empty());

    // Without the isUsed flag the link is not valid.
    user.ClearFlags(ShapeFlag::pathDirty);
    source.ClearFlags(ShapeFlag::isUsed);
    source.MarkShapeDirty();
    EXPECT_TRUE(log.empty());
}

TEST_F(ShapeBaseTest, ControlsZeroAndOneBelongToTheBase)
{
    BoxShape box;
    ShapeControlInfo info;
    EXPECT_FALSE(box.GetControlInfo(0, info));
    EXPECT_EQ(info.index, 0);
    EXPECT_TRUE(box.GetControlInfo(1, info));
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.name, QStringLiteral("Locked"));
    EXPECT_EQ(info.description,
              QStringLiteral("Prevents movement or other changes to this shape."));
    EXPECT_EQ(info.kind, int(ShapeControlKind::Boolean));
    EXPECT_EQ(info.intMaximum, 1);
    EXPECT_EQ(info.intStep, 1);
    EXPECT_FALSE(box.GetControlInfo(2, info));
    EXPECT_EQ(box.GetControlsCount(), 2);

    box.flags = ShapeFlag::locked;
    EXPECT_TRUE(box.SetControlValue(1, 0));
    EXPECT_EQ(box.flags,
              uint32_t(ShapeFlag::ContentChangedMask | ShapeFlag::boundsDirty | ShapeFlag::tabsDirty
                       | ShapeFlag::toolpathDirty));

    box.flags = ShapeFlag::locked;
    EXPECT_FALSE(box.SetControlValue(5, 1));
    EXPECT_FALSE(box.SetControlValue(5, 1.0f));
    EXPECT_EQ(box.flags, uint32_t(ShapeFlag::locked));

    EXPECT_TRUE(box.SetControlValue(0, 7));
    int value = 0;
    EXPECT_TRUE(box.GetControlValue(0, value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(box.GetControlValue(1, value));
    EXPECT_EQ(value, 1);
    float untouched = -3.0f;
    EXPECT_TRUE(box.GetControlValue(1, untouched));
    EXPECT_EQ(untouched, -3.0f);
    EXPECT_FALSE(box.GetControlValue(2, value));
}

TEST_F(ShapeBaseTest, SamePropValueComparesEveryShapeAndGroupLeaf)
{
    auto lockedBox = [] {
        auto *box = new BoxShape();
        box->SetFlags(ShapeFlag::locked);
        return box;
    };
    std::unique_ptr<BoxShape> single(lockedBox());
    GroupShape group;
    group.SetFlags(ShapeFlag::locked);
    group.AddShape(lockedBox(), false);
    BoxShape *second = lockedBox();
    group.AddShape(second, false);

    const ShapeControlValue lockedValue { ShapeControlKind::Boolean, 1, 0.0f };
    const QList<Shape *> shapes { single.get(), &group };
    EXPECT_TRUE(Shape::SamePropValue(1, lockedValue, shapes));
    EXPECT_TRUE(Shape::SamePropValue(1, lockedValue, {}));
    second->ClearFlags(ShapeFlag::locked);
    EXPECT_FALSE(Shape::SamePropValue(1, lockedValue, shapes));

    const ShapeControlValue order { ShapeControlKind::Integer, 0, 0.0f };
    EXPECT_TRUE(Shape::SamePropValue(0, order, shapes));
    single->CutOrder = 2;
    EXPECT_FALSE(Shape::SamePropValue(0, order, shapes));

    // Beyond a shape's control count, and for any kind control of a group.
    const ShapeControlValue other { ShapeControlKind::Number, 0, 1.0f };
    EXPECT_FALSE(Shape::SamePropValue(2, other, { single.get() }));
    EXPECT_FALSE(Shape::SamePropValue(2, other, { &group }));
}

TEST_F(ShapeBaseTest, CutIsTheFirstOutputOperationInListOrder)
{
    OperationsManager *manager = Globs::Operations();
    BoxShape box;
    EXPECT_EQ(box.GetCut(), nullptr);

    auto *off = new CountingCut("off", false);
    auto *onLater = new CountingCut("on later");
    auto *onFirst = new CountingCut("on first");
    manager->AddOperation(off);
    manager->AddOperation(onFirst);
    manager->AddOperation(onLater);
    manager->Link(&box, QList<CutSetting *> { onLater, off });
    // Disabled operations no longer hide an enabled one.
    EXPECT_EQ(box.GetCut(), onLater);
    EXPECT_TRUE(box.ContainsEnabledCuts());

    box.SetCut(onFirst);
    EXPECT_EQ(box.GetCut(), onFirst);
    box.SetCut(nullptr);
    EXPECT_EQ(box.GetCut(), onFirst);

    onFirst->doOutput = false;
    onLater->doOutput = false;
    EXPECT_EQ(box.GetCut(), off);
    EXPECT_FALSE(box.ContainsEnabledCuts());

    // An operation that takes layer 3 acts on shapes of that layer.
    Layer three(3);
    BoxShape onLayer;
    onLayer.SetLayer(&three);
    EXPECT_EQ(onLayer.GetCut(), nullptr);
    onLater->doAutoUseLayer = true;
    onLater->autoUseLayer = 3;
    EXPECT_EQ(onLayer.GetCut(), onLater);
    onLater->autoUseLayer = 4;
    EXPECT_EQ(onLayer.GetCut(), nullptr);
}

TEST_F(ShapeBaseTest, TabsDirtyMarksReachTheOperation)
{
    auto *cut = new CountingCut();
    BoxShape box;
    Globs::Operations()->Link(&box, cut);
    box.ClearFlags(ShapeFlag::tabsDirty | ShapeFlag::toolpathDirty);
    box.SetTabsDirty();
    EXPECT_TRUE(box.HasFlag(ShapeFlag::tabsDirty));
    EXPECT_TRUE(box.HasFlag(ShapeFlag::toolpathDirty));
    EXPECT_TRUE(cut->tabsDirty);
    box.SetTabsClean();
    EXPECT_FALSE(box.HasFlag(ShapeFlag::tabsDirty));
    EXPECT_FALSE(cut->tabsDirty);
}

TEST_F(ShapeBaseTest, ValidateTabsMovesNearTabsOntoTheOutlineAndDropsFarOnes)
{
    const struct {
        const char *name;
        bool exact;
        float maxDistance;
        Point2 tab;
        bool kept;
        Point2 moved;
    } cases[] = {
        { "default 80 keeps 50 away", false, 0.0f, Point2(5, -50), true, Point2(5, 0) },
        { "default 80 drops 100 away", false, 0.0f, Point2(5, -100), false, Point2() },
        { "given distance", false, 2.0f, Point2(12, 5), false, Point2() },
        { "given distance keeps", false, 2.0f, Point2(11, 5), true, Point2(10, 5) },
        { "exact keeps", true, 50.0f, Point2(5, 0.0005f), true, Point2(5, 0) },
        { "exact drops", true, 50.0f, Point2(5, 0.01f), false, Point2() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxShape box(Rect2(Point2(0, 0), Point2(10, 10)));
        box.SetTabs({ c.tab }, true);
        box.ValidateTabs(c.exact, c.maxDistance);
        ASSERT_EQ(box.tabs.size(), c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_NEAR(box.tabs.first().x, c.moved.x, 1e-4);
            EXPECT_NEAR(box.tabs.first().y, c.moved.y, 1e-4);
        }
        EXPECT_FALSE(box.HasFlag(ShapeFlag::tabsDirty));
    }
}

TEST_F(ShapeBaseTest, ValidateTabsMeasuresInWorldAndAllowsLineOvershoot)
{
    // Shape coordinates are scaled by 10: one unit off the edge is 10 mm.
    GroupShape group;
    auto *box = new BoxShape(Rect2(Point2(0, 0), Point2(10, 10)));
    group.AddShape(box, true);
    group.SetXForm(Matrix2(10.0f));
    box->SetTabs({ Point2(5, -1) }, true);
    box->ValidateTabs(false, 5.0f);
    EXPECT_TRUE(box->tabs.isEmpty());
    box->SetTabs({ Point2(5, -1) }, true);
    box->SetTabsDirty();
    box->ValidateTabs(false, 20.0f);
    ASSERT_EQ(box->tabs.size(), 1);
    EXPECT_NEAR(box->tabs.first().y, 0.0f, 1e-4);

    // A line accepts a tab up to 7.5 % of its length beyond either end.
    auto line = ShapeTestKit::LinePath(Point2(0, 0), Point2(10, 0));
    line->SetTabs({ Point2(10.5f, 1), Point2(11, 1), Point2(-0.5f, -1) }, true);
    line->ValidateTabs(false, 0.0f);
    ASSERT_EQ(line->tabs.size(), 2);
    EXPECT_NEAR(line->tabs.at(0).x, 10.5f, 1e-4);
    EXPECT_NEAR(line->tabs.at(0).y, 0.0f, 1e-4);
    EXPECT_NEAR(line->tabs.at(1).x, -0.5f, 1e-4);
}

TEST_F(ShapeBaseTest, TabsAreValidatedOnlyWhenUserPlacedAndStale)
{
    BoxShape box(Rect2(Point2(0, 0), Point2(10, 10)));
    const QList<Point2> far { Point2(500, 500) };

    box.SetTabs(far, false); // automatic tabs belong to the tab generator
    EXPECT_EQ(box.Tabs(true, false), far);

    box.SetTabs(far, true);
    box.ClearFlags(ShapeFlag::tabsDirty);
    EXPECT_EQ(box.Tabs(true, false), far);

    // The operation's flag is enough to make them stale.
    auto *cut = new CountingCut();
    Globs::Operations()->Link(&box, cut);
    box.ClearFlags(ShapeFlag::tabsDirty);
    cut->tabsDirty = true;
    EXPECT_TRUE(box.Tabs(true, false).isEmpty());
    EXPECT_FALSE(cut->tabsDirty);
}

TEST_F(ShapeBaseTest, TabPreviewKeepsItsOwnList)
{
    BoxShape box(Rect2(Point2(0, 0), Point2(10, 10)));
    box.SetTabs({ Point2(5, 0) }, true);
    box.SetTabsPreview(true, true);
    EXPECT_EQ(box.previewTabs, box.tabs);
    EXPECT_TRUE(box.HasFlag(ShapeFlag::previewCustomTabs));

    const QList<Point2> previewed { Point2(500, 500), Point2(0, 5) };
    box.SetTabs(previewed, true);
    EXPECT_EQ(box.previewTabs, previewed);
    EXPECT_EQ(box.tabs, QList<Point2> { Point2(5, 0) });
    // The preview list comes back unvalidated; the committed one validated.
    EXPECT_EQ(box.Tabs(false, false), previewed);
    EXPECT_EQ(box.Tabs(true, false), QList<Point2> { Point2(5, 0) });

    box.ClearTabs();
    EXPECT_TRUE(box.previewTabs.isEmpty());
    EXPECT_EQ(box.tabs.size(), 1);

    box.SetTabs(previewed, false);
    box.SetTabsPreview(false, true);
    EXPECT_EQ(box.tabs, previewed);
    EXPECT_FALSE(box.HasFlag(ShapeFlag::customTabs));
    EXPECT_TRUE(box.HasFlag(ShapeFlag::tabsDirty));
}

TEST_F(ShapeBaseTest, GroupTabsValidateTheMembers)
{
    GroupShape outer;
    auto *inner = new GroupShape();
    auto *box = new BoxShape(Rect2(Point2(0, 0), Point2(10, 10)));
    inner->AddShape(box, true);
    outer.AddShape(inner, true);
    box->SetTabs({ Point2(5, 1), Point2(500, 500) }, true);
    box->SetTabsDirty();

    EXPECT_TRUE(outer.Tabs(true, false).isEmpty());
    EXPECT_EQ(box->tabs.size(), 1);
    EXPECT_FALSE(box->HasFlag(ShapeFlag::tabsDirty));
}

TEST_F(ShapeBaseTest, BaseCopyCarriesTheCommonState)
{
    Layer shared(5); // outlives the shapes that point to it
    GroupShape group;
    group.SetXForm(Matrix2(Point2(100, 0)));
    auto *source = new BoxShape(Rect2(Point2(0, 0), Point2(2, 2)));
    group.AddShape(source, true);
    source->SetXForm(Matrix2(Point2(1, 1)));
    source->Name = QStringLiteral("part");
    source->CutOrder = 4;
    source->PowerScale = 0.5f;
    source->loadSerial = 17;
    source->loadSpare = 3;
    source->OpIndex = 9;
    source->SetFlags(ShapeFlag::locked | ShapeFlag::selected | ShapeFlag::isUsed);
    source->SetTabs({ Point2(1, 0) }, false);
    source->previewTabs = { Point2(2, 0) };
    source->flatParent = &group;
    source->SetLayer(&shared);
    auto *cut = new CountingCut();
    Globs::Operations()->Link(source, cut);
    source->GetBounds();

    std::unique_ptr<Shape> copy(source->Copy(nullptr));
    EXPECT_EQ(copy->XForm, source->XForm);
    EXPECT_EQ(copy->Name, source->Name);
    EXPECT_EQ(copy->CutOrder, 4u);
    EXPECT_EQ(copy->PowerScale, 0.5f);
    EXPECT_EQ(copy->loadSerial, 17);
    EXPECT_EQ(copy->loadSpare, 3);
    EXPECT_EQ(copy->flatParent, &group);
    EXPECT_EQ(copy->tabs, source->tabs);
    EXPECT_EQ(copy->previewTabs, source->previewTabs);
    EXPECT_TRUE(copy->HasFlag(ShapeFlag::locked));
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::customTabs));
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::previewCustomTabs));
    EXPECT_EQ(copy->GetLayer(), &shared);
    // Not copied: selection, file number, associations, parent, links.
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::selected));
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::isUsed));
    EXPECT_EQ(copy->OpIndex, -1);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_EQ(copy->GetCut(), nullptr);
    // The source's cached bounds include its group; the copy has none.
    EXPECT_EQ(*copy->GetBounds(), Rect2(Point2(1, 1), Point2(3, 3)));
}

TEST_F(ShapeBaseTest, CopiesOfFlatShapesAndPrivateLayersStayBalanced)
{
    const int flatBefore = g_FlatShapeCount;
    auto source = std::make_unique<BoxShape>();
    source->SetFlags(ShapeFlag::flattened);
    ++g_FlatShapeCount; // as the flattener counts the copies it makes
    auto *privateLayer = new Layer(7);
    privateLayer->perShape = true;
    privateLayer->color = QColor(10, 20, 30);
    privateLayer->hidden = true;
    source->SetLayer(privateLayer);

    std::unique_ptr<Shape> copy(source->Copy(nullptr));
    EXPECT_EQ(g_FlatShapeCount, flatBefore + 2);
    ASSERT_NE(copy->GetLayer(), nullptr);
    EXPECT_NE(copy->GetLayer(), privateLayer);
    EXPECT_EQ(copy->GetLayer()->index, 7);
    EXPECT_EQ(copy->GetLayer()->color, QColor(10, 20, 30));
    EXPECT_TRUE(copy->IsHidden());

    // Copying onto the same shape again neither counts twice nor leaks.
    copy->BaseCopy(source.get());
    EXPECT_EQ(g_FlatShapeCount, flatBefore + 2);

    copy.reset();
    EXPECT_EQ(g_FlatShapeCount, flatBefore + 1);
    source.reset();
    EXPECT_EQ(g_FlatShapeCount, flatBefore);
}

TEST_F(ShapeBaseTest, RefCountsFollowOperationAndLayer)
{
    auto *cut = new CountingCut();
    cut->refCount = 1;
    cut->priority = 3;
    Layer layer(2);
    layer.useCount = 1;
    GroupShape group;
    auto *box = new BoxShape();
    box->SetLayer(&layer);
    group.AddShape(box, false);
    Globs::Operations()->Link(box, cut);

    ShapeDebugCapture capture;
    group.UpdateRefCounts(-1);
    EXPECT_EQ(cut->refCount, 0);
    EXPECT_EQ(cut->priority, -1);
    EXPECT_EQ(layer.useCount, 0);
    EXPECT_TRUE(capture.lines().isEmpty());

    box->UpdateRefCounts(-1);
    EXPECT_EQ(cut->refCount, -1);
    EXPECT_EQ(layer.useCount, -1);
    EXPECT_EQ(
        capture.lines(),
        QStringList({ QStringLiteral("Cut RefCount < 0"), QStringLiteral("Layer RefCount < 0") }));
}

TEST_F(ShapeBaseTest, DestroyedShapeKeepsNoOperationLinks)
{
    auto *cut = new CountingCut();
    auto *box = new BoxShape();
    auto other = std::make_unique<BoxShape>();
    Globs::Operations()->Link(QList<Shape *> { box, other.get() }, cut);
    delete box;
    EXPECT_EQ(Globs::Operations()->GetShapesForOperation(cut), QList<Shape *> { other.get() });
    EXPECT_FALSE(Globs::Operations()->HasLinks(box));
}

TEST_F(ShapeBaseTest, BaseHitTestsForwardToTheGeneratedOutlineInWorld)
{
    GroupShape group;
    auto *box = new BoxShape(Rect2(Point2(0, 0), Point2(10, 10)));
    group.AddShape(box, true);
    group.SetXForm(Matrix2(Point2(100, 0)));

    const Shape *hit = nullptr;
    EXPECT_TRUE(box->Shape::PathCrosses(Point2(100, 5), 0.5f, &hit, false));
    EXPECT_EQ(hit, &box->outline);
    EXPECT_FALSE(box->Shape::PathCrosses(Point2(105, 5), 0.5f, &hit, false));
    EXPECT_FALSE(box->Shape::PathCrosses(Point2(0, 5), 0.5f, &hit, false));
    EXPECT_TRUE(box->Shape::PathCrosses(Rect2(Point2(99, 4), Point2(101, 6)), false));

    box->hasOutline = false;
    EXPECT_FALSE(box->Shape::PathCrosses(Point2(100, 5), 0.5f, &hit, false));
}

TEST_F(ShapeBaseTest, PrimitiveCountsAddUpThroughGroups)
{
    GroupShape group;
    EXPECT_EQ(group.GetTotalPrimCount(), 0);
    group.AddShape(new BoxShape(), true);
    auto *inner = new GroupShape();
    inner->AddShape(ShapeTestKit::RectPath(0, 0, 1, 1).release(), true);
    inner->AddShape(ShapeTestKit::LinePath(Point2(0, 0), Point2(1, 0)).release(), true);
    group.AddShape(inner, true);
    EXPECT_EQ(group.GetTotalPrimCount(), 9);
    auto *none = new BoxShape();
    none->hasOutline = false;
    group.AddShape(none, true);
    EXPECT_EQ(group.GetTotalPrimCount(), 9);
}
