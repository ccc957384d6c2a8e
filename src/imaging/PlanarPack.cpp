#include "PlanarPack.h"

#include <zstd.h>

namespace PlanarPack {

QByteArray SplitPlanes(const QByteArray &bytes, int planes)
{
    if (planes <= 1)
        return bytes;
    const qsizetype groups = bytes.size() / planes;
    QByteArray planar(bytes.size(), Qt::Uninitialized);
    const char *in = bytes.constData();
    char *out = planar.data();
    for (int plane = 0; plane < planes; ++plane) {
        char *dst = out + plane * groups;
        for (qsizetype g = 0; g < groups; ++g)
            dst[g] = in[g * planes + plane];
    }
    const qsizetype tail = groups * planes;
    std::copy(in + tail, in + bytes.size(), out + tail);
    return planar;
}

QByteArray JoinPlanes(const QByteArray &planar, int planes)
{
    if (planes <= 1)
        return planar;
    const qsizetype groups = planar.size() / planes;
    QByteArray bytes(planar.size(), Qt::Uninitialized);
    const char *in = planar.constData();
    char *out = bytes.data();
    for (int plane = 0; plane < planes; ++plane) {
        const char *src = in + plane * groups;
        for (qsizetype g = 0; g < groups; ++g)
            out[g * planes + plane] = src[g];
    }
    const qsizetype tail = groups * planes;
    std::copy(in + tail, in + planar.size(), out + tail);
    return bytes;
}

QByteArray Pack(const QByteArray &bytes, int planes)
{
    if (planes <= 0)
        return QByteArray();
    const QByteArray planar = SplitPlanes(bytes, planes);
    QByteArray packed(qsizetype(ZSTD_compressBound(size_t(planar.size()))), Qt::Uninitialized);
    const size_t written = ZSTD_compress(packed.data(), size_t(packed.size()), planar.constData(),
                                         size_t(planar.size()), 1);
    if (ZSTD_isError(written))
        return QByteArray();
    packed.truncate(qsizetype(written));
    return packed;
}

QByteArray Unpack(const QByteArray &packed, int size, int planes)
{
    if (planes <= 0 || size < 0 || packed.isEmpty())
        return QByteArray();
    // One byte of room past size tells a frame that holds more from one
    // that holds exactly size bytes.
    QByteArray planar(qsizetype(size) + 1, Qt::Uninitialized);
    const size_t got = ZSTD_decompress(planar.data(), size_t(planar.size()), packed.constData(),
                                       size_t(packed.size()));
    if (ZSTD_isError(got) || got != size_t(size))
        return QByteArray();
    planar.truncate(size);
    return JoinPlanes(planar, planes);
}

} // namespace PlanarPack
