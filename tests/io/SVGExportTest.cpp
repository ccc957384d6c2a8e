#include "SvgImportKit.h"

#include "operations/Cut_Pocket.h"
#include "shapes/EllipseShape.h"
#include "shapes/RectShape.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

using SvgImportKit::SvgFixture;

namespace {

RectShape *svgExportRect(float halfW, float halfH, const Matrix2 &xform = Matrix2::ident)
{
    auto *rect = new RectShape;
    rect->W = halfW;
    rect->H = halfH;
    rect->SetXForm(xform);
    return rect;
}

QList<QDomElement> svgExportElements(const QDomDocument &document)
{
    QList<QDomElement> out;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        out.append(e);
    return out;
}

} // namespace

class SvgExportTest : public SvgFixture {
public:
    QByteArray exportShapes(QList<Shape *> shapes, bool *ok = nullptr)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool done = translator.Export(shapes, &buffer);
        if (ok)
            *ok = done;
        return bytes;
    }

    QDomDocument parse(const QByteArray &bytes)
    {
        QDomDocument document;
        EXPECT_TRUE(document.setContent(bytes)) << bytes.constData();
        return document;
    }

    // Shapes placed on the page so their operations and layers work.
    template<typename T> T *onPage(T *shape, int layerIndex = 1)
    {
        shape->SetLayer(layer(layerIndex));
        project->AddShape(shape, true);
        return shape;
    }

    SVGTranslator translator;
};

TEST_F(SvgExportTest, NumbersDropTrailingZeros)
{
    struct Case {
        float value;
        const char *text;
    };
    const Case cases[] = { { 1.5f, "1.5" },     { 10.0f, "10" }, { 0.0000001f, "0" },
                           { -2.25f, "-2.25" }, { -0.0f, "0" },  { 0.0f, "0" } };
    for (const Case &c : cases)
        EXPECT_EQ(SVGTranslator::FormatSvgNumber(c.value), QByteArray(c.text)) << c.text;
}

TEST_F(SvgExportTest, TransformsCarryTheFlipOfY)
{
    RectShape *atOrigin = onPage(svgExportRect(5, 5));
    const QDomDocument plain = parse(exportShapes({ atOrigin }));
    const QDomElement rect = svgExportElements(plain).first();
    EXPECT_EQ(rect.tagName(), QStringLiteral("rect"));
    EXPECT_EQ(rect.attribute(QStringLiteral("transform")), QStringLiteral("matrix(1,0,0,-1,0,0)"));
    EXPECT_EQ(rect.attribute(QStringLiteral("x")), QStringLiteral("-5"));
    EXPECT_EQ(plain.documentElement().attribute(QStringLiteral("width")),
              QStringLiteral("10.000mm"));

    prefs().MirrorY = true;
    RectShape *moved = onPage(svgExportRect(5, 5, Matrix2(Point2(3.0f, 4.0f))));
    const QList<QDomElement> mirrored = svgExportElements(parse(exportShapes({ atOrigin, moved })));
    ASSERT_EQ(mirrored.size(), 2);
    EXPECT_FALSE(mirrored[0].hasAttribute(QStringLiteral("transform")));
    EXPECT_EQ(mirrored[1].attribute(QStringLiteral("transform")), QStringLiteral("translate(3,4)"));
}

TEST_F(SvgExportTest, CirclesStrokesAndHiddenLayers)
{
    auto *circle = new EllipseShape;
    circle->Rx = circle->Ry = 10.0f;
    onPage(circle);
    auto *ellipse = new EllipseShape;
    ellipse->Rx = 10.0f;
    ellipse->Ry = 4.0f;
    onPage(ellipse, 3);
    layer(3)->hidden = true;
    const QList<QDomElement> elements = svgExportElements(parse(exportShapes({ circle, ellipse })));
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].tagName(), QStringLiteral("circle"));
    EXPECT_EQ(elements[0].attribute(QStringLiteral("r")), QStringLiteral("10"));
    EXPECT_EQ(elements[0].attribute(QStringLiteral("cx")), QStringLiteral("0"));
    EXPECT_EQ(elements[0].attribute(QStringLiteral("cy")), QStringLiteral("0"));
    // The user unit is already a millimetre: the width has no unit.
    EXPECT_EQ(elements[0].attribute(QStringLiteral("style")),
              QStringLiteral("stroke:#0000ff;stroke-width:0.050000;stroke-linecap:round;"
                             "stroke-linejoin:round;fill:none"));
    EXPECT_EQ(elements[1].tagName(), QStringLiteral("ellipse"));
    EXPECT_TRUE(
        elements[1].attribute(QStringLiteral("style")).endsWith(QStringLiteral(";display:none")));
}

TEST_F(SvgExportTest, PathDataClosesOnlyOnTheFirstVertex)
{
    auto *closed = new PathShape;
    closed->verts.append(VERT(0, 0));
    closed->verts.append(VERT(10, 0));
    closed->prims.append(PRIM(PRIM_LINE, 0, 1));
    closed->prims.append(PRIM(PRIM_LINE, 1, 0));
    auto *touching = new PathShape;
    touching->verts.append(VERT(0, 0));
    touching->verts.append(VERT(10, 0));
    touching->verts.append(VERT(0, 0));
    touching->prims.append(PRIM(PRIM_LINE, 0, 1));
    touching->prims.append(PRIM(PRIM_LINE, 1, 2));
    onPage(closed);
    onPage(touching);
    const QList<QDomElement> elements
        = svgExportElements(parse(exportShapes({ closed, touching })));
    ASSERT_EQ(elements.size(), 2);
    EXPECT_EQ(elements[0].attribute(QStringLiteral("d")), QStringLiteral("M0,0L10,0L0,0z"));
    EXPECT_EQ(elements[1].attribute(QStringLiteral("d")), QStringLiteral("M0,0L10,0L0,0"));
}

TEST_F(SvgExportTest, FilledRingsMergeByContainment)
{
    PathShape *outer = onPage(ProjectTestKit::RectPath(0, 0, 100, 100));
    PathShape *inner = onPage(ProjectTestKit::RectPath(25, 25, 50, 50));
    PathShape *apart = onPage(ProjectTestKit::RectPath(200, 0, 10, 10));
    addOperation({ outer, inner, apart }, new Cut_Pocket);

    const QList<QDomElement> merged
        = svgExportElements(parse(exportShapes({ outer, inner, apart })));
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].attribute(QStringLiteral("d")).count(u'M'), 2);
    EXPECT_TRUE(
        merged[0].attribute(QStringLiteral("style")).contains(QStringLiteral("fill-rule:evenodd")));
    EXPECT_EQ(merged[1].attribute(QStringLiteral("d")).count(u'M'), 1);

    translator.keepFilledSeparate = true;
    EXPECT_EQ(svgExportElements(parse(exportShapes({ outer, inner, apart }))).size(), 3);
}

TEST_F(SvgExportTest, IdsCountAfterGroupsAreExpanded)
{
    auto *group = new GroupShape;
    group->AddShape(svgExportRect(1, 1), false);
    group->AddShape(svgExportRect(2, 2), false);
    onPage(group);
    for (Shape *child : leaves(group))
        child->SetLayer(layer(1));
    RectShape *last = onPage(svgExportRect(3, 3));
    translator.writeElementIds = true;
    const QList<QDomElement> elements = svgExportElements(parse(exportShapes({ group, last })));
    ASSERT_EQ(elements.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(elements[i].attribute(QStringLiteral("id")), QString::number(i + 1));
    EXPECT_EQ(translator.ExportIndexOf(last), 3);
}

TEST_F(SvgExportTest, AnEmptyListOrAFullDeviceGivesFalse)
{
    bool ok = true;
    EXPECT_TRUE(exportShapes({}, &ok).isEmpty());
    EXPECT_FALSE(ok);

    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        << "the test needs /dev/full";
    QList<Shape *> shapes { onPage(svgExportRect(5, 5)) };
    EXPECT_FALSE(translator.Export(shapes, &full));
}
