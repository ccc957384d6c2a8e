#include "RIFFReader.h"

#include <QCoreApplication>

namespace {

constexpr unsigned long long RiffHeaderBytes = 8; // identifier and size
constexpr unsigned long long RiffTypeBytes = 4;

} // namespace

RIFFReader::~RIFFReader() { delete root; }

bool RIFFReader::fail(Error error, unsigned long long where)
{
    m_error = error;
    m_errorOffset = where;
    return false;
}

bool RIFFReader::Read32(unsigned &value)
{
    if (position > length || length - position < 4)
        return false;
    const unsigned char *p = data + position;
    value = unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
    position += 4;
    return true;
}

bool RIFFReader::Parse(const unsigned char *buffer, unsigned long long bufferLength)
{
    delete root;
    root = nullptr;
    m_error = Error::None;
    m_errorOffset = 0;
    data = buffer;
    length = bufferLength;
    position = 0;

    if (!data || length < RiffHeaderBytes + RiffTypeBytes)
        return fail(Error::NoData, 0);

    unsigned id = 0;
    unsigned size = 0;
    unsigned type = 0;
    Read32(id);
    Read32(size);
    Read32(type);
    root = new RIFFChunk(id, size, type, position);
    if (size < RiffTypeBytes)
        return fail(Error::ContainerTooSmall, 0);
    return ParseChildren(root, 0);
}

bool RIFFReader::ParseChildren(RIFFChunk *parent, int depth)
{
    if (!parent)
        return false;
    if (depth > MaxNestingDepth)
        return fail(Error::TooDeep, parent->offset);

    // The end of the parent's data; the type counts in its size.
    const unsigned long long end = parent->offset - RiffTypeBytes + parent->size;
    while (position < end) {
        const unsigned long long headerStart = position;
        unsigned id = 0;
        unsigned size = 0;
        if (!Read32(id) || !Read32(size))
            return fail(Error::Truncated, headerStart);
        if (position > end)
            return fail(Error::ChunkOutsideContainer, headerStart);
        const unsigned long long chunkEnd = position + size;

        if (id == riffTag || id == listTag) {
            if (size < RiffTypeBytes)
                return fail(Error::ContainerTooSmall, headerStart);
            if (chunkEnd > end)
                return fail(Error::ChunkOutsideContainer, headerStart);
            unsigned type = 0;
            if (!Read32(type))
                return fail(Error::Truncated, headerStart);
            auto *child = new RIFFChunk(id, size, type, position);
            parent->children.AddNode(parent->children.tail, child);
            if (!ParseChildren(child, depth + 1))
                return false;
        } else {
            auto *child = new Chunk(id, size, position);
            parent->children.AddNode(parent->children.tail, child);
            if (chunkEnd > end)
                return fail(Error::ChunkOutsideContainer, headerStart);
            if (chunkEnd > length)
                return fail(Error::Truncated, headerStart);
            position = chunkEnd;
        }
        if (position & 1)
            ++position; // pad byte after an odd-sized chunk
    }
    return true;
}

QString RIFFReader::ErrorString() const
{
    const QString where = QString::number(m_errorOffset);
    switch (m_error) {
    case Error::None:
        return QString();
    case Error::NoData:
        return QCoreApplication::translate("RIFFReader",
                                           "The data is too short for a RIFF header.");
    case Error::Truncated:
        return QCoreApplication::translate("RIFFReader",
                                           "The data ends inside the chunk at byte %1.")
            .arg(where);
    case Error::ChunkOutsideContainer:
        return QCoreApplication::translate("RIFFReader",
                                           "The chunk at byte %1 reaches past its container.")
            .arg(where);
    case Error::ContainerTooSmall:
        return QCoreApplication::translate("RIFFReader",
                                           "The container at byte %1 is too small for its type.")
            .arg(where);
    case Error::TooDeep:
        return QCoreApplication::translate("RIFFReader",
                                           "The containers near byte %1 are nested too deeply.")
            .arg(where);
    }
    return QString();
}
