#include "ui/kit/Core_ThemedVector.h"

#include "TestSupport.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QProcess>

namespace {

const QByteArray HighlightSquare = QByteArrayLiteral(
    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>"
    "<rect x='0' y='0' width='24' height='12' fill='$Highlight$'/></svg>");

// The application theme and style are the ones the vectors resolve against:
// a loaded light theme set on the style, restored after each test.
class CoreThemedVectorTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Light));
        m_previousTheme = Globs::Style()->theme();
        Globs::Style()->setTheme(Globs::Theme());
    }
    void TearDown() override
    {
        Globs::Theme()->loadTheme(Core_Theme::Light);
        Globs::Style()->setTheme(m_previousTheme);
        TempFolderTest::TearDown();
    }

    static QColor highlight()
    {
        return Globs::Theme()->color(QPalette::Highlight, QPalette::Active);
    }

    Core_Theme *m_previousTheme = nullptr;
};

TEST_F(CoreThemedVectorTest, PlaceholderFillDrawsInTheThemeColour)
{
    QByteArray svg = HighlightSquare;
    Core_ThemedVector vector(svg);
    const QImage image = vector.toImage(QSize(24, 24), 1.0);
    ASSERT_EQ(image.size(), QSize(24, 24));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixelColor(12, 4).rgb(), highlight().rgb());
    EXPECT_EQ(image.pixelColor(12, 20).alpha(), 0); // background stays transparent

    const QByteArray themed = Core_ThemedVector::_applyThemeColors(svg);
    const QString hex = Core_Style::_getQssColorString(highlight(), true);
    EXPECT_TRUE(themed.contains("fill='" + hex.toLatin1() + "'")) << themed.constData();
    EXPECT_EQ(hex.size(), 7);

    // A theme given to the static form wins over the application's.
    Core_Theme dark(Core_Theme::Dark);
    const QString path = writeFile("square.svg", HighlightSquare);
    const QImage darkImage = Core_ThemedVector::toImage(path, &dark, QSize(24, 24), 1.0);
    EXPECT_EQ(darkImage.pixelColor(12, 4).rgb(),
              dark.color(QPalette::Highlight, QPalette::Active).rgb());
}

TEST_F(CoreThemedVectorTest, CacheAnswersOnlyUnchangedRequestsAtRatioOne)
{
    QByteArray svg = HighlightSquare;
    Core_ThemedVector vector(svg);
    const QPixmap first = vector.toPixmap(QSize(16, 16), 1.0);
    EXPECT_EQ(vector.toPixmap(QSize(16, 16), 1.0).cacheKey(), first.cacheKey());

    const QPixmap doubled = vector.toPixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(doubled.size(), QSize(32, 32));
    EXPECT_EQ(doubled.devicePixelRatio(), 2.0);
    EXPECT_NE(vector.toPixmap(QSize(16, 16), 2.0).cacheKey(), doubled.cacheKey());

    const QPixmap half = vector.toPixmap(QSize(16, 16), 0.5);
    EXPECT_EQ(half.size(), QSize(16, 16));
    EXPECT_EQ(half.devicePixelRatio(), 1.0);
    EXPECT_NE(vector.toPixmap(QSize(16, 16), 0.5).cacheKey(), half.cacheKey());

    // A theme change re-resolves and re-renders.
    QByteArray windowSvg = HighlightSquare;
    windowSvg.replace("$Highlight$", "$Window$");
    Core_ThemedVector windowVector(windowSvg);
    const auto window = [] { return Globs::Theme()->color(QPalette::Window, QPalette::Active); };
    const QPixmap before = windowVector.toPixmap(QSize(16, 16), 1.0);
    EXPECT_EQ(windowVector.toPixmap(QSize(16, 16), 1.0).cacheKey(), before.cacheKey());
    const QRgb light = window().rgb();
    EXPECT_EQ(before.toImage().pixelColor(8, 2).rgb(), light);
    ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Dark));
    ASSERT_NE(window().rgb(), light);
    const QImage after = windowVector.toPixmap(QSize(16, 16), 1.0).toImage();
    EXPECT_EQ(after.pixelColor(8, 2).rgb(), window().rgb());
    const QImage afterImage = windowVector.toImage(QSize(16, 16), 1.0);
    EXPECT_EQ(afterImage.pixelColor(8, 2).rgb(), window().rgb());
}

TEST_F(CoreThemedVectorTest, DefaultSizeAndFailuresGiveBlankPictures)
{
    QByteArray svg = HighlightSquare;
    Core_ThemedVector vector(svg);
    EXPECT_EQ(vector.toPixmap().size(), QSize(24, 24));
    EXPECT_EQ(vector.toImage().size(), QSize(24, 24));

    const auto blank = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() != 0)
                    return false;
        return true;
    };
    const QString missing = path("missing.svg");
    const QString empty = writeFile("empty.svg", QByteArray());
    for (const QString &p : { missing, empty }) {
        SCOPED_TRACE(p.toStdString());
        const QPixmap placeholder = Core_ThemedVector::toPixmap(p);
        EXPECT_EQ(placeholder.size(), QSize(128, 128));
        EXPECT_TRUE(blank(placeholder.toImage()));
        const QImage sized = Core_ThemedVector::toImage(p, QSize(40, 20), 1.0);
        EXPECT_EQ(sized.size(), QSize(40, 20));
        EXPECT_TRUE(blank(sized));
    }
    Core_ThemedVector fromMissing(missing);
    EXPECT_EQ(fromMissing.toPixmap(QSize(40, 20), 1.0).size(), QSize(40, 20));
    EXPECT_EQ(fromMissing.toImage().size(), QSize(128, 128));

    // Not SVG: transparent at the size asked, null without one.
    QByteArray junk("not svg at all");
    Core_ThemedVector broken(junk);
    const QImage junkImage = broken.toImage(QSize(10, 10), 1.0);
    EXPECT_EQ(junkImage.size(), QSize(10, 10));
    EXPECT_TRUE(blank(junkImage));
    EXPECT_TRUE(broken.toPixmap().isNull());

    // Without a theme on the style the text resolves to nothing.
    Globs::Style()->setTheme(nullptr);
    const QString file = writeFile("square.svg", HighlightSquare);
    const QImage unthemed = Core_ThemedVector::toImage(file, QSize(24, 24), 1.0);
    EXPECT_EQ(unthemed.size(), QSize(24, 24));
    EXPECT_TRUE(blank(unthemed));
}

} // namespace

namespace {

QString runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        *exitCode = -1;
        return QString();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// The resolved text is plain SVG: an independent renderer draws it alike.
TEST_F(CoreThemedVectorTest, AnotherRendererDrawsTheResolvedTextAlike)
{
    const QByteArray svg = QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
        "<rect x='4' y='4' width='56' height='24' rx='6' fill='$Highlight$'/>"
        "<circle cx='32' cy='46' r='14' fill='$Window$' stroke='$WindowText$' stroke-width='3'/>"
        "</svg>");
    const QByteArray themed = Core_ThemedVector::_applyThemeColors(svg);
    ASSERT_FALSE(themed.contains('$'));
    const QString resolved = writeFile("resolved.svg", themed);
    const QString theirs = path("rsvg.png");
    const QString ours = path("ours.png");
    int code = 0;
    const QString rsvg
        = runTool("rsvg-convert", { "-w", "64", "-h", "64", "-o", theirs, resolved }, &code);
    ASSERT_EQ(code, 0) << "rsvg-convert is needed (apt install librsvg2-bin): "
                       << rsvg.toStdString();
    QByteArray source = svg;
    Core_ThemedVector vector(source);
    ASSERT_TRUE(vector.toImage(QSize(64, 64), 1.0).save(ours));
    // Pixels differing by more than the fuzz: antialiased edges at most.
    const QString differing
        = runTool("compare", { "-metric", "AE", "-fuzz", "8%", theirs, ours, "null:" }, &code);
    ASSERT_GE(code, 0) << "ImageMagick's compare is needed (apt install imagemagick)";
    bool ok = false;
    const double count = differing.trimmed().section(' ', 0, 0).toDouble(&ok);
    ASSERT_TRUE(ok) << differing.toStdString();
    EXPECT_LT(count, 64 * 64 * 0.02) << differing.toStdString();
}

} // namespace
