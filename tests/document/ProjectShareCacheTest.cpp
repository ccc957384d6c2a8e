#include "document/Project.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A closed square path with its four vertices and lines.
std::unique_ptr<PathShape> makeSharedTestSquare(float size)
{
    auto path = std::make_unique<PathShape>();
    path->verts = QList<VERT> { VERT(0, 0), VERT(size, 0), VERT(size, size), VERT(0, size) };
    path->prims = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 3),
                                PRIM(PRIM_LINE, 3, 0) };
    return path;
}

class ProjectShareCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_project = std::make_unique<Project>();
        m_saved = ENG.project;
        ENG.project = m_project.get();
    }
    void TearDown() override { ENG.project = m_saved; }

    std::unique_ptr<Project> m_project;
    Project *m_saved = nullptr;
};

} // namespace

TEST_F(ProjectShareCacheTest, DisabledCacheLeavesListsAlone)
{
    auto path = makeSharedTestSquare(10);
    path->Share();
    EXPECT_EQ(path->verts.ShareCache(), nullptr);
    EXPECT_EQ(m_project->VertCache().EntryCount(), 0);
}

TEST_F(ProjectShareCacheTest, IdenticalPathsShareStorageUntilOneChanges)
{
    m_project->EnableVertPrimCache(true);
    auto a = makeSharedTestSquare(10);
    auto b = makeSharedTestSquare(10);
    auto c = makeSharedTestSquare(20);
    a->Share();
    b->Share();
    c->Share();

    EXPECT_TRUE(a->verts.isSharedWith(b->verts));
    EXPECT_TRUE(a->prims.isSharedWith(b->prims));
    EXPECT_FALSE(a->verts.isSharedWith(c->verts));
    // The squares differ in their vertices only.
    EXPECT_EQ(m_project->VertCache().EntryCount(), 2);
    EXPECT_EQ(m_project->PrimCache().EntryCount(), 1);

    // Copy on write: changing one path leaves the other's data as it was.
    b->verts[1].vx = 11;
    EXPECT_EQ(a->verts.at(1).vx, 10);
    EXPECT_FALSE(a->verts.isSharedWith(b->verts));
}

TEST_F(ProjectShareCacheTest, LastHolderGoingDropsTheEntry)
{
    m_project->EnableVertPrimCache(true);
    auto a = makeSharedTestSquare(10);
    auto b = makeSharedTestSquare(10);
    a->Share();
    b->Share();
    a.reset();
    EXPECT_EQ(m_project->VertCache().EntryCount(), 1);
    b.reset();
    EXPECT_EQ(m_project->VertCache().EntryCount(), 0);
    EXPECT_EQ(m_project->PrimCache().EntryCount(), 0);
}

TEST_F(ProjectShareCacheTest, ChangedHolderLeavingKeepsTheOthersEntry)
{
    m_project->EnableVertPrimCache(true);
    auto a = makeSharedTestSquare(10);
    auto b = makeSharedTestSquare(10);
    a->Share();
    b->Share();
    b->verts[0].vx = -1; // b now has its own copy
    b.reset();
    ASSERT_EQ(m_project->VertCache().EntryCount(), 1);
    EXPECT_EQ(a->verts.at(0).vx, 0);
    a.reset();
    EXPECT_EQ(m_project->VertCache().EntryCount(), 0);
}

TEST(ProjectShareDigestTest, DirectionAndNegativeZero)
{
    const QList<PRIM> forward { PRIM(PRIM_LINE, 0, 1) };
    const QList<PRIM> backward { PRIM(PRIM_LINE, 1, 0) };
    EXPECT_NE(ProjectShareCache<PRIM>::Digest(forward), ProjectShareCache<PRIM>::Digest(backward));
    const QList<VERT> zero { VERT(0.0f, 1.0f) };
    const QList<VERT> negativeZero { VERT(-0.0f, 1.0f) };
    EXPECT_EQ(ProjectShareCache<VERT>::Digest(zero), ProjectShareCache<VERT>::Digest(negativeZero));
}

TEST_F(ProjectShareCacheTest, ClearingAPathLeavesTheCache)
{
    m_project->EnableVertPrimCache(true);
    auto a = makeSharedTestSquare(10);
    a->Share();
    a->ClearPrimsAndVerts();
    EXPECT_TRUE(a->verts.isEmpty());
    EXPECT_TRUE(a->prims.isEmpty());
    EXPECT_EQ(a->verts.ShareCache(), nullptr);
    EXPECT_EQ(m_project->VertCache().EntryCount(), 0);
    EXPECT_EQ(m_project->PrimCache().EntryCount(), 0);
}
