// Device definitions (imported device profiles, the device list): read from
// JSON, their icons decoded under the pixel budget, written and read back.
#include "FuzzSupport.h"

#include "machine/device/UserDeviceDef.h"

#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size > 4 * 1024 * 1024)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(OstraneFuzz::Bytes(data, size));
    if (!document.isObject())
        return 0;
    UserDeviceDef device;
    if (!device.ReadFrom(document.object()))
        return 0;
    device.GetIcon();
    QJsonObject written;
    device.WriteTo(written);
    UserDeviceDef again;
    again.ReadFrom(written);
    return 0;
}
