#include "core/RIFFReader.h"

#include "TestSupport.h"

#include <QByteArray>

#include <cstdint>

namespace {

// Builds RIFF bytes by hand, sizes included, so tests can lie about them.
class RiffBytes {
public:
    RiffBytes &tag(const char (&text)[5])
    {
        m_bytes.append(text, 4);
        return *this;
    }
    RiffBytes &u32(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((value >> (8 * i)) & 0xFF));
        return *this;
    }
    RiffBytes &bytes(int count, char fill = 'x')
    {
        m_bytes.append(count, fill);
        return *this;
    }
    // A leaf chunk with its real size and a pad byte when that is odd.
    RiffBytes &leaf(const char (&id)[5], int dataBytes)
    {
        tag(id).u32(uint32_t(dataBytes)).bytes(dataBytes);
        if (dataBytes & 1)
            bytes(1, '\0');
        return *this;
    }
    const QByteArray &data() const { return m_bytes; }
    const unsigned char *ptr() const
    {
        return reinterpret_cast<const unsigned char *>(m_bytes.constData());
    }
    unsigned long long size() const { return (unsigned long long)m_bytes.size(); }

private:
    QByteArray m_bytes;
};

Chunk *riffChildAt(const RIFFChunk *parent, unsigned index)
{
    return static_cast<Chunk *>(parent->children.GetNode(index));
}

TEST(RIFFReaderTest, HeaderOnlyGivesEmptyRoot)
{
    RiffBytes b;
    b.tag("RIFF").u32(4).tag("WAVE");
    RIFFReader reader;
    ASSERT_TRUE(reader.Parse(b.ptr(), b.size()));
    ASSERT_NE(reader.root, nullptr);
    EXPECT_EQ(reader.root->id, RIFFReader::FourCC("RIFF"));
    EXPECT_EQ(reader.root->listType, RIFFReader::FourCC("WAVE"));
    EXPECT_EQ(reader.root->offset, 12u);
    EXPECT_EQ(reader.root->children.count, 0);
    EXPECT_EQ(reader.LastError(), RIFFReader::Error::None);
}

TEST(RIFFReaderTest, ParsesLeavesPadsAndNestedList)
{
    RiffBytes list;
    list.tag("LIST").u32(4 + 8 + 6 + 8 + 3 + 1).tag("INFO").leaf("INAM", 6).leaf("ISFT", 3);
    RiffBytes b;
    const uint32_t rootSize = 4 + (8 + 5 + 1) + uint32_t(list.size()) + (8 + 4);
    b.tag("RIFF").u32(rootSize).tag("WAVE").leaf("fmt ", 5);
    QByteArray all = b.data() + list.data();
    RiffBytes tail;
    tail.leaf("data", 4);
    all += tail.data();

    RIFFReader reader;
    ASSERT_TRUE(reader.Parse(reinterpret_cast<const unsigned char *>(all.constData()),
                             (unsigned long long)all.size()))
        << reader.ErrorString().toStdString();
    const RIFFChunk *root = reader.root;
    ASSERT_EQ(root->children.count, 3);

    const Chunk *fmt = riffChildAt(root, 0);
    EXPECT_EQ(fmt->id, RIFFReader::FourCC("fmt "));
    EXPECT_EQ(fmt->size, 5u);
    EXPECT_EQ(fmt->offset, 20u);

    const auto *info = dynamic_cast<const RIFFChunk *>(riffChildAt(root, 1));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->offset, 26u + 12u); // the odd fmt chunk's pad moved it one byte on
    EXPECT_EQ(info->listType, RIFFReader::FourCC("INFO"));
    ASSERT_EQ(info->children.count, 2);
    EXPECT_EQ(riffChildAt(info, 0)->id, RIFFReader::FourCC("INAM"));
    EXPECT_EQ(riffChildAt(info, 1)->offset, 38u + 14u + 8u);

    const Chunk *data = riffChildAt(root, 2);
    EXPECT_EQ(dynamic_cast<const RIFFChunk *>(data), nullptr);
    EXPECT_EQ(data->id, RIFFReader::FourCC("data"));
    EXPECT_EQ(data->offset + data->size, reader.length);
}

TEST(RIFFReaderTest, CutInsideDataKeepsChunkAndFails)
{
    RiffBytes b;
    b.tag("RIFF").u32(4 + 8 + 100).tag("WAVE").tag("data").u32(100).bytes(40);
    RIFFReader reader;
    EXPECT_FALSE(reader.Parse(b.ptr(), b.size()));
    EXPECT_EQ(reader.LastError(), RIFFReader::Error::Truncated);
    EXPECT_FALSE(reader.ErrorString().isEmpty());
    ASSERT_NE(reader.root, nullptr);
    ASSERT_EQ(reader.root->children.count, 1);
    EXPECT_EQ(riffChildAt(reader.root, 0)->size, 100u);
}

struct RiffHostileCase {
    const char *name;
    QByteArray bytes;
    RIFFReader::Error error;
};

QByteArray riffHostileBytes(const std::function<void(RiffBytes &)> &build)
{
    RiffBytes b;
    build(b);
    return b.data();
}

std::vector<RiffHostileCase> riffHostileCases()
{
    std::vector<RiffHostileCase> cases;
    cases.push_back({ "Empty", QByteArray(), RIFFReader::Error::NoData });
    cases.push_back({ "ElevenBytes", QByteArray(11, 'R'), RIFFReader::Error::NoData });
    cases.push_back({ "RootSizeBeyondBuffer", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(0xFFFFFFFFu).tag("WAVE").leaf("fmt ", 4);
                      }),
                      RIFFReader::Error::Truncated });
    cases.push_back({ "LeafSizeBeyondBuffer", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(0xFFFFFFF0u).tag("WAVE").tag("data").u32(0xFFFFFFF0u);
                      }),
                      RIFFReader::Error::ChunkOutsideContainer });
    cases.push_back({ "LeafPastParent", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(4 + 8 + 4).tag("WAVE").tag("data").u32(20).bytes(20);
                      }),
                      RIFFReader::Error::ChunkOutsideContainer });
    cases.push_back({ "ListPastParent", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(4 + 12).tag("WAVE").tag("LIST").u32(16).tag("INFO");
                          b.leaf("INAM", 4);
                      }),
                      RIFFReader::Error::ChunkOutsideContainer });
    cases.push_back({ "HeaderPastParent", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(4 + 3).tag("WAVE").bytes(16);
                      }),
                      RIFFReader::Error::ChunkOutsideContainer });
    cases.push_back({ "ZeroSizeList", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(4 + 8 + 8).tag("WAVE").tag("LIST").u32(0);
                          b.leaf("junk", 0);
                      }),
                      RIFFReader::Error::ContainerTooSmall });
    cases.push_back({ "ZeroSizeRoot", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(0).tag("WAVE").leaf("fmt ", 4);
                      }),
                      RIFFReader::Error::ContainerTooSmall });
    cases.push_back({ "ListTypeMissing", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(0xFFFFu).tag("WAVE").tag("LIST").u32(4);
                      }),
                      RIFFReader::Error::Truncated });
    cases.push_back({ "HeaderCutShort", riffHostileBytes([](RiffBytes &b) {
                          b.tag("RIFF").u32(100).tag("WAVE").tag("data").bytes(2);
                      }),
                      RIFFReader::Error::Truncated });
    // Each level is a bare 12-byte LIST header, so the depth costs the file nothing.
    cases.push_back({ "DeepNesting", riffHostileBytes([](RiffBytes &b) {
                          const int levels = 100000;
                          b.tag("RIFF").u32(4 + 12 * levels).tag("WAVE");
                          for (int i = 0; i < levels; ++i)
                              b.tag("LIST").u32(4 + 12 * (levels - 1 - i)).tag("DEEP");
                      }),
                      RIFFReader::Error::TooDeep });
    return cases;
}

class RIFFReaderHostileTest : public testing::TestWithParam<RiffHostileCase> { };

TEST_P(RIFFReaderHostileTest, FailsWithinBounds)
{
    const RiffHostileCase &c = GetParam();
    // Exactly the bytes of the case, so a read past them is a read past the heap block.
    std::vector<unsigned char> buffer(c.bytes.begin(), c.bytes.end());
    RIFFReader reader;
    EXPECT_FALSE(reader.Parse(buffer.empty() ? nullptr : buffer.data(), buffer.size()));
    EXPECT_EQ(reader.LastError(), c.error) << reader.ErrorString().toStdString();
    EXPECT_FALSE(reader.ErrorString().isEmpty());
    EXPECT_LE(reader.position, reader.length + 1);
}

INSTANTIATE_TEST_SUITE_P(Hostile, RIFFReaderHostileTest, testing::ValuesIn(riffHostileCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RIFFReaderTest, NestingUpToTheLimitParsesAndReparseReplacesTree)
{
    const int levels = RIFFReader::MaxNestingDepth;
    RiffBytes b;
    b.tag("RIFF").u32(4 + 12 * levels).tag("WAVE");
    for (int i = 0; i < levels; ++i)
        b.tag("LIST").u32(4 + 12 * (levels - 1 - i)).tag("DEEP");
    RIFFReader reader;
    ASSERT_TRUE(reader.Parse(b.ptr(), b.size())) << reader.ErrorString().toStdString();
    int depth = 0;
    for (const RIFFChunk *node = reader.root; node->children.head; ++depth)
        node = static_cast<const RIFFChunk *>(node->children.head);
    EXPECT_EQ(depth, levels);

    RiffBytes small;
    small.tag("RIFF").u32(4).tag("AVI ");
    ASSERT_TRUE(reader.Parse(small.ptr(), small.size()));
    EXPECT_EQ(reader.root->listType, RIFFReader::FourCC("AVI "));
    EXPECT_EQ(reader.root->children.count, 0);

    EXPECT_FALSE(reader.Parse(nullptr, 100));
    EXPECT_EQ(reader.root, nullptr);
}

TEST(RIFFReaderTest, Read32IsLittleEndianAndStopsAtEnd)
{
    const unsigned char bytes[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 };
    RIFFReader reader;
    reader.data = bytes;
    reader.length = sizeof(bytes);
    unsigned value = 0;
    ASSERT_TRUE(reader.Read32(value));
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_FALSE(reader.Read32(value));
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(reader.position, 4u);
    reader.data = nullptr; // the reader does not own the buffer
}

} // namespace
