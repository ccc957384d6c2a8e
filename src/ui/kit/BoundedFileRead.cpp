#include "BoundedFileRead.h"

#include <QIODevice>

#include <algorithm>

QByteArray ReadAtMost(QIODevice &device, qint64 limit)
{
    constexpr qint64 PieceBytes = 64 * 1024;
    QByteArray bytes;
    if (limit < 0)
        return bytes;
    if (!device.isSequential()) {
        const qint64 left = device.size() - device.pos();
        if (left > 0)
            bytes.reserve(qsizetype(std::min(left, limit) + 1));
    }
    while (bytes.size() <= limit) {
        const QByteArray piece = device.read(std::min(PieceBytes, limit + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes;
}
