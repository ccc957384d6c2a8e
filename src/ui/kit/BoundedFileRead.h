#pragma once

#include <QByteArray>

class QIODevice;

// Reads at most limit + 1 bytes of the device (so a caller can tell a file
// past its limit from one at it), in pieces: a single read of limit + 1
// would allocate the whole limit for every small file.
QByteArray ReadAtMost(QIODevice &device, qint64 limit);
