#include "ui/kit/Core_InputMethodGraphics.h"

#include "TestSupport.h"
#include "core/Core_Theme.h"
#include "core/InputSequence.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/Core_ThemedVector.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using Graphics = Core_InputMethodGraphics;

QImage pictureImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixels of image inside rect, as an image of its own.
QImage region(const QImage &image, const QRect &rect)
{
    return image.copy(rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

int countPixels(const QImage &image, const QRect &rect, QRgb colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) == colour)
                ++count;
    return count;
}

// The rule the caps are chosen by, from the label's measured width: the
// test measures with the same font, so no pixel width of a font is assumed.
QSize expectedCapSize(const QFont &labelFont, const QString &label)
{
    QFont font = labelFont;
    font.setWeight(QFont::Bold);
    font.setPixelSize(label.size() > 8 ? 36 : label.size() > 2 ? 42 : 60);
    const int width = label.isEmpty() ? 0 : QFontMetrics(font).boundingRect(label).width();
    const int content = width - 1 + 11;
    if (content < Graphics::PAINT_AREA_KEY_SMALL.width())
        return Graphics::SIZE_KEY_SMALL;
    if (content < Graphics::PAINT_AREA_KEY_MEDIUM.width())
        return Graphics::SIZE_KEY_MEDIUM;
    return Graphics::SIZE_KEY_LARGE;
}

int plusWidth(const QFont &labelFont)
{
    QFont font = labelFont;
    font.setWeight(QFont::Bold);
    font.setPixelSize(60);
    return QFontMetrics(font).boundingRect(QStringLiteral("+")).width();
}

// A light theme of the test's own, with the application style's fonts.
class CoreInputMethodGraphicsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_theme.isLoaded()); }

    QColor labelColour() const
    {
        return m_theme.color(IconTheme::IconForeground, IconTheme::Normal, IconTheme::Off);
    }
    QColor highlight() const { return m_theme.color(QPalette::Highlight, QPalette::Active); }

    Core_Theme m_theme { Core_Theme::Light };
    Core_Style m_style;
    Graphics m_graphics { &m_style, &m_theme };
};

TEST_F(CoreInputMethodGraphicsTest, KeysAreLabelledAndTakeTheSmallestCapTheirLabelFits)
{
    struct Case {
        const char *name;
        int key;
        QString label;
    };
    const Case cases[] = {
        { "letter", Qt::Key_A, QStringLiteral("A") },
        { "digit", Qt::Key_5, QStringLiteral("5") },
        { "function", Qt::Key_F5, QStringLiteral("F5") },
        { "escape", Qt::Key_Escape, QStringLiteral("Esc") },
        { "left", Qt::Key_Left, QStringLiteral("←") },
        { "tab", Qt::Key_Tab, QStringLiteral("↹ Tab") },
        { "return", Qt::Key_Return, QStringLiteral("↵ Enter") },
        { "enter", Qt::Key_Enter, QStringLiteral("↵ Enter") },
        { "backspace", Qt::Key_Backspace, QStringLiteral("⌫ Backspace") },
        { "space", Qt::Key_Space, QStringLiteral("⎵ Space") },
        { "shift", Qt::Key_Shift, QStringLiteral("⇧ Shift") },
        // This platform's modifier words, not the macOS glyphs.
        { "control", Qt::Key_Control, QStringLiteral("Ctrl") },
        { "alt", Qt::Key_Alt, QStringLiteral("Alt") },
    };
    const QFont font = m_style.font(Core_Style::AppFontNormal);
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Graphics::_keyLabel(c.key), c.label);
        const QPixmap cap = m_graphics.GetKeyPixmap(Qt::Key(c.key));
        EXPECT_EQ(cap.size(), expectedCapSize(font, c.label));
        // The cap shows exactly its label.
        EXPECT_EQ(pictureImage(cap), pictureImage(m_graphics._generateKeyPixmap(c.label)));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));

    EXPECT_EQ(m_graphics.GetKeyPixmap(Qt::Key_A).size(), Graphics::SIZE_KEY_SMALL);
    EXPECT_NE(m_graphics.GetKeyPixmap(Qt::Key_Backspace).size(), Graphics::SIZE_KEY_SMALL);
    EXPECT_NE(pictureImage(m_graphics.GetKeyPixmap(Qt::Key_Control)),
              pictureImage(m_graphics._generateKeyPixmap(QStringLiteral("⌘ Cmd"))));
}

TEST_F(CoreInputMethodGraphicsTest, LabelIsDrawnInTheIconColourInsideThePaintArea)
{
    const QImage bare = Core_ThemedVector::toImage(Graphics::IMAGE_PATH_KEY_SMALL, &m_theme,
                                                   Graphics::SIZE_KEY_SMALL, 1.0);
    // A key without a label is the bare small cap.
    EXPECT_EQ(pictureImage(m_graphics._generateKeyPixmap(QString())),
              bare.convertToFormat(QImage::Format_ARGB32_Premultiplied));

    const QImage cap = pictureImage(m_graphics.GetKeyPixmap(Qt::Key_W));
    ASSERT_EQ(cap.size(), bare.size());
    int changed = 0;
    for (int y = 0; y < cap.height(); ++y) {
        for (int x = 0; x < cap.width(); ++x) {
            if (cap.pixel(x, y) == bare.pixel(x, y))
                continue;
            ++changed;
            EXPECT_TRUE(Graphics::PAINT_AREA_KEY_SMALL.contains(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(changed, 100);
    EXPECT_GT(countPixels(cap, Graphics::PAINT_AREA_KEY_SMALL, labelColour().rgba()), 20);
}

TEST_F(CoreInputMethodGraphicsTest, AllCapsCostThreeBaseRendersPerTheme)
{
    const quint64 before = Core_ThemedVector::_renderCount();
    m_graphics.GenerateKeyIcons();
    EXPECT_EQ(Core_ThemedVector::_renderCount() - before, 3u);
    const QPixmap a = m_graphics.GetKeyPixmap(Qt::Key_A);
    for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
        EXPECT_FALSE(m_graphics.GetKeyPixmap(Qt::Key(key)).isNull()) << key;
    for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
        EXPECT_FALSE(m_graphics.GetKeyPixmap(Qt::Key(key)).isNull()) << key;
    // A key outside the eager ranges is drawn when asked, from the bases.
    EXPECT_FALSE(m_graphics.GetKeyPixmap(Qt::Key_VolumeUp).isNull());
    EXPECT_EQ(Core_ThemedVector::_renderCount() - before, 3u);
    EXPECT_EQ(m_graphics.GetKeyPixmap(Qt::Key_A).cacheKey(), a.cacheKey()) << "a shared copy";

    // A new icon colour makes every cap stale: one rebuild, three renders.
    const QColor red(0xd0, 0x10, 0x10);
    m_theme.setColor(red, IconTheme::IconForeground, IconTheme::Normal, IconTheme::Off);
    const QImage redA = pictureImage(m_graphics.GetKeyPixmap(Qt::Key_A));
    EXPECT_EQ(Core_ThemedVector::_renderCount() - before, 6u);
    EXPECT_NE(redA, pictureImage(a));
    EXPECT_GT(countPixels(redA, Graphics::PAINT_AREA_KEY_SMALL, red.rgba()), 20);
    m_graphics.GetKeyPixmap(Qt::Key_F1);
    EXPECT_EQ(Core_ThemedVector::_renderCount() - before, 6u);
}

TEST_F(CoreInputMethodGraphicsTest, MouseMarksAreDrawnInTheThemeHighlight)
{
    const QPoint left(48, 35), right(80, 35), wheelArrow(64, 7);
    const QImage bare = pictureImage(m_graphics.GetMousePixmap({}));
    ASSERT_EQ(bare.size(), Graphics::SIZE_MOUSE);
    const QRgb base = m_theme.color(QPalette::Base, QPalette::Active).rgba();
    EXPECT_EQ(bare.pixel(left), base);
    EXPECT_EQ(bare.pixel(right), base);
    EXPECT_NE(bare.pixel(wheelArrow), highlight().rgba());

    const QImage leftDown = pictureImage(m_graphics.GetMousePixmap({ InputSequence::Mouse1 }));
    EXPECT_EQ(leftDown.pixel(left), highlight().rgba());
    EXPECT_EQ(leftDown.pixel(right), base);
    const QImage both = pictureImage(m_graphics.GetMousePixmap(
        { InputSequence::Mouse1, Qt::Key_A, InputSequence::Mouse2, InputSequence::Mouse4 }));
    EXPECT_EQ(both.pixel(left), highlight().rgba());
    EXPECT_EQ(both.pixel(right), highlight().rgba());
    const QImage wheel = pictureImage(m_graphics.GetMousePixmap({ InputSequence::MouseScrollY }));
    EXPECT_EQ(wheel.pixel(wheelArrow), highlight().rgba());
    // Inputs without a picture of their own leave the bare mouse.
    EXPECT_EQ(pictureImage(m_graphics.GetMousePixmap(
                  { InputSequence::Mouse4, InputSequence::Mouse5, InputSequence::MouseScrollX })),
              bare);

    // The pictures follow an edited theme file once it is loaded.
    const QColor green(0x20, 0xa0, 0x40);
    m_theme.setColor(green, QPalette::Highlight, QPalette::Active);
    QTemporaryDir folder;
    const QString edited = folder.filePath(QStringLiteral("edited.json"));
    ASSERT_TRUE(m_theme.saveTheme(edited));
    ASSERT_TRUE(m_theme.loadTheme(edited));
    ASSERT_EQ(highlight().rgba(), green.rgba());
    EXPECT_EQ(pictureImage(m_graphics.GetMousePixmap({ InputSequence::Mouse1 })).pixel(left),
              green.rgba());
}

TEST_F(CoreInputMethodGraphicsTest, SequencesJoinTheirPicturesWithPlusSigns)
{
    const QFont font = m_style.font(Core_Style::AppFontNormal);
    const int plus = plusWidth(font);
    const int control = m_graphics.GetKeyPixmap(Qt::Key_Control).width();
    const int letterA = m_graphics.GetKeyPixmap(Qt::Key_A).width();
    const int mouse = Graphics::SIZE_MOUSE.width();
    struct Case {
        const char *name;
        QString text;
        QList<int> codes;
        int width; // 0: an empty picture
    };
    const Case cases[] = {
        { "keyAndWheel",
          QStringLiteral("Control, MouseScrollY"),
          { 0x1000021, 0x2000007 },
          10 + control + plus + 20 + mouse + 10 },
        { "twoButtonsOneMouse",
          QStringLiteral("Mouse1, Mouse3"),
          { InputSequence::Mouse1, InputSequence::Mouse3 },
          mouse + 20 + 10 },
        { "keyThenButton",
          QStringLiteral("A, Mouse2"),
          { Qt::Key_A, InputSequence::Mouse2 },
          10 + letterA + plus + 20 + mouse + 10 },
        // A gamepad input has no picture yet but still counts a "+".
        { "gamepadAlias",
          QStringLiteral("A, GamepadButtonA"),
          { Qt::Key_A, 0x2000020 },
          10 + letterA + plus + 20 + 10 },
        { "onlyGamepad", QStringLiteral("GamepadButtonA"), { 0x2000020 }, 0 },
        { "empty", QString(), {}, 0 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputSequence::FromString(c.text, InputSequence::All), c.codes);
        const QPixmap strip = m_graphics.GetInputSequencePixmap(c.text);
        if (c.width == 0) {
            EXPECT_TRUE(strip.isNull());
        } else {
            EXPECT_EQ(strip.size(), QSize(c.width, 128 + 20));
        }
        EXPECT_EQ(m_graphics.GetInputSequencePixmap(InputSequence(c.codes)).size(), strip.size());
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
    EXPECT_EQ(InputSequence::ToString({ 0x2000020 }, InputSequence::All),
              QStringLiteral("GamepadButton0"));

    // What the strip shows: the cap at the margin, a "+" in the text colour
    // ten pixels after it, the mouse with its wheel marked after that.
    const QImage strip
        = pictureImage(m_graphics.GetInputSequencePixmap(QStringLiteral("Control, MouseScrollY")));
    const QPixmap controlCap = m_graphics.GetKeyPixmap(Qt::Key_Control);
    EXPECT_EQ(region(strip, QRect(QPoint(10, 10), controlCap.size())), pictureImage(controlCap));
    const int plusLeft = 10 + control + 10;
    EXPECT_GT(countPixels(strip, QRect(plusLeft, 10, plus, 128),
                          m_theme.color(QPalette::Text, QPalette::Active).rgba()),
              20);
    EXPECT_EQ(qAlpha(strip.pixel(10 + control + 5, 74)), 0) << "gap before the plus";
    EXPECT_EQ(region(strip, QRect(QPoint(plusLeft + plus + 10, 10), Graphics::SIZE_MOUSE)),
              pictureImage(m_graphics.GetMousePixmap({ InputSequence::MouseScrollY })));
    EXPECT_EQ(qAlpha(strip.pixel(strip.width() - 5, 74)), 0) << "right margin";

    // Two buttons share one mouse with both marked, and no "+".
    const QImage buttons
        = pictureImage(m_graphics.GetInputSequencePixmap(QStringLiteral("Mouse1, Mouse3")));
    EXPECT_EQ(
        region(buttons, QRect(QPoint(10, 10), Graphics::SIZE_MOUSE)),
        pictureImage(m_graphics.GetMousePixmap({ InputSequence::Mouse1, InputSequence::Mouse3 })));

    // Hot keys expand their modifiers into caps.
    const QKeySequence save = Graphics::KeySequenceFromString(QStringLiteral("Ctrl+Shift+S"));
    EXPECT_EQ(pictureImage(m_graphics.GetHotkeyPixmap(save)),
              pictureImage(m_graphics.GetInputSequencePixmap(
                  { Qt::Key_Shift, Qt::Key_Control, Qt::Key_S })));
    EXPECT_EQ(m_graphics.GetHotkeyPixmap(QStringLiteral("Shift, Control, S")).size(),
              m_graphics.GetHotkeyPixmap(save).size());
}

TEST_F(CoreInputMethodGraphicsTest, WithoutAThemeEveryPictureIsEmpty)
{
    Graphics graphics(&m_style, nullptr);
    EXPECT_TRUE(graphics.GetKeyPixmap(Qt::Key_A).isNull());
    EXPECT_TRUE(graphics.GetMousePixmap({}).isNull());
    EXPECT_TRUE(graphics.GetMousePixmap({ InputSequence::Mouse1 }).isNull());
    EXPECT_TRUE(graphics._generateKeyPixmap(QStringLiteral("A")).isNull());
    for (const char *text : { "A", "Mouse1, Mouse3", "Control, MouseScrollY" })
        EXPECT_TRUE(graphics.GetInputSequencePixmap(QString::fromLatin1(text)).isNull()) << text;

    graphics.SetTheme(&m_theme);
    EXPECT_EQ(pictureImage(graphics.GetKeyPixmap(Qt::Key_A)),
              pictureImage(m_graphics.GetKeyPixmap(Qt::Key_A)));
    EXPECT_FALSE(graphics.GetInputSequencePixmap(QStringLiteral("Mouse1")).isNull());
    EXPECT_EQ(
        graphics._generateGamepadButtonPixmap(0x2000020, InputSequence::GameControllerStyleGeneric)
            .size(),
        Graphics::SIZE_GAMEPAD);
}

QString runInputPictureTool(const QString &program, const QStringList &arguments, int *exitCode)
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

class CoreInputPictureFilesTest : public OstraneTest::TempFolderTest {
protected:
    Core_Theme m_theme { Core_Theme::Dark };
};

// The pictures' files resolve to plain SVG: an independent renderer draws
// them alike.
TEST_F(CoreInputPictureFilesTest, AnotherRendererDrawsTheResolvedPicturesAlike)
{
    struct File {
        const QString &path;
        QSize size;
    };
    const File files[] = {
        { Graphics::IMAGE_PATH_KEY_SMALL, Graphics::SIZE_KEY_SMALL },
        { Graphics::IMAGE_PATH_KEY_MEDIUM, Graphics::SIZE_KEY_MEDIUM },
        { Graphics::IMAGE_PATH_KEY_LARGE, Graphics::SIZE_KEY_LARGE },
        { Graphics::IMAGE_PATH_MOUSE, Graphics::SIZE_MOUSE },
        { Graphics::IMAGE_PATH_MOUSE_LEFT, Graphics::SIZE_MOUSE },
        { Graphics::IMAGE_PATH_MOUSE_RIGHT, Graphics::SIZE_MOUSE },
        { Graphics::IMAGE_PATH_MOUSE_MIDDLE, Graphics::SIZE_MOUSE },
        { Graphics::IMAGE_PATH_MOUSE_SCROLL_Y, Graphics::SIZE_MOUSE },
    };
    int checked = 0;
    for (const File &f : files) {
        SCOPED_TRACE(f.path.toStdString());
        QFile file(f.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray themed = Core_ThemedVector::_applyThemeColors(file.readAll(), &m_theme);
        ASSERT_FALSE(themed.isEmpty());
        ASSERT_FALSE(themed.contains('$'));
        const QString name = QFileInfo(f.path).completeBaseName();
        const QString resolved = writeFile(name + ".svg", themed);
        const QString theirs = path(name + "-rsvg.png");
        const QString ours = path(name + "-ours.png");
        int code = 0;
        const QString rsvg
            = runInputPictureTool("rsvg-convert",
                                  { "-w", QString::number(f.size.width()), "-h",
                                    QString::number(f.size.height()), "-o", theirs, resolved },
                                  &code);
        ASSERT_EQ(code, 0) << "rsvg-convert is needed (apt install librsvg2-bin): "
                           << rsvg.toStdString();
        const QImage image = Core_ThemedVector::toImage(f.path, &m_theme, f.size, 1.0);
        ASSERT_EQ(image.size(), f.size);
        ASSERT_TRUE(image.save(ours));
        // Pixels differing by more than the fuzz: antialiased edges at most.
        const QString differing = runInputPictureTool(
            "compare", { "-metric", "AE", "-fuzz", "8%", theirs, ours, "null:" }, &code);
        ASSERT_GE(code, 0) << "ImageMagick's compare is needed (apt install imagemagick)";
        bool ok = false;
        const double count = differing.trimmed().section(' ', 0, 0).toDouble(&ok);
        ASSERT_TRUE(ok) << differing.toStdString();
        EXPECT_LT(count, f.size.width() * f.size.height() * 0.02) << differing.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(files)));
}

} // namespace
