#include "document/Project.h"

#include "ProjectTestKit.h"

#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/TextShape.h"

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;
using ProjectTestKit::RectPath;

namespace {

class ProjectAssociationsTest : public ProjectFixture {
protected:
    // A text on a new path, both on the current page and linked both ways.
    std::pair<TextShape *, PathShape *> textOnPath()
    {
        PathShape *path = addRect(0, 0, 10, 10);
        auto *text = new TextShape;
        text->SetString(QStringLiteral("T"));
        text->pathShape = path;
        text->SetFlags(ShapeFlag::usesOther);
        path->usedBy = text;
        path->SetFlags(ShapeFlag::isUsed);
        project->AddShape(text, false);
        return { text, path };
    }
};

} // namespace

TEST_F(ProjectAssociationsTest, RegistryPairsAndClears)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    Shape *c = addRect(4, 0, 1, 1);
    project->SetAssociation(a, b);
    EXPECT_EQ(project->GetAssociatedShape(b), a);
    project->ClearAssociation(b);
    EXPECT_TRUE(project->associations.isEmpty());
    project->ClearAssociation(c);
    EXPECT_TRUE(project->associations.isEmpty());
}

TEST_F(ProjectAssociationsTest, SetAssociationsDescendsIntoGroups)
{
    auto [text, path] = textOnPath();
    project->RemoveShape(path, false);
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    inner->AddShape(path, false);
    outer->AddShape(inner, false);
    project->AddShape(outer, false);

    project->SetAssociations(QList<Shape *> { outer });
    EXPECT_EQ(project->GetAssociatedShape(path), text);
    project->ClearAssociations(QList<Shape *> { outer });
    EXPECT_TRUE(project->associations.isEmpty());
}

TEST_F(ProjectAssociationsTest, NumbersFollowPageOrderAndResolveAfterReading)
{
    auto [text, path] = textOnPath();
    const int second = project->AddPage();
    project->SetCurrentPage(second);
    auto [text2, path2] = textOnPath();

    const QMap<Shape *, int32_t> numbers = project->GenerateAssociationIndices();
    EXPECT_EQ(numbers.value(path), 0);
    EXPECT_EQ(numbers.value(text), 1);
    EXPECT_EQ(numbers.value(path2), 2);
    EXPECT_EQ(numbers.value(text2), 3);

    // What a reader records: text2 names path, text names a number nobody has.
    for (Shape *s : { static_cast<Shape *>(text), static_cast<Shape *>(text2) }) {
        static_cast<TextShape *>(s)->pathShape = nullptr;
        s->ClearFlags(ShapeFlag::usesOther);
    }
    path->ClearFlags(ShapeFlag::isUsed);
    path->usedBy = nullptr;
    project->loadedShapeIds = { { 0, path }, { 2, path2 } };
    project->loadedShapeLinks = { { text, 9 }, { text2, 0 } };
    project->FinalizeShapeAssociations();
    EXPECT_EQ(text2->pathShape, path);
    EXPECT_EQ(path->usedBy, text2);
    EXPECT_TRUE(path->HasFlag(ShapeFlag::isUsed));
    EXPECT_TRUE(text->HasFlag(ShapeFlag::usesOther)); // dangling: flag, no path
    EXPECT_EQ(text->pathShape, nullptr);
    EXPECT_TRUE(project->associations.isEmpty());
}

TEST_F(ProjectAssociationsTest, LegacyPairsLinkWhicheverEndComesSecond)
{
    Project::ClearAssociationLists();
    PathShape *path = addRect(0, 0, 10, 10);
    auto *text = new TextShape;
    text->SetFlags(ShapeFlag::usesOther);
    project->AddShape(text, false);
    project->RegisterLegacyPair(path, 7);
    project->RegisterLegacyPair(text, 7);
    Proj_ShapePair pair;
    EXPECT_TRUE(Project::FindAssociation(7, pair));
    EXPECT_FALSE(Project::FindAssociation(8, pair));

    project->FinalizeAssociations(*project->PageShapes(0));
    EXPECT_EQ(text->pathShape, path);
    EXPECT_EQ(path->usedBy, text);
    Project::ClearAssociationLists();
    EXPECT_FALSE(Project::FindAssociation(7, pair));
}

TEST_F(ProjectAssociationsTest, ArraysAreNumberedAndJoinTheirMembers)
{
    auto *first = new ArrayShape;
    project->AddShape(first, false);
    PathShape *memberA = addRect(0, 0, 1, 1);
    const int second = project->AddPage();
    project->SetCurrentPage(second);
    auto *other = new ArrayShape;
    project->AddShape(other, false);
    PathShape *memberB = addRect(0, 0, 1, 1);

    project->BuildArrayIndexMap();
    EXPECT_EQ(project->arrayIndices.value(first), 0);
    EXPECT_EQ(project->arrayIndices.value(other), 1);

    project->loadedArrayMembers = { { 0, { memberA } }, { 1, { memberB } }, { 5, { memberB } } };
    project->FinalizeVArrays();
    EXPECT_EQ(first->sources, (QList<Shape *> { memberA }));
    EXPECT_EQ(other->sources, (QList<Shape *> { memberB }));
    EXPECT_EQ(memberA->array, first);
}
