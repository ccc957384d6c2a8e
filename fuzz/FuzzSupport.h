#pragma once

// Shared start-up of the fuzz targets. Every target calls
// OstraneFuzz::Start() first thing in LLVMFuzzerTestOneInput; it runs once.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace OstraneFuzz {

// An offscreen QGuiApplication (fonts, images, no widgets: a message box
// would wait for a click), a private settings folder, and Qt messages below
// fatal dropped so the fuzzer's output stays readable.
void Start();

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace OstraneFuzz
