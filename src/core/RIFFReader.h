#pragma once

#include "MinList.h"
#include "MinNode.h"

#include <QString>

#include <cstdint>

// One chunk of a RIFF container held in memory. The data is not copied:
// offset says where it starts in the caller's buffer.
class Chunk : public MinNode {
public:
    Chunk() = default;
    Chunk(uint32_t chunkId, uint32_t chunkSize, unsigned long long dataOffset)
        : id(chunkId)
        , size(chunkSize)
        , offset(dataOffset)
    {
    }
    ~Chunk() override = default;

    uint32_t id = 0; // the four identifier bytes, in file byte order
    uint32_t size = 0; // the size field as read
    unsigned long long offset = 0; // where the data starts, behind the 8 header bytes
};

// A "RIFF" or "LIST" container; offset is the position behind its type,
// where the first child starts. Owns its children.
class RIFFChunk : public Chunk {
public:
    RIFFChunk(uint32_t chunkId, uint32_t chunkSize, uint32_t type, unsigned long long dataOffset)
        : Chunk(chunkId, chunkSize, dataOffset)
        , listType(type)
    {
    }
    ~RIFFChunk() override = default;

    uint32_t listType = 0;
    MinList children; // owning, in file order
};

// Parses a RIFF container in memory into a tree of chunks. Sizes come from
// the file and are not trusted: every chunk must lie within its container
// and the buffer, and nesting is bounded, so a hostile file ends the parse
// with false instead of reading past its bounds or exhausting the stack.
class RIFFReader {
public:
    enum class Error {
        None,
        NoData, // null buffer or fewer than 12 bytes
        Truncated, // the buffer ends inside a chunk
        ChunkOutsideContainer, // a chunk reaches past the end of its container
        ContainerTooSmall, // a container's size cannot hold its type
        TooDeep, // containers nested beyond MaxNestingDepth
    };

    // Real files nest two or three levels.
    static constexpr int MaxNestingDepth = 64;

    static constexpr uint32_t FourCC(const char (&text)[5])
    {
        return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8
            | uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24;
    }

    RIFFReader() = default;
    RIFFReader(const RIFFReader &) = delete;
    RIFFReader &operator=(const RIFFReader &) = delete;
    ~RIFFReader();

    // The buffer is not copied and must outlive the tree. On failure the
    // chunks read so far stay under root; their sizes are as declared, so
    // check them against the buffer before reading their data.
    bool Parse(const unsigned char *buffer, unsigned long long bufferLength);
    // Four little-endian bytes at position; false at the end of the buffer.
    bool Read32(unsigned &value);
    bool ParseChildren(RIFFChunk *parent, int depth);

    Error LastError() const { return m_error; }
    QString ErrorString() const;

    const uint32_t riffTag = FourCC("RIFF");
    const uint32_t listTag = FourCC("LIST");
    const uint32_t infoTag = FourCC("INFO"); // kept beside the container tags; unused by the parser

    const unsigned char *data = nullptr; // not owned
    unsigned long long length = 0;
    unsigned long long position = 0;
    RIFFChunk *root = nullptr; // owned

private:
    bool fail(Error error, unsigned long long where);

    Error m_error = Error::None;
    unsigned long long m_errorOffset = 0;
};
