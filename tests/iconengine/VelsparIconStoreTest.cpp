#include "iconengine/VelsparIconStore.h"

#include "IconTestKit.h"

#include <QFile>

namespace {

using IconTestKit::EngineTest;

class VelsparIconStoreTest : public EngineTest { };

TEST_F(VelsparIconStoreTest, AFileIsDecodedOnceAndAFailureIsNotRemembered)
{
    const QString file = path(QStringLiteral("a.png"));
    EXPECT_TRUE(VelsparIconStore::loadImage(file).isNull());

    ASSERT_TRUE(IconTestKit::filledImage(QSize(4, 4), 0xff112233).save(file));
    const QImage first = VelsparIconStore::loadImage(file);
    ASSERT_FALSE(first.isNull()) << "an earlier failure must not stick";
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);

    // A changed file is not read again: the store answers from memory.
    ASSERT_TRUE(IconTestKit::filledImage(QSize(8, 8), 0xff445566).save(file));
    EXPECT_EQ(VelsparIconStore::loadImage(file).size(), QSize(4, 4));
    VelsparIconStore::clearAll();
    EXPECT_EQ(VelsparIconStore::loadImage(file).size(), QSize(8, 8));
}

TEST_F(VelsparIconStoreTest, IndexedImagesComeBackPremultiplied)
{
    QImage indexed(3, 3, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgba(255, 0, 0, 128), qRgb(0, 0, 255) });
    indexed.fill(0);
    const QString file = path(QStringLiteral("indexed.png"));
    ASSERT_TRUE(indexed.save(file));
    const QImage image = VelsparIconStore::loadImage(file);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(1, 1), qPremultiply(qRgba(255, 0, 0, 128)));
}

TEST_F(VelsparIconStoreTest, VectorFilesKeepTheirBytesEvenWhenNotSvg)
{
    const QString text = writeFile(QStringLiteral("text.vsv"), "not an svg");
    const VelsparVectorSource source = VelsparIconStore::loadVector(text);
    EXPECT_EQ(source.data, QByteArray("not an svg"));
    EXPECT_EQ(source.defaultSize, QSize(-1, -1));

    const QString svg
        = writeFile(QStringLiteral("a.vsv"),
                    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='12'/>");
    EXPECT_EQ(VelsparIconStore::loadVector(svg).defaultSize, QSize(24, 12));
    EXPECT_TRUE(VelsparIconStore::loadVector(path(QStringLiteral("missing.vsv"))).data.isEmpty());
    EXPECT_TRUE(
        VelsparIconStore::loadVector(writeFile(QStringLiteral("empty.vsv"), "")).data.isEmpty());
}

TEST_F(VelsparIconStoreTest, ThemedEntriesAreKeyedByEveryMember)
{
    const VelsparThemedKey on { QStringLiteral("k"), 1, 0, 77 };
    const VelsparThemedKey off { QStringLiteral("k"), 1, 1, 77 };
    VelsparIconStore::insertThemedImage(on, IconTestKit::filledImage(QSize(1, 1), 0xff010203));
    VelsparIconStore::insertThemedSvg(on, "<svg/>");
    EXPECT_FALSE(VelsparIconStore::themedImage(on).isNull());
    EXPECT_TRUE(VelsparIconStore::themedImage(off).isNull());
    EXPECT_TRUE(VelsparIconStore::themedSvg(off).isEmpty());
    EXPECT_FALSE(VelsparIconStore::themedImage({ QStringLiteral("k"), 1, 0, 77 }).isNull());
    EXPECT_TRUE(VelsparIconStore::themedImage({ QStringLiteral("k"), 1, 0, 78 }).isNull());
}

TEST_F(VelsparIconStoreTest, PixmapKeysNameGenerationThemeAndSize)
{
    VelsparThemeContext context;
    context.generation = 3;
    context.themeHash = 77;
    context.group = IconTheme::Disabled;
    context.state = IconTheme::Off;
    context.recolor = true;
    const QString source = QStringLiteral(":/res/icons/a.png");
    EXPECT_EQ(VelsparIconStore::pixmapKey('r', source, context, QSize(32, 32)),
              QStringLiteral("vsi:r:3:77:1:1:32x32::/res/icons/a.png"));
    context.recolor = false;
    EXPECT_EQ(VelsparIconStore::pixmapKey('r', source, context, QSize(32, 32)),
              QStringLiteral("vsi:r:3:0:-1:-1:32x32::/res/icons/a.png"));
    // Without recolouring theme, group and state do not matter.
    VelsparThemeContext other = context;
    other.themeHash = 5;
    other.group = IconTheme::Selected;
    other.state = IconTheme::On;
    EXPECT_EQ(VelsparIconStore::pixmapKey('v', source, other, QSize(8, 4)),
              VelsparIconStore::pixmapKey('v', source, context, QSize(8, 4)));
}

TEST_F(VelsparIconStoreTest, ClearingThemedEntriesMovesEveryKeyOn)
{
    const VelsparThemedKey key { QStringLiteral("k"), 0, 1, 9 };
    VelsparIconStore::insertThemedImage(key, IconTestKit::filledImage(QSize(1, 1), 0xff000000));
    VelsparIconStore::insertThemedSvg(key, "<svg/>");
    VelsparThemeContext context;
    context.generation = VelsparIconStore::generation();
    const QString before
        = VelsparIconStore::pixmapKey('r', QStringLiteral("k"), context, QSize(1, 1));
    const quint64 generation = VelsparIconStore::generation();

    VelsparIconStore::clearThemed();
    EXPECT_EQ(VelsparIconStore::generation(), generation + 1);
    EXPECT_TRUE(VelsparIconStore::themedImage(key).isNull());
    EXPECT_TRUE(VelsparIconStore::themedSvg(key).isEmpty());
    context.generation = VelsparIconStore::generation();
    EXPECT_NE(VelsparIconStore::pixmapKey('r', QStringLiteral("k"), context, QSize(1, 1)), before);
}

} // namespace
