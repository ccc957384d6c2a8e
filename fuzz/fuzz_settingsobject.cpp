// Settings objects read from any JSON object, written and read again.
#include "FuzzSupport.h"

#include "core/SettingsObject.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const QJsonDocument doc = QJsonDocument::fromJson(OstraneFuzz::Bytes(data, size));
    if (!doc.isObject())
        return 0;
    SettingsObject settings;
    settings.SetJsonObject(doc.object());
    SettingsObject again;
    again.SetJsonObject(settings.GetJsonObject());
    return 0;
}
