#include "shapes/BarCodeShape.h"

#include "TestSupport.h"
#include "core/Layer.h"
#include "text/VariableTextManager.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <opencv2/aruco.hpp>
#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

// The outline drawn black on white with a quiet zone, y up as on the page.
QImage renderBarcodeOutline(BarCodeShape &shape, int pixelsPerMm, int quietPixels)
{
    PathShape *outline = shape.GetPath();
    const QPainterPath path = outline->BuildPainterPath();
    const QRectF box = path.boundingRect();
    QImage image(int(box.width() * pixelsPerMm) + 2 * quietPixels,
                 int(box.height() * pixelsPerMm) + 2 * quietPixels, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(quietPixels, quietPixels);
    painter.scale(pixelsPerMm, -pixelsPerMm);
    painter.translate(-box.left(), -box.bottom());
    QPainterPath filled = path;
    filled.setFillRule(Qt::WindingFill);
    painter.fillPath(filled, Qt::black);
    painter.end();
    return image;
}

std::unique_ptr<BarCodeShape> makeBarcode(int type, const QByteArray &content, float width)
{
    auto shape = std::make_unique<BarCodeShape>();
    shape->SetCodeType(type);
    shape->Content = content;
    shape->SetSize(Point2(width, width));
    return shape;
}

bool isCross(PathShape *path) { return path->verts.size() == 4 && path->prims.size() == 2; }

} // namespace

// --- The symbology table ---------------------------------------------------------

TEST(BarcodeTableTest, HoldsThirtyRowsSortedByName)
{
    const QMap<int, BarcodeType> &table = BarCodeShape::Barcodes();
    ASSERT_EQ(table.size(), 30);
    EXPECT_FALSE(table.contains(260));
    QStringList names;
    for (const BarcodeType &type : table)
        names.append(type.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.first(), QStringLiteral("2 of 5"));
    EXPECT_EQ(names.last(), QStringLiteral("VIN"));
    for (auto it = table.begin(); it != table.end(); ++it)
        EXPECT_EQ(it.key(), it->id);
}

TEST(BarcodeTableTest, UpcEIsTheOnlyLinearCodeWithoutText)
{
    const QMap<int, BarcodeType> &table = BarCodeShape::Barcodes();
    const QList<int> linear = { 2, 4, 7, 86, 9, 73, 25, 20, 16, 13, 69, 34, 37, 18 };
    for (int id : linear) {
        SCOPED_TRACE(id);
        EXPECT_EQ(table.value(id).hasText, id != 37);
    }
}

TEST(BarcodeTableTest, DataMatrixOffersFortyNineSizes)
{
    const BarcodeType dataMatrix = BarCodeShape::Barcodes().value(71);
    const BarcodeOpt &size = dataMatrix.option2;
    ASSERT_TRUE(size.enabled);
    EXPECT_EQ(size.kind, BarcodeOptKind::DropDown);
    ASSERT_EQ(size.values.size(), 49);
    ASSERT_EQ(size.valueNames.size(), 49);
    EXPECT_EQ(size.valueNames.first(), QStringLiteral("Auto"));
    EXPECT_EQ(size.valueNames.at(1), QStringLiteral("10 x 10"));
    EXPECT_EQ(size.valueNames.at(25), QStringLiteral("8 x 18"));
    EXPECT_EQ(size.valueNames.last(), QStringLiteral("26 x 64 (DMRE)"));
    const auto dmre = std::count_if(size.valueNames.begin(), size.valueNames.end(),
                                    [](const QString &n) { return n.endsWith(" (DMRE)"); });
    EXPECT_EQ(dmre, 18);
    EXPECT_FALSE(size.valueNames.at(30).endsWith(" (DMRE)"));
    EXPECT_EQ(dataMatrix.option3.values, (QList<int32_t> { 0, 100 }));
}

// Every row encodes a sample through the real library: zint for the
// symbologies, OpenCV for the markers (but for the dictionary it lacks).
TEST(BarcodeTableTest, EveryRowRendersThroughItsLibrary)
{
    const QMap<int, QByteArray> samples = {
        { 2, "12345" },
        { 4, "12345" },
        { 7, "12345" },
        { 86, "1234" },
        { 9, "ABC-12" },
        { 73, "1M8GDM9AXKP042788" },
        { 25, "ABC" },
        { 20, "Hello" },
        { 16, "[01]09501101530003" },
        { 13, "501234567890" },
        { 69, "9780306406157" },
        { 34, "01234567890" },
        { 37, "123456" },
        { 18, "A123B" },
        { 55, "Hello" },
        { 56, "Hello" },
        { 84, "Hello" },
        { 71, "Hello" },
        { 58, "Hello" },
        { 97, "123" },
        { 145, "123" },
        { 92, "Hello" },
        { 116, "Hello" },
        { 142, "Hello" },
        { 256, "3" },
        { 257, "3" },
        { 258, "3" },
        { 259, "3" },
        { 261, "3" },
        { 262, "3" },
    };
    int rows = 0;
    for (const BarcodeType &type : BarCodeShape::Barcodes()) {
        SCOPED_TRACE(type.name.toStdString());
        ASSERT_TRUE(samples.contains(type.id));
        auto shape = makeBarcode(type.id, samples.value(type.id), 30.0f);
        // zint offers rectangular Micro QR only at levels M (2) and H (4),
        // so the table's default level fails; see the next test.
        if (type.id == 145)
            shape->Option_1 = 2;
        const QByteArray svg = shape->BuildSVG(samples.value(type.id));
        if (type.id == 261) {
            EXPECT_TRUE(svg.isEmpty());
            EXPECT_FALSE(shape->renderError.isEmpty());
            EXPECT_TRUE(isCross(shape->GetPath()));
        } else {
            EXPECT_TRUE(svg.contains("<path d=\"M")) << shape->renderError.toStdString();
            EXPECT_TRUE(shape->renderError.isEmpty()) << shape->renderError.toStdString();
            PathShape *outline = shape->GetPath();
            EXPECT_GT(outline->prims.size(), 8);
            EXPECT_NEAR(shape->GetSize().x, 30.0f, 1e-3f);
        }
        ++rows;
    }
    EXPECT_EQ(rows, 30);
}

// The default level of rectangular Micro QR is one that zint refuses: the
// shape shows the cross and zint's reason rather than a wrong symbol.
TEST(BarcodeTableTest, RectangularMicroQrDefaultLevelIsRefused)
{
    auto shape = makeBarcode(145, "123", 30.0f);
    EXPECT_EQ(shape->Option_1, 1);
    EXPECT_TRUE(isCross(shape->GetPath()));
    EXPECT_TRUE(shape->renderError.contains(QStringLiteral("rMQR")));
}

// --- Options and content ------------------------------------------------------------

TEST(BarCodeShapeTest, SetCodeTypeGivesDefaultOptions)
{
    struct Case {
        int type;
        int o1, o2, o3;
    };
    const Case cases[] = {
        { 71, 0, 0, 100 }, { 58, 1, 0, 0 }, { 13, 0, 7, 0 }, { 259, 0, 0, 0 }, { 55, 0, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        BarCodeShape shape;
        shape.Option_1 = 5;
        shape.Option_2 = 5;
        shape.Option_3 = 5;
        shape.SetCodeType(c.type);
        EXPECT_EQ(shape.BarCodeType, c.type);
        EXPECT_EQ(shape.Option_1, c.o1);
        EXPECT_EQ(shape.Option_2, c.o2);
        EXPECT_EQ(shape.Option_3, c.o3);
        EXPECT_TRUE(shape.HasFlag(ShapeFlag::pathDirty));
    }
    BarCodeShape unknown;
    unknown.Option_2 = 9;
    unknown.SetCodeType(999);
    EXPECT_EQ(unknown.Option_1, -1);
    EXPECT_EQ(unknown.Option_2, 9);
}

TEST(BarCodeShapeTest, EvaluatesControlMnemonics)
{
    struct Case {
        const char *content;
        bool process;
        int mode;
        QByteArray expected;
    };
    const Case cases[] = {
        { "<GS>", true, BarCodeShape::InputData, QByteArray("\x1d") },
        { "<GS>", true, BarCodeShape::InputGS1, QByteArray("<GS>") },
        { "<GS>", false, BarCodeShape::InputData, QByteArray("<GS>") },
        { "a<CR><LF>b", true, BarCodeShape::InputUnicode, QByteArray("a\r\nb") },
        { "<NUL>x", true, BarCodeShape::InputData, QByteArray("\0x", 2) },
        { "<ABCDE>xyz", true, BarCodeShape::InputData, QByteArray("<ABCDE>xyz") },
        { "<<GS>", true, BarCodeShape::InputData, QByteArray("<<GS>") },
        { "<gs>", true, BarCodeShape::InputData, QByteArray("<gs>") },
        { "end<GS", true, BarCodeShape::InputData, QByteArray("end<GS") },
        { "<US><RS>", true, BarCodeShape::InputData, QByteArray("\x1f\x1e") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        BarCodeShape shape;
        shape.Content = c.content;
        shape.ProcessControlChars = c.process;
        shape.InputMode = c.mode;
        EXPECT_EQ(shape.GetEvaluatedString(), c.expected);
    }
}

TEST(BarCodeShapeTest, GroupSeparatorReachesZint)
{
    // In GS1 mode the mnemonic stays text, which GS1 data rejects.
    auto shape = makeBarcode(20, "[01]09501101530003<GS>", 30.0f);
    shape->ProcessControlChars = true;
    shape->InputMode = BarCodeShape::InputGS1;
    EXPECT_TRUE(isCross(shape->GetPath()));
    EXPECT_FALSE(shape->renderError.isEmpty());
    EXPECT_FALSE(shape->renderError.startsWith("Error"));
}

// --- Geometry -------------------------------------------------------------------------

TEST(BarCodeShapeTest, SquareSymbolKeepsItsAspectRatio)
{
    auto shape = makeBarcode(58, "Hello", 20.0f);
    shape->SetSize(Point2(40.0f, 10.0f));
    PathShape *outline = shape->GetPath();
    EXPECT_NEAR(shape->GetSize().x, 40.0f, 1e-4f);
    EXPECT_NEAR(shape->GetSize().y, 40.0f, 1e-3f);
    const Rect2 box = *outline->GetBounds();
    EXPECT_NEAR(box.w, 40.0f, 1e-3f);
    EXPECT_NEAR(box.h, 40.0f, 1e-3f);
    EXPECT_NEAR(box.GetCenter().x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.GetCenter().y, 0.0f, 1e-3f);
}

TEST(BarCodeShapeTest, BoundsFollowTheBoxAndTransform)
{
    auto shape = makeBarcode(58, "Hello", 10.0f);
    shape->GetPath();
    Matrix2 m;
    m.Translate(Point2(100.0f, 50.0f));
    shape->SetXForm(m);
    const Rect2 box = *shape->GetBounds();
    EXPECT_NEAR(box.x, 95.0f, 1e-3f);
    EXPECT_NEAR(box.y, 45.0f, 1e-3f);
    EXPECT_NEAR(box.w, 10.0f, 1e-3f);
    EXPECT_NEAR(box.h, 10.0f, 1e-3f);
    // The outline follows the transform without a rebuild.
    EXPECT_FALSE(shape->HasFlag(ShapeFlag::pathDirty));
    EXPECT_NEAR(shape->GetPath()->GetBounds()->x, 95.0f, 1e-3f);
}

TEST(BarCodeShapeTest, CopyBuildsItsOwnOutline)
{
    auto shape = makeBarcode(20, "COPY", 30.0f);
    auto *logo = new PathShape;
    for (const VERT &v : { VERT(0, 0), VERT(1, 0), VERT(1, 1) })
        logo->verts.append(v);
    Layer logoLayer;
    logo->SetLayer(&logoLayer);
    shape->logo.reset(logo);
    shape->GetPath();
    std::unique_ptr<BarCodeShape> copy(static_cast<BarCodeShape *>(shape->Copy(nullptr)));
    EXPECT_FALSE(copy->cachedPath);
    EXPECT_EQ(copy->Content, shape->Content);
    EXPECT_EQ(copy->BarCodeType, 20);
    PathShape *copied = copy->GetPath();
    EXPECT_NE(copied, shape->GetPath());
    EXPECT_EQ(copied->prims.size(), shape->GetPath()->prims.size());
    // The logo is the copy's own.
    ASSERT_TRUE(copy->logo);
    EXPECT_NE(copy->logo.get(), shape->logo.get());
    EXPECT_EQ(static_cast<PathShape *>(copy->logo.get())->verts.size(), 3);
    EXPECT_EQ(copy->logo->layer, &logoLayer);
}

TEST(BarCodeShapeTest, ControlsAboveOneAreRefused)
{
    BarCodeShape shape;
    EXPECT_EQ(shape.GetControlsCount(), 2);
    ShapeControlInfo info;
    EXPECT_TRUE(shape.GetControlInfo(1, info));
    EXPECT_FALSE(shape.GetControlInfo(2, info));
    float value = 7.0f;
    EXPECT_FALSE(shape.GetControlValue(2, value));
    EXPECT_FALSE(shape.SetControlValue(2, 1.0f));
    EXPECT_EQ(value, 7.0f);
}

// --- Failures ---------------------------------------------------------------------------

TEST(BarCodeShapeTest, FailuresDrawACrossWithTheReason)
{
    struct Case {
        int type;
        const char *content;
        const char *error;
    };
    const Case cases[] = {
        { 259, "twelve", "Invalid Number" },
        { 262, "5000", "Invalid Tag ID" },
        { 259, "-1", "Invalid Tag ID" },
        { 261, "3", "The marker dictionary is not available." },
        { 13, "ABC", nullptr }, // zint's own message
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        auto shape = makeBarcode(c.type, c.content, 20.0f);
        shape->halfSize.y = 3.0f;
        PathShape *outline = shape->GetPath();
        ASSERT_TRUE(isCross(outline));
        if (c.error)
            EXPECT_EQ(shape->renderError, QString::fromLatin1(c.error));
        else
            EXPECT_FALSE(shape->renderError.isEmpty());
        EXPECT_FALSE(shape->renderError.contains(QStringLiteral("Error ")));
        EXPECT_NEAR(shape->GetSize().y, 20.0f, 1e-4f);
        EXPECT_NEAR(outline->GetBounds()->w, 20.0f, 1e-3f);
    }
}

// Symbols of many thousand modules (each appended as its own piece) build
// whole, or fail with a reason; option values outside the table are no crash.
TEST(BarCodeShapeTest, LargeSymbolsAndOddOptionsGiveABoundedResult)
{
    struct Case {
        const char *name;
        int type;
        QByteArray content;
        int option2;
    };
    const Case cases[] = {
        { "Qr7000Digits", 58, QByteArray(7000, '7'), -1 },
        { "HanXinSizeOutsideTable", 116, QByteArray("twenty bytes of text"), 33 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = makeBarcode(c.type, c.content, 100.0f);
        if (c.option2 >= 0)
            shape->Option_2 = c.option2;
        PathShape *outline = shape->GetPath();
        ASSERT_TRUE(outline);
        for (const PRIM &prim : std::as_const(outline->prims)) {
            ASSERT_LT(prim.p0, outline->verts.size());
            ASSERT_LT(prim.p1, outline->verts.size());
        }
        if (isCross(outline))
            EXPECT_FALSE(shape->renderError.isEmpty());
        else
            EXPECT_GT(outline->prims.size(), 1000);
        EXPECT_NEAR(outline->GetBounds()->w, 100.0f, 1e-2f);
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

TEST(BarCodeShapeTest, RenderErrorIsNotClearedByLaterBuilds)
{
    auto shape = makeBarcode(259, "x", 20.0f);
    shape->GetPath();
    shape->Content = "12";
    shape->MarkContentChanged();
    EXPECT_FALSE(isCross(shape->GetPath()));
    EXPECT_EQ(shape->renderError, QStringLiteral("Invalid Number"));
}

// --- Decoding the generated symbols ------------------------------------------------------

class BarcodeDecodeTest : public OstraneTest::TempFolderTest {
protected:
    QByteArray decodeWithZbar(const QImage &image)
    {
        const QString file = path("symbol.png");
        EXPECT_TRUE(image.save(file));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), { "--raw", "-q", file });
        EXPECT_TRUE(zbar.waitForFinished(20000));
        QByteArray out = zbar.readAllStandardOutput();
        while (out.endsWith('\n'))
            out.chop(1);
        return out;
    }
};

TEST_F(BarcodeDecodeTest, ZbarReadsQrAndCode128)
{
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        GTEST_SKIP() << "zbarimg is not installed";
    struct Case {
        int type;
        QByteArray content;
        bool showText;
    };
    const Case cases[] = {
        { 58, "Ostrane QR 123", false },
        { 20, "CODE-128/42", true },
        { 20, "plain", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        auto shape = makeBarcode(c.type, c.content, 40.0f);
        shape->ShowText = c.showText;
        shape->MarkContentChanged();
        const QImage image = renderBarcodeOutline(*shape, 10, 60);
        EXPECT_EQ(decodeWithZbar(image), c.content);
    }
}

// zbar cannot read Data Matrix: the drawn modules are compared with zint's
// own module grid instead.
TEST(BarcodeModuleTest, DataMatrixModulesMatchZint)
{
    const QByteArray content = "Ostrane DM 0042";
    auto shape = makeBarcode(71, content, 30.0f);
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> reference(ZBarcode_Create(),
                                                                    ZBarcode_Delete);
    reference->symbology = BARCODE_DATAMATRIX;
    reference->option_3 = 100;
    ASSERT_EQ(ZBarcode_Encode(reference.get(),
                              reinterpret_cast<const unsigned char *>(content.constData()),
                              int(content.size())),
              0);
    const int rows = reference->rows;
    const int columns = reference->width;
    ASSERT_EQ(rows, columns);
    constexpr int pixelsPerModule = 8;
    // Draw at exactly pixelsPerModule per module.
    const float moduleMm = shape->GetSize().x / float(columns);
    PathShape *outline = shape->GetPath();
    QPainterPath path = outline->BuildPainterPath();
    path.setFillRule(Qt::WindingFill);
    const QRectF box = path.boundingRect();
    QImage drawn(columns * pixelsPerModule, rows * pixelsPerModule, QImage::Format_Grayscale8);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.scale(pixelsPerModule / moduleMm, -pixelsPerModule / moduleMm);
    painter.translate(-box.left(), -box.bottom());
    painter.fillPath(path, Qt::black);
    painter.end();
    int mismatches = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const bool expected = (reference->encoded_data[r][c >> 3] >> (c & 7)) & 1;
            const bool dark = qGray(drawn.pixel(c * pixelsPerModule + pixelsPerModule / 2,
                                                r * pixelsPerModule + pixelsPerModule / 2))
                < 128;
            mismatches += expected != dark;
        }
    EXPECT_EQ(mismatches, 0);
}

TEST(BarcodeModuleTest, AprilTagIsDetectedByOpenCv)
{
    auto shape = makeBarcode(259, "12", 40.0f);
    const QImage image = renderBarcodeOutline(*shape, 10, 80);
    ASSERT_FALSE(isCross(shape->cachedPath.get()));
    cv::Mat gray(image.height(), image.width(), CV_8UC1, const_cast<uchar *>(image.constBits()),
                 size_t(image.bytesPerLine()));
    std::vector<std::vector<cv::Point2f>> corners;
    std::vector<int> ids;
    const cv::Ptr<cv::aruco::Dictionary> dictionary
        = cv::aruco::getPredefinedDictionary(cv::aruco::DICT_APRILTAG_36h11);
    cv::aruco::detectMarkers(gray, dictionary, corners, ids);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.front(), 12);
}

TEST(BarCodeShapeTest, VariableContentFollowsTheCurrentRecord)
{
    const int savedCurrent = TextMgr.Current;
    const QList<QStringList> savedRows = TextMgr.Rows();
    TextMgr.Current = 40;
    TextMgr.SetRows({ {}, {}, { QStringLiteral("Ann") }, { QStringLiteral("Bob") } });

    BarCodeShape shape;
    shape.VariableOffset = 2;
    shape.Content = "SN-0dddd";
    shape.VariableTextEval = BarCodeShape::VariableTextSerial;
    EXPECT_EQ(shape.GetEvaluatedString(), QByteArray("SN-0042"));

    // Every build reads the state anew.
    TextMgr.Current = 41;
    EXPECT_EQ(shape.GetEvaluatedString(), QByteArray("SN-0043"));

    TextMgr.Current = 1;
    shape.Content = "%0";
    shape.VariableTextEval = BarCodeShape::VariableTextMerge;
    EXPECT_EQ(shape.GetEvaluatedString(), QByteArray("Bob"));

    shape.VariableTextEval = BarCodeShape::VariableTextNormal;
    EXPECT_EQ(shape.GetEvaluatedString(), QByteArray("%0"));

    TextMgr.Current = savedCurrent;
    TextMgr.SetRows(savedRows);
}
