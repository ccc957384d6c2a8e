// Outside checks of the DXF translator with ezdxf (python3-ezdxf): drawings
// ezdxf wrote import onto ezdxf's own flattening, parts-library drawings
// (librecad-data) import with ezdxf's bounds, and our exports read back
// through ezdxf's strict reader, its audit and its recovery mode.

#include "DxfKit.h"

#include "shapes/EllipseShape.h"
#include "shapes/TextShape.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using DxfKit::DxfFixture;

namespace {

constexpr double OutsideToleranceMm = 1e-3;
constexpr const char *Python = "/usr/bin/python3";

QString dxfDataFile(const QString &name)
{
    return QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../data/dxf/") + name;
}

QString scriptFile(const char *name)
{
    return QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/") + QLatin1String(name);
}

// Runs ezdxf through a script of this folder; fails with the package to
// install when python3 or ezdxf is missing.
QString runEzdxf(const char *script, const QStringList &arguments)
{
    QProcess process;
    process.start(QString::fromLatin1(Python), QStringList { scriptFile(script) } + arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 is missing: install the Debian package python3";
        return {};
    }
    process.waitForFinished(600000);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (errors.contains(QLatin1String("No module named 'ezdxf'")))
        ADD_FAILURE() << "ezdxf is missing: install the Debian package python3-ezdxf";
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct EzdxfDrawing {
    QList<QList<Point2>> outlines;
    QStringList kinds;
    QStringList texts;
};

EzdxfDrawing readOutlines(const QString &file)
{
    EzdxfDrawing drawing;
    const QStringList lines = runEzdxf("ezdxf_outline.py", { file }).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("E "))) {
            drawing.outlines.append(QList<Point2>());
            drawing.kinds.append(line.mid(2));
        } else if (line.startsWith(QLatin1String("P ")) && !drawing.outlines.isEmpty()) {
            const QStringList xy = line.mid(2).split(u' ');
            drawing.outlines.last().append(Point2(xy[0].toFloat(), xy[1].toFloat()));
        } else if (line.startsWith(QLatin1String("T "))) {
            drawing.texts.append(line.mid(2).replace(QLatin1String("\\n"), QLatin1String("\n")));
        }
    }
    return drawing;
}

DxfKit::Segments segmentsOf(const QList<QList<Point2>> &outlines)
{
    DxfKit::Segments segments;
    for (const QList<Point2> &outline : outlines)
        for (qsizetype i = 1; i < outline.size(); ++i) {
            segments.a.append(outline[i - 1]);
            segments.b.append(outline[i]);
        }
    return segments;
}

class DXFOutsideTest : public DxfFixture {
public:
    std::unique_ptr<GroupShape> importFile(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return import(file.readAll());
    }

    // Our outlines of every leaf, and theirs, lie on each other.
    void expectSameOutlines(const QString &name, bool bothWays)
    {
        SCOPED_TRACE(name.toStdString());
        const EzdxfDrawing theirs = readOutlines(dxfDataFile(name));
        ASSERT_FALSE(theirs.outlines.isEmpty());
        auto group = importFile(dxfDataFile(name));
        ASSERT_TRUE(group);
        DxfKit::Segments ours;
        QList<Point2> ourPoints;
        for (Shape *shape : leaves(group.get())) {
            if (shape->GetType() == ShapeType::Text)
                continue;
            const DxfKit::Segments s = DxfKit::WorldSegments(shape);
            ours.a += s.a;
            ours.b += s.b;
            ourPoints += DxfKit::WorldPoints(shape);
        }
        ASSERT_FALSE(ourPoints.isEmpty());
        const DxfKit::Segments theirSegments = segmentsOf(theirs.outlines);
        double worst = 0;
        for (const Point2 &p : std::as_const(ourPoints))
            worst = std::max(worst, DxfKit::DistanceToSegments(p, theirSegments));
        EXPECT_LE(worst, OutsideToleranceMm) << "ours off theirs";
        if (!bothWays)
            return;
        worst = 0;
        for (const QList<Point2> &outline : theirs.outlines)
            for (const Point2 &p : outline)
                worst = std::max(worst, DxfKit::DistanceToSegments(p, ours));
        EXPECT_LE(worst, OutsideToleranceMm) << "theirs off ours";
    }
};

TEST_F(DXFOutsideTest, DrawingsMatchEzdxfFlattening)
{
    // Splines that do not convert to Béziers are flattened to a quarter of
    // the output tolerance and fitted with arcs to as much again; 0.002 mm
    // keeps the two within 1e-3.
    prefs().OutputTolerance = 0.002f;
    for (const char *name :
         { "arcs.dxf", "polylines.dxf", "splines.dxf", "inserts.dxf", "part-outline.dxf" })
        expectSameOutlines(QString::fromLatin1(name), true);
    // Dashes draw part of each line: ours lie on theirs.
    expectSameOutlines(QStringLiteral("dashed.dxf"), false);
}

TEST_F(DXFOutsideTest, TextsReadAsEzdxfReadsThem)
{
    prefs().DefaultFontName = QStringLiteral("DejaVu Sans");
    const EzdxfDrawing theirs = readOutlines(dxfDataFile(QStringLiteral("texts.dxf")));
    auto group = importFile(dxfDataFile(QStringLiteral("texts.dxf")));
    ASSERT_TRUE(group);
    QStringList ours;
    for (Shape *shape : leaves(group.get()))
        if (shape->GetType() == ShapeType::Text)
            ours.append(static_cast<TextShape *>(shape)->GetEvaluatedString());
    EXPECT_EQ(ours, theirs.texts);
    // The bold serif run keeps its font and weight.
    auto *last = static_cast<TextShape *>(leaves(group.get()).last());
    EXPECT_EQ(last->font.name, QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(last->bold);
}

TEST_F(DXFOutsideTest, PartsLibraryImportsWithEzdxfBounds)
{
    const QString root = QStringLiteral("/usr/share/librecad/library");
    ASSERT_TRUE(QDir(root).exists()) << "install the Debian package librecad-data";
    QStringList files;
    QDirIterator it(root, { QStringLiteral("*.dxf") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    QStringList sample;
    for (qsizetype i = 0; i < files.size(); i += 40)
        sample.append(files[i]);
    ASSERT_GE(sample.size(), 20);

    const QStringList lines
        = runEzdxf("ezdxf_outline.py", QStringList { "--bounds" } + sample).split(u'\n');
    int compared = 0;
    QString current;
    int insUnits = 0;
    double ext[4] = {};
    for (const QString &line : lines) {
        const QStringList f = line.split(u' ');
        if (line.startsWith(QLatin1String("F "))) {
            current = line.mid(2);
        } else if (line.startsWith(QLatin1String("U "))) {
            insUnits = f[1].toInt();
        } else if (line.startsWith(QLatin1String("X "))) {
            for (int k = 0; k < 4; ++k)
                ext[k] = f[k + 1].toDouble();
        } else if (line.startsWith(QLatin1String("B "))) {
            SCOPED_TRACE(current.toStdString());
            const int units = DXFUnitsForInsUnits(insUnits);
            const double scale = DXFUnitScale(units >= 0 ? units : 0);
            // Usable header extents move the drawing's corner to the origin.
            const bool usable = !(ext[0] > ext[2] || ext[2] - ext[0] > 1e8 || ext[1] > ext[3]
                                  || ext[3] - ext[1] > 1e8);
            const double ox = usable ? ext[0] : 0, oy = usable ? ext[1] : 0;
            auto group = importFile(current);
            ASSERT_TRUE(group);
            Rect2 box;
            bool first = true;
            for (Shape *shape : leaves(group.get())) {
                if (shape->GetType() == ShapeType::Text)
                    continue;
                for (const Point2 &p : DxfKit::WorldPoints(shape)) {
                    if (first)
                        box = Rect2(p);
                    else
                        box.Include(p);
                    first = false;
                }
            }
            const double expected[4]
                = { (f[1].toDouble() - ox) * scale, (f[2].toDouble() - oy) * scale,
                    (f[3].toDouble() - ox) * scale, (f[4].toDouble() - oy) * scale };
            const double tolerance = OutsideToleranceMm
                + 1e-3 * std::hypot(expected[2] - expected[0], expected[3] - expected[1]);
            EXPECT_NEAR(box.x, expected[0], tolerance);
            EXPECT_NEAR(box.y, expected[1], tolerance);
            EXPECT_NEAR(box.x + box.w, expected[2], tolerance);
            EXPECT_NEAR(box.y + box.h, expected[3], tolerance);
            ++compared;
        }
    }
    EXPECT_GE(compared, 20);
}

class DXFExportOutsideTest : public DxfFixture {
public:
    // LibreCAD opens the file and draws it to a PDF page that has ink on it.
    static void expectLibreCadDraws(const QString &dxf)
    {
        // LibreCAD names the page after the drawing.
        QString pdf = dxf;
        pdf.replace(QLatin1String(".dxf"), QLatin1String(".pdf"));
        QFile::remove(pdf);
        QProcess librecad;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        librecad.setProcessEnvironment(environment);
        librecad.start(QStringLiteral("librecad"),
                       { QStringLiteral("dxf2pdf"), QStringLiteral("-o"), pdf, dxf });
        ASSERT_TRUE(librecad.waitForStarted(10000)) << "install the Debian package librecad";
        librecad.waitForFinished(120000);
        ASSERT_TRUE(QFile::exists(pdf)) << librecad.readAllStandardError().toStdString();
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"),
                     { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, pdf });
        ASSERT_TRUE(raster.waitForStarted(10000)) << "install the Debian package poppler-utils";
        raster.waitForFinished(60000);
        const QImage page(pdf + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        int ink = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(ink, 50);
    }

    // A drawing with groups, text, splines and arcs.
    QList<Shape *> drawing()
    {
        prefs().DefaultFontName = QStringLiteral("DejaVu Sans");
        auto *group = new GroupShape();
        PathShape *rect = ProjectTestKit::RectPath(0, 0, 30, 20);
        rect->SetLayer(layer(2));
        group->AddShape(rect, false);
        auto *inner = new GroupShape();
        inner->SetLayer(layer(5));
        auto *circle = new EllipseShape();
        circle->Rx = circle->Ry = 3;
        circle->Translate(Point2(10, 10));
        inner->AddShape(circle, false);
        auto *ellipse = new EllipseShape();
        ellipse->Rx = 3;
        ellipse->Ry = 1.5f;
        ellipse->Translate(Point2(20, 10));
        ellipse->SetLayer(layer(1));
        inner->AddShape(ellipse, false);
        group->AddShape(inner, false);
        auto *curve = new PathShape();
        curve->verts << VERT(Point2(40, 0)) << VERT(Point2(50, 0)) << VERT(Point2(60, 10));
        curve->verts[1].SetOut(Point2(53, 0));
        curve->verts[2].SetIn(Point2(60, 6));
        curve->prims << PRIM(PRIM_LINE, 0, 1) << PRIM(PRIM_BEZIER, 1, 2);
        curve->SetLayer(layer(3));
        auto *text = new TextShape();
        text->height = 5;
        text->font = CZFont::FromFamily(QStringLiteral("DejaVu Sans"));
        text->SetString(QStringLiteral("Ostrane"));
        text->Translate(Point2(0, 30));
        text->SetLayer(layer(4));
        m_owned.emplace_back(group);
        m_owned.emplace_back(curve);
        m_owned.emplace_back(text);
        return { group, curve, text };
    }

    std::vector<std::unique_ptr<Shape>> m_owned;
};

TEST_F(DXFExportOutsideTest, EzdxfReadsOurExportsWithoutAuditFindings)
{
    QList<Shape *> shapes = drawing();
    QTemporaryDir folder;
    for (const char *filter : { "AutoCAD Modern DXF (*.dxf)", "AutoCAD Legacy DXF (*.dxf)" }) {
        for (bool arcs : { true, false }) {
            SCOPED_TRACE(std::string(filter) + (arcs ? " with arcs" : ""));
            prefs().LastExportType = QString::fromLatin1(filter);
            prefs().DXFExportArcs = arcs;
            const QString path = folder.filePath(QStringLiteral("export.dxf"));
            {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                DXFTranslator translator;
                ASSERT_TRUE(translator.Export(shapes, &file));
            }
            const QString report = runEzdxf("ezdxf_audit.py", { path });
            EXPECT_TRUE(report.contains(QLatin1String("AUDIT 0 0\n"))) << report.toStdString();
            // Recovery reads the same entities and finds nothing to mend.
            const QStringList lines = report.split(u'\n');
            QString read, recovered;
            for (const QString &line : lines) {
                if (line.startsWith(QLatin1String("READ ")))
                    read = line.section(u' ', 1, 1);
                if (line.startsWith(QLatin1String("RECOVER ")))
                    recovered = line;
            }
            EXPECT_EQ(recovered, QStringLiteral("RECOVER %1 0 0").arg(read))
                << report.toStdString();
            EXPECT_GT(read.toInt(), 5);
            expectLibreCadDraws(path);
        }
    }
}

} // namespace
