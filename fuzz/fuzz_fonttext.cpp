// Font descriptions stored as text in settings and projects.
#include "FuzzSupport.h"

#include "core/CZFont.h"

#include <QFont>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    QFont font;
    if (CZFont::ParseFontText(QString::fromUtf8(OstraneFuzz::Bytes(data, size)), font))
        CZFont::FontText(font);
    return 0;
}
