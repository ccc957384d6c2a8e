// Hostile drawings: each ends promptly within its import budget, gives what
// is sound (or null with a debug line), and leaves the open project alone.

#include "DxfKit.h"

#include "../../support/CapturedLog.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

using DxfKit::DxfFixture;

namespace {

using DXFBadInputTest = DxfFixture;

struct HostileCase {
    const char *file;
    int shapes; // -1: null
    const char *log; // a debug line starting so, or null
};

long maxResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(DXFBadInputTest, HostileDrawingsEndWithinTheirBudget)
{
    const HostileCase cases[] = {
        { "declared-vertices.dxf", 1, nullptr }, // the three vertices there are
        { "insert-fan.dxf", -1, "DXF import stopped" }, // 10^9 copies asked for
        { "spline-degree.dxf", -1, "DXF spline refused" },
        { "tiny-dash.dxf", -1, "DXF import stopped" }, // 5·10^7 dashes and 10^-9 gaps
        { "polyface-index.dxf", 1, nullptr }, // the face naming vertex 10^6 is skipped
    };
    project->AddShape(ProjectTestKit::RectPath(0, 0, 5, 5), true);
    const int shapesBefore = project->GetShapeCount();
    int ran = 0;
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../data/dxf/hostile/")
                   + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        CapturedLog log;
        QElapsedTimer timer;
        timer.start();
        const long residentBefore = maxResidentKiB();
        auto group = import(data);
        // Limits the drawings must keep on any machine that runs the tests.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_LT(maxResidentKiB() - residentBefore, 512 * 1024);
        if (c.shapes < 0) {
            EXPECT_FALSE(group);
        } else {
            ASSERT_TRUE(group);
            const QList<Shape *> shapes = leaves(group.get());
            EXPECT_EQ(shapes.size(), c.shapes);
            for (Shape *shape : shapes)
                if (PathShape *path = shape->GetPath())
                    for (const PRIM &prim : std::as_const(path->prims)) {
                        EXPECT_LT(prim.p0, path->verts.size());
                        EXPECT_LT(prim.p1, path->verts.size());
                    }
        }
        if (c.log)
            EXPECT_GE(log.countStartingWith(QString::fromLatin1(c.log)), 1)
                << log.lines().join(u'|').toStdString();
        EXPECT_EQ(project->GetShapeCount(), shapesBefore);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST_F(DXFBadInputTest, NonFiniteNumbersAreRefused)
{
    DxfKit::DxfText d;
    d(0, "LINE")(10, "nan")(20, "0")(11, "inf")(21, "1e400");
    d(0, "CIRCLE")(10, "1")(20, "1")(40, "-inf");
    d(0, "LWPOLYLINE")(90, 2)(10, "1")(20, "1")(42, "nan")(10, "5")(20, "1");
    CapturedLog log;
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    for (Shape *shape : leaves(group.get())) {
        const Rect2 bounds = *shape->GetBounds();
        EXPECT_TRUE(std::isfinite(bounds.x) && std::isfinite(bounds.w));
        EXPECT_TRUE(std::isfinite(bounds.y) && std::isfinite(bounds.h));
    }
    EXPECT_GE(log.countStartingWith(QStringLiteral("DXF number refused")), 1);
}

TEST_F(DXFBadInputTest, TruncatedFilesEndCleanly)
{
    QFile file(QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../data/dxf/inserts.dxf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Cut at many places: each import either gives shapes or null.
    for (qsizetype cut = whole.size() / 2; cut < whole.size(); cut += whole.size() / 97) {
        SCOPED_TRACE(cut);
        auto group = import(whole.left(cut));
        if (group)
            group->GetBounds();
    }
}

} // namespace
