// Our own BMP reader (the formats Qt's plug-in refuses).
#include "FuzzSupport.h"

#include "io/BMPReader.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    QImage image;
    BMPReader::LoadFromBMP(OstraneFuzz::Bytes(data, size), image);
    return 0;
}
