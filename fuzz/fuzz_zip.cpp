// Zip archives: the directory, entry names, and bounded inflation.
#include "FuzzSupport.h"

#include "core/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    ZipReader reader(QStringLiteral("fuzz.zip"), OstraneFuzz::Bytes(data, size));
    const int count = qMin(reader.fileCount(), 64);
    for (int i = 0; i < count; ++i) {
        ZipReader::SafeEntryFileName(reader.entryFilename(i));
        reader.entryIsDirectory(i);
        reader.entrySize(i);
        reader.entryTime(i);
        reader.readData(i, 1 << 20);
    }
    reader.locate(QStringLiteral("Thumbnail.png"));
    return 0;
}
