#include "app/Messages.h"

#include "TestSupport.h"

namespace {

const uint8_t *bytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

TEST(MessagesTest, LongsRoundTripThroughFiveSevenBitGroups)
{
    struct Case {
        int32_t value;
        QByteArray packed;
    };
    const Case cases[] = {
        { 300, QByteArray("\x00\x00\x00\x02\x2C", 5) },
        { -2, QByteArray("\x0F\x7F\x7F\x7F\x7E", 5) },
        { 0, QByteArray(5, '\0') },
        { INT32_MIN, QByteArray("\x08\x00\x00\x00\x00", 5) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        QByteArray written;
        Messages::WriteLong(c.value, written);
        EXPECT_EQ(written, c.packed);
        for (const char byte : written)
            EXPECT_EQ(uint8_t(byte) & 0x80, 0);

        Messages reader;
        reader.SetBuffer(bytesOf(written), int32_t(written.size()));
        EXPECT_EQ(reader.ReadLong(), c.value);
        EXPECT_EQ(reader.position(), 5);
    }
}

TEST(MessagesTest, ShortsKeepFourteenBitsAndSignExtend)
{
    QByteArray written;
    Messages::WriteShort(-1, written);
    EXPECT_EQ(written, QByteArray("\x7F\x7F", 2));

    Messages reader;
    reader.SetBuffer(bytesOf(written), 2);
    EXPECT_EQ(reader.ReadShort(), -1);
    reader.SetBuffer(bytesOf(written), 2);
    EXPECT_EQ(reader.ReadUShort(), 16383);

    QByteArray positive;
    Messages::WriteShort(8191, positive); // largest positive 14-bit value
    reader.SetBuffer(bytesOf(positive), 2);
    EXPECT_EQ(reader.ReadShort(), 8191);
}

TEST(MessagesTest, ReadingPastTheEndGivesZeroWithoutMoving)
{
    const QByteArray bytes("\x05\x06", 2);
    Messages reader;
    EXPECT_EQ(reader.NextByte(), 0); // no buffer yet
    reader.SetBuffer(bytesOf(bytes), 2);
    EXPECT_EQ(reader.PeekByte(1), 6);
    EXPECT_EQ(reader.PeekByte(2), 0);
    EXPECT_EQ(reader.PeekByte(-1), 0);
    EXPECT_EQ(reader.NextByte(), 5);
    EXPECT_EQ(reader.NextByte(), 6);
    EXPECT_EQ(reader.NextByte(), 0);
    EXPECT_EQ(reader.NextByte(), 0);
    EXPECT_EQ(reader.position(), 2);
}

} // namespace
