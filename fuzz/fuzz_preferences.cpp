// "prefs.ini" documents: scalars, device lists, libraries, fonts, records.
#include "FuzzSupport.h"

#include "settings/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (qint64(size) > Preferences::MaxFileBytes)
        return 0;
    Preferences prefs;
    if (prefs.ReadFrom(OstraneFuzz::Bytes(data, size))) {
        QByteArray written;
        prefs.WriteTo(written);
        Preferences again;
        again.ReadFrom(written);
    }
    return 0;
}
