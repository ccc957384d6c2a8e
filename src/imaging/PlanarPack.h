#pragma once

#include <QByteArray>

// Byte-plane packing for pixel and record data: the bytes are regrouped so
// that byte j of every group of `planes` bytes lies in plane j (like bytes of
// like channels side by side), then compressed as one zstd frame at level 1.
// Stateless; safe from any thread.
namespace PlanarPack {

// The planes one after the other, zstd-compressed; empty when planes is not
// above 0 or compression fails. A trailing partial group is kept after the planes.
QByteArray Pack(const QByteArray &bytes, int planes);
// The inverse of Pack. Decompression stops at size bytes, whatever the frame
// declares; anything but exactly size bytes gives an empty array.
QByteArray Unpack(const QByteArray &packed, int size, int planes);

// The byte-plane regrouping alone, and its inverse.
QByteArray SplitPlanes(const QByteArray &bytes, int planes);
QByteArray JoinPlanes(const QByteArray &planar, int planes);

} // namespace PlanarPack
