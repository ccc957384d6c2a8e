// Touch-probe definitions as a device's "ProbeList" holds them.
#include "FuzzSupport.h"

#include "cnc/tools/CNCProbeDefinition.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const QJsonDocument document = QJsonDocument::fromJson(OstraneFuzz::Bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    CNCProbeDefinition probe;
    probe.ReadFrom(&object);
    QJsonObject written;
    probe.WriteTo(written);
    CNCProbeDefinition again;
    again.ReadFrom(&written);
    return 0;
}
