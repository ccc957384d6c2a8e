// Outside checks of the SVG translator: xmllint reads every export,
// rsvg-convert and Inkscape draw it as we do, python3-svgelements places an
// Inkscape-written drawing where our import does, and an image keeps its top
// row up through import, export and rsvg-convert.

#include "SvgImportKit.h"

#include "operations/Cut_Pocket.h"
#include "shapes/BitmapShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/TextShape.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using SvgImportKit::SvgFixture;

namespace {

constexpr int SvgOutsidePxPerMm = 8;
// Share of pixels that may differ away from the edges of either drawing.
constexpr double SvgOutsideMaxDiffering = 0.005;

QString svgDataFile(const char *name)
{
    return QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../data/svg/") + QLatin1String(name);
}

// Runs a program; the test fails with the package to install when it is missing.
QByteArray svgRun(const QString &program, const QStringList &arguments, const char *package,
                  int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << program.toStdString() << " is missing: install the Debian package "
                      << package;
        return {};
    }
    process.waitForFinished(120000);
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput() + process.readAllStandardError();
}

bool svgDark(QRgb pixel) { return qGray(pixel) < 160 && qAlpha(pixel) > 96; }

// Dark pixels of one image with no dark pixel of the other within one pixel.
double svgDifferingShare(const QImage &a, const QImage &b)
{
    const int w = a.width();
    const int h = a.height();
    auto nearDark = [](const QImage &image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx;
                const int py = y + dy;
                if (px >= 0 && py >= 0 && px < image.width() && py < image.height()
                    && svgDark(image.pixel(px, py)))
                    return true;
            }
        return false;
    };
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool darkA = svgDark(a.pixel(x, y));
            const bool darkB = svgDark(b.pixel(x, y));
            if (darkA != darkB && !(darkA ? nearDark(b, x, y) : nearDark(a, x, y)))
                ++differing;
        }
    return double(differing) / double(w * h);
}

// Our own drawing of shapes (design mm, y up) over the page rectangle: lines
// of strokeMm, filled shapes filled with the even-odd rule, images skipped.
QImage svgOurDrawing(const QList<Shape *> &shapes, const Rect2 &page, float strokeMm,
                     const QList<Shape *> &filled = {})
{
    QImage image(int(std::lround(page.w * SvgOutsidePxPerMm)),
                 int(std::lround(page.h * SvgOutsidePxPerMm)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform toPixels = QTransform::fromTranslate(-page.x, -(page.y + page.h))
        * QTransform::fromScale(SvgOutsidePxPerMm, -SvgOutsidePxPerMm);
    QPainterPath evenOdd;
    evenOdd.setFillRule(Qt::OddEvenFill);
    for (Shape *root : shapes)
        for (Shape *shape : ShapeIterator::GetUngroupedShapes(root)) {
            if (shape->GetType() == ShapeType::Bitmap || shape->HasFlag(ShapeFlag::isUsed))
                continue;
            PathShape *outline = shape->GetPath();
            if (!outline)
                continue;
            const QTransform world = QTransform(GetShapeWorldTransform(shape)) * toPixels;
            const QPainterPath path = world.map(outline->BuildPainterPath());
            if (filled.contains(shape)) {
                evenOdd.addPath(path);
            } else {
                painter.strokePath(path,
                                   QPen(Qt::black, strokeMm * SvgOutsidePxPerMm, Qt::SolidLine,
                                        Qt::RoundCap, Qt::RoundJoin));
            }
        }
    painter.fillPath(evenOdd, Qt::black);
    return image;
}

QImage svgFlattened(const QImage &image)
{
    QImage out(image.size(), QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

} // namespace

class SvgOutsideTest : public SvgFixture {
public:
    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(SvgOutsideTest, ExportsAreValidAndDrawnAsWeDrawThem)
{
    // A frame, a rotated rectangle, a circle, an open curve and a filled ring.
    auto *frame = new RectShape;
    frame->W = 40.0f;
    frame->H = 25.0f;
    frame->SetXForm(Matrix2(Point2(40.0f, 25.0f)));
    auto *tilted = new RectShape;
    tilted->W = 10.0f;
    tilted->H = 4.0f;
    Matrix2 turn;
    turn.Rotate(0.5f);
    tilted->SetXForm(turn * Matrix2(Point2(20.0f, 30.0f)));
    auto *circle = new EllipseShape;
    circle->Rx = circle->Ry = 8.0f;
    circle->SetXForm(Matrix2(Point2(60.0f, 15.0f)));
    auto *curve = new PathShape;
    curve->verts.append(VERT(5, 5));
    curve->verts.append(VERT(Point2(35, 5), Point2(1, 0), Point2(25, 20)));
    curve->verts[0].SetOut(Point2(15, 20));
    curve->prims.append(PRIM(PRIM_BEZIER, 0, 1));
    PathShape *outer = ProjectTestKit::RectPath(50, 30, 20, 15);
    PathShape *inner = ProjectTestKit::RectPath(55, 34, 10, 7);
    QList<Shape *> shapes { frame, tilted, circle, curve, outer, inner };
    for (Shape *shape : shapes) {
        shape->SetLayer(layer(0));
        project->AddShape(shape, true);
    }
    addOperation({ outer, inner }, new Cut_Pocket);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SVGTranslator translator;
    ASSERT_TRUE(translator.Export(shapes, &buffer));
    const QString svg = write(QStringLiteral("export.svg"), bytes);

    int exitCode = -1;
    const QByteArray lint = svgRun(QStringLiteral("xmllint"), { QStringLiteral("--noout"), svg },
                                   "libxml2-utils", &exitCode);
    EXPECT_EQ(exitCode, 0) << lint.constData();

    Rect2 page = *frame->GetBounds();
    const QImage ours = svgOurDrawing(shapes, page, 0.05f, { outer, inner });
    const QString width = QString::number(ours.width());
    const QString height = QString::number(ours.height());

    const QString rsvgPng = dir.filePath(QStringLiteral("rsvg.png"));
    svgRun(QStringLiteral("rsvg-convert"),
           { QStringLiteral("-w"), width, QStringLiteral("-h"), height, QStringLiteral("-o"),
             rsvgPng, svg },
           "librsvg2-bin");
    const QImage rsvg = svgFlattened(QImage(rsvgPng));
    if (qEnvironmentVariableIsSet("SVG_TEST_KEEP")) {
        ours.save(QStringLiteral("/tmp/svg-ours.png"));
        rsvg.save(QStringLiteral("/tmp/svg-rsvg.png"));
        QFile::copy(svg, QStringLiteral("/tmp/svg-export.svg"));
    }
    ASSERT_EQ(rsvg.size(), ours.size());
    EXPECT_LE(svgDifferingShare(ours, rsvg), SvgOutsideMaxDiffering);

    const QString inkscapePng = dir.filePath(QStringLiteral("inkscape.png"));
    svgRun(QStringLiteral("inkscape"),
           { QStringLiteral("--export-type=png"),
             QStringLiteral("--export-filename=") + inkscapePng,
             QStringLiteral("--export-width=") + width, QStringLiteral("--export-height=") + height,
             QStringLiteral("--export-background=#ffffff"), svg },
           "inkscape");
    const QImage inkscape = svgFlattened(QImage(inkscapePng));
    ASSERT_EQ(inkscape.size(), ours.size());
    EXPECT_LE(svgDifferingShare(ours, inkscape), SvgOutsideMaxDiffering);
}

TEST_F(SvgOutsideTest, InkscapeSignLandsWhereSvgelementsPutsIt)
{
    QFile file(svgDataFile("sign.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto group = import(file.readAll());
    ASSERT_TRUE(group);

    // The end points of every segment as svgelements reads them, in CSS
    // pixels of 96 to the inch, y down.
    // svgelements 1.7 does not scale a symbol to the size of its use: the
    // copy used at 10 x 10 (the star's viewBox is 20 x 20) is left to the
    // rsvg-convert comparison below.
    const QString script
        = QStringLiteral("import sys\n"
                         "from svgelements import SVG, Shape, Path, Close\n"
                         "svg = SVG.parse(sys.argv[1], reify=True)\n"
                         "scaled = False\n"
                         "for e in svg.elements():\n"
                         "    tag = e.values.get('tag')\n"
                         "    if tag == 'use':\n"
                         "        scaled = e.values.get('width') not in (None, '20')\n"
                         "    elif isinstance(e, Shape) and not (tag == 'path' and scaled):\n"
                         "        for s in Path(e):\n"
                         "            if s.end is not None and not isinstance(s, Close):\n"
                         "                print(s.end.x, s.end.y)\n");
    int exitCode = -1;
    const QByteArray out = svgRun(QStringLiteral("/usr/bin/python3"),
                                  { QStringLiteral("-c"), script, svgDataFile("sign.svg") },
                                  "python3-svgelements", &exitCode);
    ASSERT_EQ(exitCode, 0) << out.constData();

    QList<Point2> ours;
    for (Shape *shape : leaves(group.get())) {
        if (shape->GetType() == ShapeType::Text || shape->GetType() == ShapeType::Bitmap
            || shape->HasFlag(ShapeFlag::isUsed))
            continue;
        PathShape *path = shape->GetPath();
        const Matrix2 world = GetShapeWorldTransform(shape);
        for (const VERT &v : std::as_const(path->verts))
            ours.append(world.Map(v.Pos()));
    }
    int checked = 0;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> xy = line.split(' ');
        if (xy.size() != 2)
            continue;
        const float mmPerPx = 25.4f / 96.0f;
        const Point2 expected(xy[0].toFloat() * mmPerPx, -xy[1].toFloat() * mmPerPx);
        float nearest = 1e9f;
        for (const Point2 &p : std::as_const(ours))
            nearest = std::min(nearest, (p - expected).Length());
        EXPECT_LE(nearest, 1e-3f) << "svgelements point " << expected.x << ", " << expected.y;
        ++checked;
    }
    EXPECT_GE(checked, 20);

    // The text, the symbol copies, the clip path's crop on layer 30 and the image.
    int texts = 0;
    int bitmaps = 0;
    for (Shape *shape : leaves(group.get())) {
        if (shape->GetType() == ShapeType::Text) {
            ++texts;
            EXPECT_EQ(static_cast<TextShape *>(shape)->text, QStringLiteral("WORKSHOP"));
            EXPECT_EQ(static_cast<TextShape *>(shape)->font.name, QStringLiteral("DejaVu Sans"));
        }
        if (shape->GetType() == ShapeType::Bitmap) {
            ++bitmaps;
            ASSERT_TRUE(static_cast<BitmapShape *>(shape)->cropShape);
            EXPECT_EQ(layerIndexOf(static_cast<BitmapShape *>(shape)->cropShape), 30);
        }
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(bitmaps, 1);
}

TEST_F(SvgOutsideTest, InkscapeSignOutlinesMatchRsvgConvert)
{
    QFile file(svgDataFile("sign.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto group = import(file.readAll());
    ASSERT_TRUE(group);
    const Rect2 page(Point2(0.0f, -100.0f), Point2(160.0f, 0.0f));
    QList<Shape *> drawn;
    for (Shape *shape : leaves(group.get()))
        if (shape->GetType() != ShapeType::Text)
            drawn.append(shape);
    const QImage ours = svgOurDrawing(drawn, page, 0.5f);
    // Every outline stroked alike, text and images left out on both sides.
    const QString css = write(QStringLiteral("outline.css"),
                              "* { fill: none !important; stroke: #000000 !important; "
                              "stroke-width: 0.5 !important; stroke-linecap: round !important; "
                              "stroke-linejoin: round !important }\n"
                              "text, image { display: none !important }\n");
    const QString png = dir.filePath(QStringLiteral("sign.png"));
    svgRun(QStringLiteral("rsvg-convert"),
           { QStringLiteral("-s"), css, QStringLiteral("-w"), QString::number(ours.width()),
             QStringLiteral("-h"), QString::number(ours.height()), QStringLiteral("-o"), png,
             svgDataFile("sign.svg") },
           "librsvg2-bin");
    const QImage rsvg = svgFlattened(QImage(png));
    ASSERT_EQ(rsvg.size(), ours.size());
    EXPECT_LE(svgDifferingShare(ours, rsvg), SvgOutsideMaxDiffering);
}

TEST_F(SvgOutsideTest, ImagesKeepTheirTopRowUpThroughImportAndExport)
{
    // Left half black, right half white, top row red.
    QImage picture = SvgImportKit::AsymmetricImage(40, 20);
    for (int x = 0; x < 40; ++x)
        picture.setPixel(x, 0, qRgb(255, 0, 0));
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" "
                           "height=\"40mm\" viewBox=\"0 0 80 40\"><image x=\"0\" y=\"0\" "
                           "width=\"80\" height=\"40\" href=\"data:image/png;base64,"
        + SvgImportKit::PngBase64(picture) + "\"/></svg>";
    auto group = import(svg);
    ASSERT_TRUE(group);
    QList<Shape *> shapes { group.get() };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    SVGTranslator translator;
    ASSERT_TRUE(translator.Export(shapes, &buffer));
    const QString exported = write(QStringLiteral("image.svg"), bytes);
    const QString png = dir.filePath(QStringLiteral("image.png"));
    svgRun(QStringLiteral("rsvg-convert"),
           { QStringLiteral("-w"), QStringLiteral("400"), QStringLiteral("-h"),
             QStringLiteral("200"), QStringLiteral("-o"), png, exported },
           "librsvg2-bin");
    const QImage drawn = svgFlattened(QImage(png));
    ASSERT_EQ(drawn.size(), QSize(400, 200));
    // Grey by the import: the red top row comes back as a mid grey.
    const int top = qGray(drawn.pixel(300, 2));
    const int below = qGray(drawn.pixel(300, 40));
    const int bottom = qGray(drawn.pixel(300, 197));
    EXPECT_LT(top, 200) << "the top row is not at the top";
    EXPECT_GT(below, 200);
    EXPECT_GT(bottom, 200);
    EXPECT_LT(qGray(drawn.pixel(50, 100)), 60) << "the left half is not on the left";
    EXPECT_GT(qGray(drawn.pixel(350, 100)), 200);
}
