#include "imaging/PlanarPack.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QByteArray Pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 37 + i / 7) & 0xff);
    return bytes;
}

struct PackCase {
    const char *name;
    int size;
    int planes;
};

TEST(PlanarPackTest, PackedBytesUnpackToTheSameBytes)
{
    const std::vector<PackCase> cases = {
        { "Empty", 0, 1 },       { "OnePlane", 1000, 1 },     { "Rgb", 999, 3 },
        { "RunRecords", 48, 4 }, { "PartialGroup", 1001, 4 }, { "FewerThanPlanes", 3, 4 },
    };
    int ran = 0;
    for (const PackCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Pattern(c.size);
        const QByteArray packed = PlanarPack::Pack(bytes, c.planes);
        ASSERT_FALSE(packed.isEmpty());
        EXPECT_EQ(PlanarPack::Unpack(packed, c.size, c.planes), bytes);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST(PlanarPackTest, AFrameOfAnotherSizeOrBrokenBytesUnpacksToNothing)
{
    const QByteArray bytes = Pattern(400);
    const QByteArray packed = PlanarPack::Pack(bytes, 4);
    EXPECT_TRUE(PlanarPack::Unpack(packed, 399, 4).isEmpty());
    EXPECT_TRUE(PlanarPack::Unpack(packed, 401, 4).isEmpty());
    EXPECT_TRUE(PlanarPack::Unpack(packed.left(packed.size() / 2), 400, 4).isEmpty());
    EXPECT_TRUE(PlanarPack::Unpack(QByteArray("not a frame"), 400, 4).isEmpty());
    EXPECT_TRUE(PlanarPack::Pack(bytes, 0).isEmpty());
    EXPECT_TRUE(PlanarPack::Unpack(packed, 400, 0).isEmpty());
}

TEST(PlanarPackTest, ThePackIsAStandardFrameOfThePlanesOneAfterTheOther)
{
    const QString zstd = QStandardPaths::findExecutable(QStringLiteral("zstd"));
    ASSERT_FALSE(zstd.isEmpty()) << "the zstd program is missing: install the Debian package zstd";
    const QByteArray bytes = QByteArray("RGBRGBRGBRGB");
    QProcess process;
    process.start(zstd, { QStringLiteral("-d"), QStringLiteral("-c") });
    ASSERT_TRUE(process.waitForStarted());
    process.write(PlanarPack::Pack(bytes, 3));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("RRRRGGGGBBBB"));
}

} // namespace
