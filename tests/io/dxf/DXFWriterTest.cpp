#include "DxfKit.h"

#include "core/BezierGeometry.h"
#include "shapes/EllipseShape.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using DxfKit::DxfFixture;

namespace {

constexpr const char *ModernFilter = "AutoCAD Modern DXF (*.dxf)";
constexpr const char *LegacyFilter = "AutoCAD Legacy DXF (*.dxf)";

// The file as (code, value) pairs.
QList<std::pair<int, QString>> pairsOf(const QByteArray &file)
{
    QList<std::pair<int, QString>> pairs;
    const QStringList lines = QString::fromUtf8(file).split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        pairs.append({ lines[i].trimmed().toInt(), lines[i + 1] });
    return pairs;
}

// Values of code within each entity named name, entity by entity.
QList<QStringList> entityValues(const QByteArray &file, const QString &name, int code)
{
    QList<QStringList> result;
    bool inside = false;
    for (const auto &[c, value] : pairsOf(file)) {
        if (c == 0) {
            inside = value == name;
            if (inside)
                result.append(QStringList());
        } else if (inside && c == code) {
            result.last().append(value);
        }
    }
    return result;
}

int countEntities(const QByteArray &file, const QString &name)
{
    int n = 0;
    for (const auto &[c, value] : pairsOf(file))
        n += c == 0 && value == name ? 1 : 0;
    return n;
}

class DXFWriterTest : public DxfFixture {
public:
    QByteArray exportShapes(QList<Shape *> shapes, const char *filter)
    {
        prefs().LastExportType = QString::fromLatin1(filter);
        DXFTranslator translator;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(translator.Export(shapes, &buffer));
        return bytes;
    }

    PathShape *rectangle(int layerIndex = 2)
    {
        PathShape *path = ProjectTestKit::RectPath(0, 0, 20, 10);
        path->SetLayer(layer(layerIndex));
        m_owned.emplace_back(path);
        return path;
    }

    PathShape *quarterCircle()
    {
        auto *path = new PathShape();
        QList<Point2> points;
        MakeBezierArc(Point2(0, 0), 5.0f, 0.0f, 6.2831855f, points);
        path->verts.append(VERT(points[0]));
        for (qsizetype i = 0; i + 3 < points.size(); i += 4) {
            path->verts.last().SetOut(points[i + 1]);
            VERT end(points[i + 3]);
            end.SetIn(points[i + 2]);
            path->verts.append(end);
            path->prims.append(
                PRIM(PRIM_BEZIER, int(path->verts.size()) - 2, int(path->verts.size()) - 1));
        }
        path->verts.first().SetIn(path->verts.last().In());
        path->verts.removeLast();
        path->prims.last().p1 = 0;
        path->SetLayer(layer(1));
        m_owned.emplace_back(path);
        return path;
    }

    std::vector<std::unique_ptr<Shape>> m_owned;
};

TEST_F(DXFWriterTest, RectangleInBothForms)
{
    PathShape *rect = rectangle();
    const QByteArray modern = exportShapes({ rect }, ModernFilter);
    ASSERT_EQ(countEntities(modern, "LWPOLYLINE"), 1);
    EXPECT_EQ(entityValues(modern, "LWPOLYLINE", 90).first(), QStringList { "5" });
    EXPECT_EQ(entityValues(modern, "LWPOLYLINE", 70).first(), QStringList { "1" });
    EXPECT_EQ(entityValues(modern, "LWPOLYLINE", 10).first(),
              (QStringList { "0", "20", "20", "0", "0" }));

    prefs().DXFExportArcs = false;
    const QByteArray legacy = exportShapes({ rect }, LegacyFilter);
    EXPECT_EQ(countEntities(legacy, "POLYLINE"), 1);
    EXPECT_EQ(countEntities(legacy, "VERTEX"), 5);
    EXPECT_EQ(countEntities(legacy, "SEQEND"), 1);
    EXPECT_EQ(entityValues(legacy, "POLYLINE", 70).first(), QStringList { "1" });
    EXPECT_TRUE(legacy.contains("AC1009"));
    EXPECT_FALSE(legacy.contains("$HANDSEED"));
    EXPECT_FALSE(legacy.contains("BLOCKS"));
    EXPECT_FALSE(legacy.contains("OBJECTS"));
    EXPECT_TRUE(legacy.endsWith("ENDSEC\n  0\nEOF\n"));
}

TEST_F(DXFWriterTest, FormFollowsTheExportFilter)
{
    PathShape *rect = rectangle();
    struct Case {
        const char *filter;
        const char *version;
    };
    const Case cases[] = {
        { LegacyFilter, "AC1009" },
        { ModernFilter, "AC1021" },
        { "autocad legacy dxf (*.dxf)", "AC1021" },
        { "", "AC1021" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_TRUE(exportShapes({ rect }, c.filter).contains(c.version));
    }
}

TEST_F(DXFWriterTest, LineAndBezierBecomeOneSpline)
{
    auto *path = new PathShape();
    path->verts << VERT(Point2(0, 0)) << VERT(Point2(10, 0), Point2(1, 0), Point2(1, 0))
                << VERT(Point2(20, 10), Point2(1, 0), Point2(18, 2));
    path->verts[1].SetOut(Point2(12, 0));
    path->prims << PRIM(PRIM_LINE, 0, 1) << PRIM(PRIM_BEZIER, 1, 2);
    path->SetLayer(layer(3));
    m_owned.emplace_back(path);
    const QByteArray modern = exportShapes({ path }, ModernFilter);
    ASSERT_EQ(countEntities(modern, "SPLINE"), 1);
    EXPECT_EQ(entityValues(modern, "SPLINE", 73).first(), QStringList { "7" });
    EXPECT_EQ(entityValues(modern, "SPLINE", 72).first(), QStringList { "11" });
    // The line's inner control points sit on its end.
    EXPECT_EQ(entityValues(modern, "SPLINE", 10).first().mid(0, 4),
              (QStringList { "0", "10", "10", "10" }));
}

TEST_F(DXFWriterTest, CircleOfQuarterArcsWritesBulges)
{
    PathShape *circle = quarterCircle();
    const QByteArray legacy = exportShapes({ circle }, LegacyFilter);
    ASSERT_EQ(countEntities(legacy, "VERTEX"), 4);
    const QList<QStringList> bulges = entityValues(legacy, "VERTEX", 42);
    ASSERT_EQ(bulges.size(), 4);
    for (const QStringList &bulge : bulges) {
        ASSERT_EQ(bulge.size(), 1);
        EXPECT_NEAR(bulge.first().toDouble(), 0.41421356, 1e-6);
    }
}

TEST_F(DXFWriterTest, HandlesLayersAndHeader)
{
    PathShape *a = rectangle(2);
    PathShape *b = rectangle(2);
    const QByteArray modern = exportShapes({ a, b }, ModernFilter);
    // One LAYER per palette index besides "0"; its handle comes first.
    const QList<QStringList> layerHandles = entityValues(modern, "LAYER", 5);
    ASSERT_EQ(layerHandles.size(), 2);
    EXPECT_EQ(layerHandles[1], QStringList { "91" });
    EXPECT_EQ(entityValues(modern, "LAYER", 2)[1], QStringList { "Layer_2" });
    EXPECT_EQ(entityValues(modern, "LWPOLYLINE", 5), (QList<QStringList> { { "92" }, { "93" } }));
    // The seed is the next free handle.
    const auto pairs = pairsOf(modern);
    for (qsizetype i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].second == "$HANDSEED")
            EXPECT_EQ(pairs[i + 1].second, QStringLiteral("94"));
    prefs().DXFUnits = DXF_MICRON;
    const QByteArray micron = exportShapes({ a }, ModernFilter);
    EXPECT_TRUE(micron.contains("$INSUNITS\n  70\n13\n"));
    EXPECT_EQ(entityValues(micron, "LWPOLYLINE", 10).first()[1], QStringLiteral("20000"));
}

TEST_F(DXFWriterTest, GroupsWriteEachLeafOnceOnItsNearestLayer)
{
    auto group = std::make_unique<GroupShape>();
    auto inner = std::make_unique<GroupShape>();
    PathShape *own = ProjectTestKit::RectPath(0, 0, 5, 5);
    own->SetLayer(layer(4));
    PathShape *inherits = ProjectTestKit::RectPath(10, 0, 5, 5);
    inner->AddShape(inherits, false);
    inner->SetLayer(layer(6));
    group->AddShape(own, false);
    group->AddShape(inner.release(), false);
    QList<Shape *> shapes { group.get() };
    const QByteArray modern = exportShapes(shapes, ModernFilter);
    EXPECT_EQ(entityValues(modern, "LWPOLYLINE", 8),
              (QList<QStringList> { { "Layer_4" }, { "Layer_6" } }));
}

TEST_F(DXFWriterTest, FailingDeviceIsReported)
{
    PathShape *rect = rectangle();
    QList<Shape *> shapes { rect };
    QByteArray bytes;
    QBuffer closed(&bytes); // never opened: every write fails
    DXFTranslator translator;
    EXPECT_FALSE(translator.Export(shapes, &closed));
}

TEST_F(DXFWriterTest, ReimportGivesTheSameShapes)
{
    auto ellipse = std::make_unique<EllipseShape>();
    ellipse->Rx = 10;
    ellipse->Ry = 4;
    ellipse->Translate(Point2(50, 20));
    ellipse->SetLayer(layer(5));
    auto circle = std::make_unique<EllipseShape>();
    circle->Rx = circle->Ry = 3;
    circle->Translate(Point2(-5, 7));
    circle->SetLayer(layer(1));
    QList<Shape *> shapes { rectangle(), quarterCircle(), ellipse.get(), circle.get() };
    for (const char *filter : { ModernFilter, LegacyFilter }) {
        for (bool arcs : { true, false }) {
            SCOPED_TRACE(std::string(filter) + (arcs ? " with arcs" : ""));
            prefs().DXFExportArcs = arcs;
            const QByteArray file = exportShapes(shapes, filter);
            auto group = import(file);
            ASSERT_TRUE(group);
            const QList<Shape *> back = leaves(group.get());
            ASSERT_EQ(back.size(), shapes.size());
            const bool legacy = QByteArray(filter) == LegacyFilter;
            for (qsizetype i = 0; i < shapes.size(); ++i) {
                SCOPED_TRACE(i);
                // The legacy form flattens what is no circular arc to "OutputTolerance".
                const bool flattened = legacy && (!arcs || shapes[i] == ellipse.get());
                const double tolerance = flattened ? prefs().OutputTolerance + 0.01 : 1e-3;
                const DxfKit::Segments theirs = DxfKit::WorldSegments(back[i]);
                for (const Point2 &p : DxfKit::WorldPoints(shapes[i]))
                    ASSERT_LE(DxfKit::DistanceToSegments(p, theirs), tolerance);
                const DxfKit::Segments ours = DxfKit::WorldSegments(shapes[i]);
                for (const Point2 &p : DxfKit::WorldPoints(back[i]))
                    ASSERT_LE(DxfKit::DistanceToSegments(p, ours), tolerance);
            }
        }
    }
}

} // namespace
