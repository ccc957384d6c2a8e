#include "document/Project.h"

#include "ProjectTestKit.h"

#include "../support/PureProtocol.h"

#include "../shapes/ModelTestMeshes.h"

#include "cnc/tools/cncToolLibrary.h"
#include "document/ProjectFileState.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/Cut_Kinds.h"
#include "shapes/ArrayShape.h"
#include "shapes/BarCodeShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/BrailleShape.h"
#include "shapes/DualStarShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/ModelShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/StarShape.h"
#include "shapes/TextShape.h"
#include "text/VariableTextManager.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;
using ProjectTestKit::RectPath;

namespace {

QByteArray saveProject(Project &project)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(project.WriteTo(&buffer, 1, QString()));
    return bytes;
}

std::unique_ptr<Project> openProject(const QByteArray &bytes)
{
    auto project = std::make_unique<Project>();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_TRUE(project->ReadFrom(&buffer));
    return project;
}

QImage fileTestImage()
{
    QImage image(8, 6, QImage::Format_Grayscale8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 40, 0));
    return image;
}

// A project from the minimal shell of the file format around some shapes.
QByteArray fileTestDocument(const QString &shapes, const QString &rootAttributes = QString())
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?><OstraneProject AppVersion=\"1.0.00\" "
               "FormatVersion=\"1\" WriterLine=\"Ostrane\" %1>%2<Notes/></OstraneProject>")
        .arg(rootAttributes, shapes)
        .toUtf8();
}

class ProjectFileTest : public ProjectFixture {
public:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        prefs().CacheBitmaps = true;
    }

    // Every kind of shape, spread over three pages with overrides.
    void buildEveryKind()
    {
        Project &p = *project;
        PathShape *path = addRect(0, 0, 40, 20, 1);
        path->verts[1].sm = 1;
        path->prims[1].T = PRIM_BEZIER;
        auto *text = new TextShape;
        text->font = CZFont::FromFamily(QFontDatabase::families().value(0));
        text->height = 5;
        text->SetString(QStringLiteral("On a path"));
        text->pathShape = path;
        text->SetFlags(ShapeFlag::usesOther);
        path->usedBy = text;
        path->SetFlags(ShapeFlag::isUsed);
        text->SetLayer(layer(2));
        p.AddShape(text, true);

        auto *ellipse = new EllipseShape;
        ellipse->Rx = 5;
        ellipse->Ry = 3;
        auto *rect = new RectShape;
        rect->W = 5;
        rect->H = 2;
        rect->Cr = 1;
        auto *polygon = new PolygonShape;
        polygon->Rx = polygon->Ry = 4;
        auto *star = new StarShape;
        star->Rx = star->Ry = 6;
        auto *dual = new DualStarShape;
        dual->Rx = dual->Ry = 7;
        auto *group = new GroupShape;
        for (float x : { 50.0f, 60.0f }) {
            PathShape *member = RectPath(x, 50, 5, 5);
            member->SetLayer(layer(3)); // every shape of a document has a layer
            group->AddShape(member, false);
        }
        for (Shape *s : QList<Shape *> { ellipse, rect, polygon, star, dual, group }) {
            s->SetLayer(layer(3));
            s->SetXForm(Matrix2(1, 0, 0, 1, 12.5f, -3));
            p.AddShape(s, true);
        }

        const int second = p.AddPage();
        p.SetCurrentPage(second);
        for (int i = 0; i < 3; ++i) {
            auto *bitmap = new BitmapShape;
            bitmap->SetupFrom(fileTestImage(), false, true, false, false);
            bitmap->halfSize = Point2(4, 3);
            bitmap->SetLayer(layer(4));
            p.AddShape(bitmap, true);
        }
        auto *barcode = new BarCodeShape;
        barcode->Content = "12345";
        barcode->halfSize = Point2(10, 10);
        barcode->logo.reset(RectPath(-2, -2, 4, 4));
        barcode->logo->SetLayer(layer(5));
        barcode->SetLayer(layer(5));
        p.AddShape(barcode, true);
        auto *braille = new BrailleShape;
        braille->Text = QStringLiteral("abc");
        braille->SetLayer(layer(5));
        p.AddShape(braille, true);
        Project::PageSettings overrides;
        overrides.stockWidth = 300;
        overrides.stockHeight = 200;
        overrides.thickness = 12;
        p.SetPageOverrides(second, overrides);

        const int third = p.AddPage();
        p.SetCurrentPage(third);
        p.SetPageName(third, QString());
        for (int i = 0; i < 2; ++i) {
            auto *model = new ModelShape;
            ModelTestMeshes::AddUnitCube(*model);
            model->SetLayer(layer(6));
            p.AddShape(model, true);
        }
        PathShape *member = addRect(0, 0, 3, 3, 7);
        auto *array = new ArrayShape;
        array->layout.numCols = 3;
        array->layout.numRows = 2;
        p.AddShape(array, true);
        array->AddShapes({ member });
        p.SetCurrentPage(0);
    }
};

} // namespace

TEST_F(ProjectFileTest, EveryKindRoundTripsToTheSameFile)
{
    buildEveryKind();
    const QByteArray first = saveProject(*project);
    const QByteArray second = saveProject(*project);
    EXPECT_EQ(second, first) << "two saves differ";

    // Sharing in the file.
    const QString text = QString::fromUtf8(first);
    EXPECT_EQ(text.count(QStringLiteral(" Data=\"")), 1);
    EXPECT_EQ(text.count(QStringLiteral("SourceHash=\"0\"")), 3);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("<MeshData ID=\"0\""))), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("LineClosed"))
                || text.contains(QStringLiteral("PrimList")));

    g_LoadingErrors.clear();
    std::unique_ptr<Project> back = openProject(first);
    EXPECT_TRUE(g_LoadingErrors.isEmpty()) << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(back->PageCount(), 3);
    EXPECT_TRUE(back->PageHasOverrides(1));
    EXPECT_EQ(back->pages[1].overrides.stockWidth, 300.0f);
    EXPECT_TRUE(back->PageRawName(2).isEmpty());

    // Text on a path keeps its path.
    auto *path = static_cast<Shape *>(back->PageShapes(0)->head);
    auto *text0 = static_cast<TextShape *>(path->next);
    ASSERT_EQ(text0->GetType(), ShapeType::Text);
    EXPECT_EQ(text0->pathShape, path);
    EXPECT_EQ(path->usedBy, text0);
    EXPECT_FALSE(text0->oldWidth);
    EXPECT_FALSE(text0->oldCentering);

    // Three bitmaps share one image; two models share one mesh.
    auto *b1 = static_cast<BitmapShape *>(back->PageShapes(1)->head);
    auto *b2 = static_cast<BitmapShape *>(b1->next);
    ASSERT_EQ(b2->GetType(), ShapeType::Bitmap);
    EXPECT_EQ(b1->sourceImage, b2->sourceImage);
    auto *m1 = static_cast<ModelShape *>(back->PageShapes(2)->head);
    auto *m2 = static_cast<ModelShape *>(m1->next);
    ASSERT_EQ(m2->GetType(), ShapeType::Model);
    EXPECT_EQ(m1->faces.size(), 12);
    EXPECT_TRUE(m1->vertices.isSharedWith(m2->vertices));
    // The array found its member.
    ArrayShape *array = nullptr;
    for (MinNode *n = m2->next; n && !array; n = n->next) {
        if (static_cast<Shape *>(n)->GetType() == ShapeType::VirtualArray)
            array = static_cast<ArrayShape *>(n);
    }
    ASSERT_TRUE(array);
    ASSERT_EQ(array->GetType(), ShapeType::VirtualArray);
    EXPECT_EQ(array->sources.size(), 1);
    // The barcode keeps its logo.
    BarCodeShape *barcode = nullptr;
    for (MinNode *n = back->PageShapes(1)->head; n && !barcode; n = n->next) {
        if (static_cast<Shape *>(n)->GetType() == ShapeType::BarCode)
            barcode = static_cast<BarCodeShape *>(n);
    }
    ASSERT_TRUE(barcode);
    ASSERT_TRUE(barcode->logo);
    ASSERT_EQ(barcode->logo->GetType(), ShapeType::Path);
    EXPECT_EQ(static_cast<PathShape *>(barcode->logo.get())->verts.size(), 4);

    // Reading and writing again changes nothing.
    back->thumbnail = project->thumbnail;
    const QByteArray again = saveProject(*back);
    EXPECT_EQ(QString::fromUtf8(again), text);
}

TEST_F(ProjectFileTest, LegacyAndHostileFormsTable)
{
    struct Case {
        const char *name;
        QString shapes;
        QString root;
        std::function<void(Project &)> check;
        const char *warning; // a part of one expected warning, or empty
    };
    const Case cases[] = {
        { "vertex list with controls",
          QStringLiteral("<Shape Type=\"Path\"><XForm>1 0 0 1 0 0</XForm>"
                         "<VertList>V1 2c0x5S V3 4</VertList><PrimList>L0 1</PrimList></Shape>"),
          QString(),
          [](Project &p) {
              auto *path = static_cast<PathShape *>(p.FirstShape());
              ASSERT_TRUE(path);
              ASSERT_EQ(path->verts.size(), 2);
              EXPECT_EQ(path->verts[0].c0x, 5.0f);
              EXPECT_EQ(path->verts[0].sm, 1);
              EXPECT_EQ(path->verts[1].vx, 3.0f);
              EXPECT_EQ(path->verts[1].sm, 0);
          },
          "" },
        { "layer 32 reads as 30",
          QStringLiteral(
              "<Shape Type=\"Ellipse\" LayerIndex=\"32\" Rx=\"2\" Ry=\"2\"><XForm/></Shape>"
              "<Shape Type=\"Ellipse\" CutIndex=\"5\" LayerIndex=\"7\"><XForm/></Shape>"),
          QString(),
          [](Project &p) {
              EXPECT_EQ(p.FirstShape()->layer->index, 30);
              EXPECT_EQ(p.LastShape()->layer->index, 5);
          },
          "" },
        { "current page 7 of 3",
          QStringLiteral(
              "<Shape Type=\"Group\" SubType=\"Page\"/><Shape Type=\"Group\" SubType=\"Page\"/>"),
          QStringLiteral("CurrentPage=\"7\""), [](Project &p) { EXPECT_EQ(p.CurrentPage(), 2); },
          "" },
        { "closed word on no vertices",
          QStringLiteral("<Shape Type=\"Path\"><PrimList>LineClosed</PrimList></Shape>"), QString(),
          [](Project &p) { EXPECT_EQ(p.FirstShape(), nullptr); }, "" },
        { "primitive beyond the vertices",
          QStringLiteral("<Shape Type=\"Path\"><VertList>V0 0V1 0V1 1</VertList>"
                         "<PrimList>L0 1L1 2L2 7</PrimList></Shape>"),
          QString(),
          [](Project &p) {
              auto *path = static_cast<PathShape *>(p.FirstShape());
              ASSERT_TRUE(path);
              EXPECT_EQ(path->prims.size(), 2);
          },
          "Error: prim uses bad vert index" },
        { "shared primitive list of another path",
          QStringLiteral("<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V1 0V1 1V0 1</VertList>"
                         "<PrimList>LineClosed</PrimList></Shape>"
                         "<Shape Type=\"Path\" PrimID=\"0\"><VertList>V0 0V1 0</VertList></Shape>"),
          QString(),
          [](Project &p) {
              auto *second = static_cast<PathShape *>(p.LastShape());
              ASSERT_TRUE(second && second != p.FirstShape());
              EXPECT_EQ(second->prims.size(), 1);
          },
          "Error: prim uses bad vert index" },
        { "non-finite transform",
          QStringLiteral(
              "<Shape Type=\"Ellipse\" Rx=\"inf\" Ry=\"2\"><XForm>nan 0 0 1 0 0</XForm></Shape>"),
          QString(),
          [](Project &p) {
              auto *e = static_cast<EllipseShape *>(p.FirstShape());
              ASSERT_TRUE(e);
              EXPECT_TRUE(std::isfinite(e->XForm.m11));
              EXPECT_EQ(e->Rx, 0.0f);
          },
          "non-finite" },
        { "polygon side count capped",
          QStringLiteral(
              "<Shape Type=\"Polygon\" Rx=\"2\" Ry=\"2\" N=\"2000000000\"><XForm/></Shape>"),
          QString(),
          [](Project &p) { EXPECT_LE(static_cast<PolygonShape *>(p.FirstShape())->N, 10000); },
          "clamped" },
        { "unknown type", QStringLiteral("<Shape Type=\"Triangle\"/>"), QString(),
          [](Project &p) { EXPECT_EQ(p.FirstShape(), nullptr); }, "bad shape type Triangle" },
        { "element after notes is ignored", QString(), QString(),
          [](Project &p) { EXPECT_TRUE(p.notes.isEmpty()); }, "" },
        { "barcode logo: a second replaces the first, a non-path is dropped",
          QStringLiteral("<Shape Type=\"BarCode\" W=\"10\" H=\"10\">"
                         "<LogoPath Type=\"Path\" OpIndex=\"3\"><VertList>V0 0V1 0V1 1</VertList>"
                         "<PrimList>LineClosed</PrimList></LogoPath>"
                         "<LogoPath Type=\"Path\"><VertList>V0 0V2 0V2 2V0 2</VertList>"
                         "<PrimList>LineClosed</PrimList></LogoPath><XForm/></Shape>"
                         "<Shape Type=\"BarCode\" W=\"10\" H=\"10\">"
                         "<LogoPath Type=\"Ellipse\" Rx=\"1\" Ry=\"1\"/><XForm/></Shape>"
                         "<Shape Type=\"Rect\" W=\"2\" H=\"2\"><LogoPath Type=\"Path\">"
                         "<VertList>V0 0V1 0V1 1</VertList></LogoPath><XForm/></Shape>"
                         "<Operation type=\"Profile\" Shapes=\"3\"/>"),
          QString(),
          [](Project &p) {
              auto *first = static_cast<BarCodeShape *>(p.FirstShape());
              ASSERT_TRUE(first && first->GetType() == ShapeType::BarCode);
              ASSERT_TRUE(first->logo);
              EXPECT_EQ(static_cast<PathShape *>(first->logo.get())->verts.size(), 4);
              auto *second = static_cast<BarCodeShape *>(first->next);
              ASSERT_TRUE(second && second->GetType() == ShapeType::BarCode);
              EXPECT_FALSE(second->logo);
              EXPECT_EQ(static_cast<Shape *>(second->next)->GetType(), ShapeType::Rect);
              // An operation can never hold a shape that lives inside a barcode.
              ASSERT_EQ(ENG.operations->GetOperations().size(), 1);
              EXPECT_TRUE(
                  ENG.operations->GetShapesForOperation(ENG.operations->GetOperations().at(0))
                      .isEmpty());
          },
          "" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_LoadingErrors.clear();
        std::unique_ptr<Project> p = openProject(fileTestDocument(c.shapes, c.root));
        c.check(*p);
        if (*c.warning)
            EXPECT_TRUE(g_LoadingErrors.join(QLatin1Char('\n')).contains(QLatin1String(c.warning)))
                << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(ProjectFileTest, LinkedChainsLinkBothSidesWithoutLoops)
{
    struct Case {
        const char *ops; // chains separated by '|'
        QList<int> primaries;
        QList<QPair<int, int>> expected; // (before, after), sorted
    };
    const Case cases[] = {
        { "2 1 0 3 4", { 2 }, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 } } },
        { "0 1 2", { 0 }, { { 0, 1 }, { 1, 2 } } },
        { "0 x 2", { 0 }, { { 0, 2 } } },
        { "0 9 1", { 0 }, { { 0, 1 } } },
        { "1 1 2 2 0", { 1 }, { { 0, 1 }, { 1, 2 } } },
        { "0", {}, {} },
        { "7 1", {}, {} },
        // Returning to a side continues from its far end.
        { "2 3 1 4", { 2 }, { { 1, 2 }, { 2, 3 }, { 3, 4 } } },
        // An operation joins one chain only: a second chain through it, or
        // led by it, leaves the first intact.
        { "1 1 0 3 4|1 1 2", { 1 }, { { 0, 1 }, { 1, 3 }, { 3, 4 } } },
        { "0 1|1 2", { 0 }, { { 0, 1 } } },
        { "0 1|2 1 3", { 0, 2 }, { { 0, 1 }, { 2, 3 } } },
        { "0 1|2 1", { 0 }, { { 0, 1 } } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ops);
        QString document;
        for (int i = 0; i < 5; ++i)
            document += QStringLiteral("<Operation type=\"Profile\"/>");
        for (const QString &chain : QString::fromLatin1(c.ops).split(QLatin1Char('|')))
            document += QStringLiteral("<LinkedChain ops=\"%1\"/>").arg(chain);
        std::unique_ptr<Project> p = openProject(fileTestDocument(document));
        const QList<CutSetting *> &ops = ENG.operations->GetOperations();
        ASSERT_EQ(ops.size(), 5);
        QList<QPair<int, int>> got;
        for (CutSetting *op : ops) {
            const int index = int(ops.indexOf(op));
            EXPECT_EQ(op->isPrimary, c.primaries.contains(index)) << index;
            if (op->GetPrevLink())
                EXPECT_EQ(op->GetPrevLink()->GetNextLink(), op) << index;
            if (!op->GetNextLink())
                continue;
            EXPECT_EQ(op->GetNextLink()->GetPrevLink(), op) << index;
            got.append(qMakePair(index, int(ops.indexOf(op->GetNextLink()))));
        }
        EXPECT_EQ(got, c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(ProjectFileTest, EveryOperationKindRoundTripsWithLinksTabsAndTools)
{
    buildEveryKind();
    QList<Shape *> shapes;
    for (MinNode *n = project->PageShapes(0)->head; n; n = n->next)
        shapes.append(static_cast<Shape *>(n));
    ASSERT_GE(shapes.size(), 3);

    // One operation of every kind, each linked to its own pair of shapes
    // and carrying values that differ from its kind's defaults.
    QList<CutSetting *> made;
    for (int code = 0; code < CutSetting::NoKind; ++code) {
        CutSetting *op = CutSetting::fromType(CutSetting::TypeToText(code));
        if (!op)
            continue;
        op->name = QStringLiteral("operation %1").arg(code);
        op->paintColor = QColor(code * 10, 20, 30);
        op->doOutput = code % 3 != 0;
        op->tool.diameterMm = 1.5f + float(code);
        op->tool.name = QStringLiteral("tool %1").arg(code % 4);
        if (auto *cnc = dynamic_cast<Cut_Cnc *>(op))
            cnc->finalDepth = 0.25f * float(code + 1);
        if (op->CanHaveTabs())
            op->ForceTabState(code % 2 == 0);
        ENG.operations->AddOperation(op);
        const int first = made.size() % shapes.size();
        ENG.operations->Link({ shapes.at(first), shapes.at((first + 1) % shapes.size()) }, op);
        made.append(op);
    }
    ASSERT_GE(made.size(), 19) << "every kind but the laser image";
    // A chain with links on both sides of its primary: 1 <- 2 <- [4] -> 6.
    auto chain = [](CutSetting *before, CutSetting *after) {
        before->SetNextLink(after);
        after->SetPrevLink(before);
    };
    made[4]->isPrimary = true;
    chain(made[2], made[4]);
    chain(made[1], made[2]);
    chain(made[4], made[6]);

    const QByteArray first = saveProject(*project);
    EXPECT_EQ(saveProject(*project), first) << "two saves differ";
    const QString firstText = QString::fromUtf8(first);
    EXPECT_EQ(firstText.count(QStringLiteral("<Operation ")), made.size());
    EXPECT_TRUE(firstText.contains(QStringLiteral("<LinkedChain ops=\"4 2 1 6\"/>")));

    // What the operations were before the read replaces them.
    struct Expected {
        QString type, name;
        QColor color;
        bool output, tabs;
        float diameter;
        int shapeCount;
    };
    QList<Expected> expected;
    for (CutSetting *op : made)
        expected.append({ op->GetTypeAsText(), op->name, op->paintColor, op->doOutput,
                          op->tabsEnabled(), op->tool.diameterMm,
                          int(ENG.operations->GetShapesForOperation(op).size()) });

    g_LoadingErrors.clear();
    std::unique_ptr<Project> back = openProject(first);
    EXPECT_TRUE(g_LoadingErrors.isEmpty()) << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
    const QList<CutSetting *> &ops = ENG.operations->GetOperations();
    ASSERT_EQ(ops.size(), expected.size());
    for (int i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(expected.at(i).type.toStdString());
        CutSetting *op = ops.at(i);
        EXPECT_EQ(op->GetTypeAsText(), expected.at(i).type);
        EXPECT_EQ(op->name, expected.at(i).name);
        EXPECT_EQ(op->paintColor, expected.at(i).color);
        EXPECT_EQ(op->doOutput, expected.at(i).output);
        EXPECT_EQ(op->tabsEnabled(), expected.at(i).tabs);
        EXPECT_EQ(op->tool.diameterMm, expected.at(i).diameter);
        EXPECT_TRUE(op->shapeIds.isEmpty()) << "numbers are dropped once linked";
        const QList<Shape *> linked = ENG.operations->GetShapesForOperation(op);
        EXPECT_EQ(linked.size(), expected.at(i).shapeCount);
        for (Shape *s : linked)
            EXPECT_TRUE(back->ContainsShape(s) || s->parent);
    }
    EXPECT_TRUE(ops[4]->isPrimary);
    EXPECT_EQ(ops[4]->GetPrevLink(), ops[2]);
    EXPECT_EQ(ops[2]->GetPrevLink(), ops[1]);
    EXPECT_EQ(ops[1]->GetPrevLink(), nullptr);
    EXPECT_EQ(ops[4]->GetNextLink(), ops[6]);
    EXPECT_EQ(ops[6]->GetNextLink(), nullptr);
    EXPECT_EQ(ops[1]->GetPrimaryLink(), ops[4]);
    // Four distinct tools (by name) became the project's tools.
    EXPECT_EQ(cncToolLibrary::Current().projectToolCount(), int(ENG.operations->GetTools().size()));

    back->thumbnail = project->thumbnail;
    EXPECT_EQ(QString::fromUtf8(saveProject(*back)), firstText);
}

// A shape that a save leaves out keeps the number an earlier save gave it;
// its operation must not list that number, which now names another shape.
TEST_F(ProjectFileTest, AnOperationListsOnlyTheShapesThisSaveWrote)
{
    auto *text = new TextShape;
    text->font = CZFont::FromFamily(QFontDatabase::families().value(0));
    text->height = 5;
    text->SetString(QStringLiteral("Label"));
    text->SetLayer(layer(1));
    project->AddShape(text, true);
    PathShape *first = addRect(0, 0, 10, 10, 1);
    PathShape *second = addRect(20, 0, 10, 10, 1);
    auto link = [](const QString &name, const QList<Shape *> &shapes) {
        CutSetting *op = CutSetting::fromType(QStringLiteral("Profile"));
        op->name = name;
        ENG.operations->AddOperation(op);
        ENG.operations->Link(shapes, op);
    };
    link(QStringLiteral("label"), { text });
    link(QStringLiteral("parts"), { first, second });

    saveProject(*project);
    ASSERT_GE(text->OpIndex, 0);
    ASSERT_LT(text->OpIndex, 2) << "the old number must be one the next save hands out again";
    // An empty text is not written.
    text->SetString(QString());
    const QByteArray bytes = saveProject(*project);

    std::unique_ptr<Project> back = openProject(bytes);
    const QList<CutSetting *> &ops = ENG.operations->GetOperations();
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0]->name, QStringLiteral("label"));
    EXPECT_TRUE(ENG.operations->GetShapesForOperation(ops[0]).isEmpty());
    EXPECT_EQ(ENG.operations->GetShapesForOperation(ops[1]).size(), 2);
}

TEST_F(ProjectFileTest, OldFilesForceTabsOnForShapesThatHadThem)
{
    struct Case {
        const char *version;
        const char *tabs; // the shape's "Tabs" child, or empty
        bool forced;
        bool grouped = false;
    };
    const Case cases[] = {
        { "0.9.16", "<Tabs>1,2</Tabs>", true },
        { "0.9.16", "", false }, // a new shape: user tabs, none placed
        { "0.9.16", "<Tabs></Tabs>", false },
        { "0.9.17", "<Tabs>1,2</Tabs>", false },
        { "1.0.00", "<Tabs>1,2</Tabs>", false },
        { "1.0", "<Tabs>1,2</Tabs>", true },
        { "0.9.16", "<Tabs>1,2</Tabs>", true, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.tabs + (c.grouped ? " grouped" : ""));
        QString shape = QStringLiteral("<Shape Type=\"Path\" OpIndex=\"0\" LayerIndex=\"1\">"
                                       "<XForm>1 0 0 1 0 0</XForm>%1"
                                       "<VertList>V0 0c0x1V10 0c0x1V10 10c0x1</VertList>"
                                       "<PrimList>LineClosed</PrimList></Shape>")
                            .arg(QLatin1String(c.tabs));
        if (c.grouped)
            shape = QStringLiteral("<Shape Type=\"Group\" OpIndex=\"1\" LayerIndex=\"1\">"
                                   "<XForm>1 0 0 1 0 0</XForm><Children>%1</Children></Shape>")
                        .arg(shape);
        const QString ops = QStringLiteral("<Operation type=\"Profile\" Shapes=\"0\"/>"
                                           "<Operation type=\"Pocket\" Shapes=\"0\"/>");
        const QByteArray doc
            = QStringLiteral("<?xml version=\"1.0\"?><OstraneProject AppVersion=\"%1\" "
                             "FormatVersion=\"1\">%2%3<Notes/></OstraneProject>")
                  .arg(QLatin1String(c.version), shape, ops)
                  .toUtf8();
        std::unique_ptr<Project> p = openProject(doc);
        const QList<CutSetting *> &read = ENG.operations->GetOperations();
        ASSERT_EQ(read.size(), 2);
        ASSERT_EQ(ENG.operations->GetShapesForOperation(read.at(0)).size(), 1);
        EXPECT_EQ(read.at(0)->tabsEnabled(), c.forced);
        EXPECT_FALSE(read.at(1)->tabsEnabled()) << "a pocket has no tabs to force";
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(ProjectFileTest, ImageListAddsWhatDecodesAndSkipsTheRest)
{
    QImage other = fileTestImage();
    other.setPixel(0, 0, qRgb(255, 255, 255));
    const auto png = [](const QImage &image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QString::fromLatin1(bytes.toBase64());
    };
    const QString xml
        = QStringLiteral("<Images><Image Key=\"a\" Value=\"%1\"/><Image Key=\"b\" Value=\"\"/>"
                         "<Other><Image Key=\"inner\" Value=\"%1\"/></Other>"
                         "<Image Key=\"c\" Value=\"bm90IGFuIGltYWdl\"/>"
                         "<Image Key=\"d\" Value=\"%2\"><Extra/></Image>"
                         "<Image Key=\"e\" Value=\"%1\"/></Images>")
              .arg(png(fileTestImage()), png(other));
    QXmlStreamReader r(xml);
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_FALSE(project->ReadImageCacheFrom(r)) << "the list ended normally";
    EXPECT_TRUE(r.isEndElement());
    EXPECT_EQ(r.name(), u"Images");
    // Two distinct pictures; the repeat shares the first one's entry.
    EXPECT_EQ(project->GetBitmapCache().ImageCount(), 2);
}

namespace {

// A machine that takes rotary and cylinder set-ups and remembers them.
class RotaryProtocol : public OstraneTest::PureProtocol {
public:
    bool IsGalvo() override { return galvo; }
    bool SupportsCylinderCorrection() override { return true; }
    bool EnableCylinderCorrectionMode(bool enabled, int axis, float diameter, float, bool) override
    {
        calls.append(QStringLiteral("cylinder %1 %2 %3").arg(enabled).arg(axis).arg(diameter));
        return true;
    }
    bool GetRotaryEnabled(bool &on) override
    {
        on = rotaryOn;
        return true;
    }
    bool EnableRotaryMode(bool enabled, int axis, float steps, float diameter) override
    {
        calls.append(
            QStringLiteral("rotary %1 %2 %3 %4").arg(enabled).arg(axis).arg(steps).arg(diameter));
        return true;
    }
    bool SetGalvoRotarySettings(const QJsonObject &) override
    {
        calls.append(QStringLiteral("galvo settings"));
        return true;
    }
    bool SetRotaryEnabled(bool on) override
    {
        calls.append(QStringLiteral("galvo %1").arg(on));
        return true;
    }
    bool galvo = false;
    bool rotaryOn = false;
    QStringList calls;
};

} // namespace

TEST_F(ProjectFileTest, RotaryRecordsGoToTheMachineWhenTheDeviceKeepsThem)
{
    const QString records = QStringLiteral(
        "<CylinderCorrection><Enabled Value=\"1\"/><Axis Value=\"2\"/></CylinderCorrection>"
        "<GantryRotaryConfig><Enabled Value=\"1\"/><Axis Value=\"3\"/>"
        "<StepsPerRotation Value=\"720\"/><IsChuck Value=\"0\"/>"
        "<ObjectDiameter Value=\"80\"/></GantryRotaryConfig>"
        "<GalvoRotaryConfig><Enabled Value=\"1\"/></GalvoRotaryConfig>");
    struct Case {
        const char *name;
        bool keepsRotary;
        bool galvo;
        QStringList calls;
        bool mismatch;
    };
    const Case cases[] = {
        { "gantry", true, false, { "cylinder 1 2 50", "rotary 1 3 720 50" }, true },
        { "galvo", true, true, { "cylinder 1 2 50", "galvo settings", "galvo 1" }, true },
        { "device does not keep it", false, false, { "cylinder 1 2 50" }, false },
    };
    UserDeviceDef *savedDevice = ENG.userDevice;
    Protocol *savedProtocol = ENG.protocol;
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserDeviceDef device;
        device.Set(QLatin1StringView("SaveRotaryConfig"), c.keepsRotary);
        RotaryProtocol machine;
        machine.galvo = c.galvo;
        ENG.userDevice = &device;
        ENG.protocol = &machine;
        std::unique_ptr<Project> p = openProject(fileTestDocument(records));
        EXPECT_EQ(machine.calls, c.calls);
        EXPECT_EQ(p->rotaryMismatch, c.mismatch);
        if (c.keepsRotary && !c.galvo) {
            bool chuck = true;
            float diameter = 0;
            EXPECT_TRUE(device.Get(QLatin1StringView("rotaryIsChuck"), chuck));
            EXPECT_FALSE(chuck);
            EXPECT_TRUE(device.Get(QLatin1StringView("rotaryObjDiameter"), diameter));
            EXPECT_EQ(diameter, 80.0f);
        }
        ENG.protocol = savedProtocol;
        ENG.userDevice = savedDevice;
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(ProjectFileTest, VariableTextTravelsWithTheProject)
{
    const VariableTextManager saved = TextMgr;
    TextMgr.Reset();
    TextMgr.start = 3;
    TextMgr.end = 40;
    TextMgr.fileName = writeFile(QStringLiteral("moved/names.csv"), "Ann\nBob\n");
    const QByteArray bytes = saveProject(*project);
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("<Start Value=\"3\"/>")));

    // The file moved away with its project: found beside the opened file.
    const QString file = writeFile(QStringLiteral("elsewhere/p.rane"), bytes);
    writeFile(QStringLiteral("elsewhere/names.csv"), "Cy\nDee\nEve\n");
    QFile::remove(TextMgr.fileName);
    TextMgr.Reset();
    g_LoadingErrors.clear();
    Project back;
    ASSERT_TRUE(back.OpenFile(file));
    EXPECT_TRUE(g_LoadingErrors.isEmpty()) << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(TextMgr.Rows().size(), 3);
    EXPECT_EQ(TextMgr.start, 2) << "brought into the records' range";

    // Gone everywhere: a warning names it.
    QFile::remove(path(QStringLiteral("elsewhere/names.csv")));
    g_LoadingErrors.clear();
    Project again;
    ASSERT_TRUE(again.OpenFile(file));
    EXPECT_EQ(g_LoadingErrors.size(), 1);
    EXPECT_TRUE(g_LoadingErrors.value(0).startsWith(QStringLiteral("Could not load CSV file ")));
    TextMgr = saved;
}

TEST_F(ProjectFileTest, ThumbnailComesFirstAndDecodes)
{
    addRect(0, 0, 100, 50, 1);
    project->BuildThumbnail();
    const QByteArray bytes = saveProject(*project);
    QXmlStreamReader r(bytes.left(512 * 1024));
    ASSERT_TRUE(r.readNextStartElement());
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_EQ(r.name(), u"Thumbnail");
    const QByteArray png
        = QByteArray::fromBase64(r.attributes().value(QLatin1StringView("Source")).toLatin1());
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(256, 256));
    // The rectangle fills 0.99 of the width, centred: its left edge lies
    // at x = 1.28 and its top at y = 128 - 63.36.
    bool leftEdge = false;
    for (int x = 0; x < 4; ++x)
        leftEdge = leftEdge || image.pixel(x, 128) != qRgb(255, 255, 255);
    EXPECT_TRUE(leftEdge);
    bool topEdge = false;
    for (int y = 62; y < 67; ++y)
        topEdge = topEdge || image.pixel(128, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(topEdge);
    EXPECT_EQ(image.pixel(128, 128), qRgb(255, 255, 255));
}

TEST_F(ProjectFileTest, PageThumbnailsAndDirtyPages)
{
    addRect(0, 0, 100, 50, 1);
    project->AddPage();
    project->AddPage();
    for (int i = 0; i < 3; ++i)
        project->RenderPageThumbnail(i, 64);
    EXPECT_EQ(project->FindNextDirtyThumbnail(3), -1);
    project->MarkPageThumbnailDirty(1);
    EXPECT_EQ(project->FindNextDirtyThumbnail(3), 1);
    EXPECT_TRUE(project->PageThumbnail(9).isEmpty());
    QImage page0;
    ASSERT_TRUE(page0.loadFromData(project->PageThumbnail(0), "PNG"));
    EXPECT_EQ(page0.size(), QSize(64, 64));
    // 0.6336 px per mm: the rectangle spans columns 0.32 to 63.68.
    EXPECT_NE(page0.pixel(0, 32), qRgb(255, 255, 255));
}

TEST_F(ProjectFileTest, DamagedMeshDataNeverCrashes)
{
    ModelShape source;
    ModelTestMeshes::AddUnitCube(source);
    QByteArray block = Project::MeshBlock(source.vertices, source.faces);
    QByteArray badFace = block;
    const qint32 beyond = qint32(source.vertices.size()); // one past the last
    memcpy(badFace.data() + 8 + 12 * source.vertices.size(), &beyond, 4);
    QByteArray lyingHeader = qCompress(block);
    lyingHeader[0] = char(0x7f); // claims about 2 GiB
    QByteArray hugeCounts = block;
    const quint32 huge = 0xFFFFFFF0u;
    memcpy(hugeCounts.data(), &huge, 4);

    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case cases[] = {
        { "face index one past the end", qCompress(badFace) },
        { "length header lies", lyingHeader },
        { "counts beyond the data", qCompress(hugeCounts) },
        { "truncated stream", qCompress(block).left(20) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_LoadingErrors.clear();
        std::unique_ptr<Project> p = openProject(fileTestDocument(
            QStringLiteral("<Shape Type=\"Model\"><XForm/><MeshData ID=\"0\">%1</MeshData></Shape>")
                .arg(QString::fromLatin1(c.data.toBase64()))));
        auto *model = static_cast<ModelShape *>(p->FirstShape());
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->faces.isEmpty());
        EXPECT_EQ(g_LoadingErrors.size(), 1);
        EXPECT_TRUE(g_LoadingErrors.value(0).startsWith(
            QStringLiteral("Error: damaged 3D model data (line")));
    }

    g_LoadingErrors.clear();
    openProject(
        fileTestDocument(QStringLiteral("<Shape Type=\"Model\"><MeshData ID=\"4\"/></Shape>")));
    EXPECT_TRUE(
        g_LoadingErrors.value(0).startsWith(QStringLiteral("Error: missing 3D model data")));
}

TEST_F(ProjectFileTest, BitmapFilesLoadOnlyBesideAProjectTheUserOpened)
{
    const QByteArray png = [] {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        fileTestImage().save(&b, "PNG");
        return bytes;
    }();
    writeFile(QStringLiteral("proj/pic.png"), png);
    writeFile(QStringLiteral("outside.png"), png);
    struct Case {
        const char *name;
        const char *file;
        bool userFile;
        bool loads;
    };
    const Case cases[] = {
        { "relative beside the project", "pic.png", true, true },
        { "absolute path maps into the folder", "/elsewhere/pic.png", true, true },
        { "climbing out of the folder", "../outside.png", true, false },
        { "pasted document", "pic.png", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray doc = fileTestDocument(
            QStringLiteral(
                "<Shape Type=\"Bitmap\" W=\"8\" H=\"6\" File=\"%1\" Data=\"\"><XForm/></Shape>")
                .arg(QLatin1String(c.file)));
        Project p;
        if (c.userFile) {
            const QString path = writeFile(QStringLiteral("proj/doc.rane"), doc);
            ASSERT_TRUE(p.OpenFile(path));
        } else {
            QBuffer buffer;
            buffer.setData(doc);
            buffer.open(QIODevice::ReadOnly);
            ASSERT_TRUE(p.ReadShapesFrom(&buffer, false));
        }
        EXPECT_EQ(p.FirstShape() != nullptr, c.loads);
    }
}

TEST_F(ProjectFileTest, TextGatesApplyOnlyToTheOlderLine)
{
    const QString family = QFontDatabase::families().value(0);
    const QString element
        = QStringLiteral(
              "<Shape Type=\"Text\" Font=\"%1,12,-1,5,400,0,0,0,0,0\" Str=\"Hi\" H=\"5\" "
              "HasBackupPath=\"1\"><XForm/></Shape>")
              .arg(family);
    struct Case {
        const char *name;
        QString root;
        bool oldWidth;
    };
    const Case cases[] = {
        { "this line", QString(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Project> p = openProject(fileTestDocument(element, c.root));
        auto *text = static_cast<TextShape *>(p->FirstShape());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->oldWidth, c.oldWidth);
    }
    // The older line: no marker, version 1.4.12.
    QByteArray old = QStringLiteral("<OstraneProject AppVersion=\"1.4.12\" FormatVersion=\"1\">%1"
                                    "</OstraneProject>")
                         .arg(element)
                         .toUtf8();
    std::unique_ptr<Project> p = openProject(old);
    auto *text = static_cast<TextShape *>(p->FirstShape());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->oldWidth);
    EXPECT_TRUE(text->oldCentering);
    EXPECT_FALSE(text->bendDistort);
}

TEST_F(ProjectFileTest, ShapeListsTravelWithTheirLinks)
{
    PathShape *path = addRect(0, 0, 10, 10, 1);
    auto *text = new TextShape;
    text->font = CZFont::FromFamily(QFontDatabase::families().value(0));
    text->SetString(QStringLiteral("T"));
    text->pathShape = path;
    text->SetFlags(ShapeFlag::usesOther);
    path->usedBy = text;
    path->SetFlags(ShapeFlag::isUsed);
    project->AddShape(text, false);

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    project->WriteShapesTo(&out, { path, text });
    EXPECT_TRUE(bytes.contains("<OstraneShapes"));

    Project scratch;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(scratch.ReadShapesFrom(&in, false));
    auto *pastedPath = scratch.FirstShape();
    auto *pastedText = static_cast<TextShape *>(scratch.LastShape());
    ASSERT_EQ(pastedText->GetType(), ShapeType::Text);
    EXPECT_EQ(pastedText->pathShape, pastedPath);
    EXPECT_FALSE(pastedText->oldWidth);

    for (const char *root : { "Shapes", "ostraneshapes" }) {
        SCOPED_TRACE(root);
        QBuffer refused;
        refused.setData(QStringLiteral("<%1/>").arg(QLatin1String(root)).toUtf8());
        refused.open(QIODevice::ReadOnly);
        Project other;
        EXPECT_FALSE(other.ReadShapesFrom(&refused, false));
    }
}

TEST_F(ProjectFileTest, ImportPagesBringsNamesAndShapesWithoutOverrides)
{
    addRect(0, 0, 1, 1);
    const int second = project->AddPage();
    project->SetPageName(second, QStringLiteral("Second"));
    project->AddShapeToPage(RectPath(0, 0, 2, 2), false, second, false, nullptr);
    Project::PageSettings s;
    s.stockWidth = s.stockHeight = 50;
    project->SetPageOverrides(second, s);
    project->AddPage();
    const QByteArray bytes = saveProject(*project);

    Project scratch;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(scratch.ReadImportPages(&in));
    ASSERT_EQ(scratch.PageCount(), 3);
    EXPECT_EQ(scratch.PageRawName(1), QStringLiteral("Second"));
    EXPECT_FALSE(scratch.PageHasOverrides(1));
    EXPECT_EQ(scratch.PageShapes(1)->count, 1);
}

TEST_F(ProjectFileTest, SavingIsCrashSafeAndReportsFailure)
{
    addRect(0, 0, 10, 10);
    const QString target = path(QStringLiteral("saved.rane"));
    QString error;
    ASSERT_TRUE(project->SaveToFile(target, &error)) << error.toStdString();
    EXPECT_FALSE(project->modified);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".new")));
    std::unique_ptr<Project> back = std::make_unique<Project>();
    ASSERT_TRUE(back->OpenFile(target));
    EXPECT_EQ(back->GetShapeCount(), 1);

    EXPECT_FALSE(project->SaveToFile(path(QStringLiteral("missing/folder/x.rane")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ProjectFileTest, TruncatedFilesReadWithoutCrashing)
{
    buildEveryKind();
    const QByteArray bytes = saveProject(*project);
    const qsizetype step = std::max<qsizetype>(bytes.size() / 97, 1);
    const qsizetype rootEnd = bytes.indexOf('>', bytes.indexOf("<OstraneProject"));
    int reads = 0;
    for (qsizetype length = 0; length < bytes.size(); length += step) {
        g_LoadingErrors.clear();
        std::unique_ptr<Project> p = openProject(bytes.left(length));
        EXPECT_GE(p->PageCount(), 1);
        // Past the root's start tag, a cut-short file always says so, once,
        // however deep in groups and pages the cut falls.
        if (length > rootEnd) {
            EXPECT_EQ(g_LoadingErrors.filter(QStringLiteral("Premature end of document")).size(), 1)
                << length << ": " << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
        }
        ++reads;
    }
    EXPECT_GT(reads, 90);
}

TEST_F(ProjectFileTest, AnXmlErrorInNestedGroupsIsReportedOnce)
{
    // Three groups deep, a path whose element is closed by the wrong tag.
    const QString group
        = QStringLiteral("<Shape Type=\"Group\"><XForm/><Children>%1</Children></Shape>");
    const QString broken
        = QStringLiteral("<Shape Type=\"Path\"><VertList>V0 0V1 0V1 1</VertList></Wrong></Shape>");
    const QByteArray bytes = fileTestDocument(group.arg(group.arg(group.arg(broken))));
    g_LoadingErrors.clear();
    std::unique_ptr<Project> p = openProject(bytes);
    const QStringList xmlErrors = g_LoadingErrors.filter(QStringLiteral("(line "));
    ASSERT_EQ(xmlErrors.size(), 1) << g_LoadingErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(xmlErrors.first().contains(QStringLiteral("tag mismatch")))
        << xmlErrors.first().toStdString();
}

TEST(ProjectPathTextTest, PrimitiveListForms)
{
    struct Case {
        const char *name;
        QList<PRIM> prims;
        int vertices;
        const char *text;
    };
    const Case cases[] = {
        { "closed square",
          { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 3),
            PRIM(PRIM_LINE, 3, 0) },
          4,
          "LineClosed" },
        { "open polyline",
          { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 3) },
          4,
          "LineOpen" },
        { "with a curve",
          { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_BEZIER, 1, 2), PRIM(PRIM_LINE, 2, 3) },
          4,
          "L0 1B1 2L2 3" },
        { "single vertex", {}, 1, "LineOpen" },
        { "reversed line", { PRIM(PRIM_LINE, 1, 0) }, 2, "L1 0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Project::PrimListText(c.prims, c.vertices), QLatin1String(c.text));
        PathShape path;
        for (int i = 0; i < c.vertices; ++i)
            path.verts.append(VERT(float(i), 0));
        Project::ReadPrimListFor(QByteArray(c.text), &path);
        QList<PRIM> back = path.prims;
        EXPECT_EQ(back.size(), c.prims.size());
        for (int i = 0; i < back.size() && i < c.prims.size(); ++i) {
            EXPECT_EQ(back[i].T, c.prims[i].T);
            EXPECT_EQ(back[i].p0, c.prims[i].p0);
            EXPECT_EQ(back[i].p1, c.prims[i].p1);
        }
    }
    EXPECT_EQ(
        Project::VertListText({ VERT(Point2(0, 0), Point2(0, 0), Point2(0, 0)),
                                VERT(Point2(10.5f, -3), Point2(0, 0), Point2(2.25f, -1), 1) }),
        QStringLiteral("V0 0V10.5 -3c1x2.25c1y-1S"));
}

// A crash between the two renames of a save leaves only ".old" and ".new":
// the project still opens, with the newer content; a lone ".new" cut off
// while it was written is not taken for the project.
TEST_F(ProjectFileTest, AnInterruptedSaveStillOpens)
{
    addRect(0, 0, 10, 10);
    const QString target = path(QStringLiteral("saved.rane"));
    ASSERT_TRUE(project->SaveToFile(target));
    addRect(20, 0, 10, 10);
    ASSERT_TRUE(project->SaveToFile(target));
    ASSERT_TRUE(QFile::rename(target, target + QStringLiteral(".new")));
    ASSERT_TRUE(QFile::exists(target + QStringLiteral(".old")));

    QString error;
    auto back = std::make_unique<Project>();
    ASSERT_TRUE(back->OpenFile(target, &error)) << error.toStdString();
    EXPECT_EQ(back->GetShapeCount(), 2);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".new")));

    const QString first = path(QStringLiteral("first.rane"));
    const QByteArray whole = readFile(target);
    writeFile(QStringLiteral("first.rane.new"), whole.left(whole.size() / 2));
    auto cut = std::make_unique<Project>();
    EXPECT_FALSE(cut->OpenFile(first, &error));
    EXPECT_FALSE(QFile::exists(first));
}

// Millions of shapes once ended in an exhausted memory; a file past the
// limit is refused, naming the limit, and nothing past it is read.
TEST_F(ProjectFileTest, AFileWithTooManyShapesIsRefused)
{
    struct Case {
        const char *name;
        int flat;
        int nested; // rectangles inside one group (the group counts too)
        bool opens;
    };
    const Case cases[] = {
        { "AtTheLimit", 40, 0, true },
        { "OnePast", 41, 0, false },
        { "NestedCount", 30, 10, false },
    };
    const int saved = ProjectFileState::shapeLimit;
    ProjectFileState::shapeLimit = 40;
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rect = "<Shape Type=\"Rect\" W=\"1\" H=\"1\"><XForm/></Shape>\n";
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OstraneProject "
                         "AppVersion=\"1.0.00\" FormatVersion=\"1\">\n";
        for (int i = 0; i < c.flat; ++i)
            xml += rect;
        if (c.nested > 0) {
            xml += "<Shape Type=\"Group\"><XForm/><Children>";
            for (int i = 0; i < c.nested; ++i)
                xml += rect;
            xml += "</Children></Shape>\n";
        }
        xml += "</OstraneProject>\n";
        const QString file = writeFile(QStringLiteral("many.rane"), xml);
        auto back = std::make_unique<Project>();
        QString error;
        EXPECT_EQ(back->OpenFile(file, &error), c.opens) << error.toStdString();
        if (c.opens) {
            EXPECT_EQ(back->GetShapeCount(), c.flat);
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("more than 40 shapes")))
                << error.toStdString();
        }
        ++ran;
    }
    ProjectFileState::shapeLimit = saved;
    EXPECT_EQ(ran, int(std::size(cases)));
}
