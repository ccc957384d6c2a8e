// Streamed icons read by the icon engine (clipboard, drag and drop, settings):
// the record checks, the decoders they reach and a rendering of the result.
#include "FuzzSupport.h"

#include "iconengine/VelsparIconEngine.h"

#include <QDataStream>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static const bool limited = (QImageReader::setAllocationLimit(16), true);
    Q_UNUSED(limited);
    const QByteArray bytes = OstraneFuzz::Bytes(data, size);
    VelsparIconEngine engine;
    QDataStream in(bytes);
    if (engine.read(in)) {
        engine.pixmap(QSize(16, 16), QIcon::Disabled, QIcon::On);
        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        engine.write(out);
    }
    return 0;
}
