#include "Protocol.h"

#include "ProtocolDescriptor.h"
#include "UserDeviceDef.h"
#include "core/MinList.h"

ProtocolDescriptor *Protocol::GetDesc(const QString &name)
{
    for (MinNode *node = ProtocolDescriptor::GetList().head; node; node = node->next) {
        auto *descriptor = static_cast<ProtocolDescriptor *>(node);
        if (descriptor->name == name)
            return descriptor;
    }
    return nullptr;
}

Protocol *Protocol::Create(const QString &name, const std::optional<QString> &flavour)
{
    ProtocolDescriptor *descriptor = GetDesc(name);
    if (!descriptor || !descriptor->factory)
        return nullptr;
    const std::optional<QString> flavourCopy = flavour;
    return descriptor->factory(flavourCopy);
}

Protocol *Protocol::Create(const QString &name) { return Create(name, std::nullopt); }

Protocol *Protocol::Create(UserDeviceDef *device)
{
    if (!device)
        return nullptr;
    std::optional<QString> flavour;
    QString flavourName;
    if (device->Get(QLatin1StringView("GCodeFlavor"), flavourName))
        flavour = flavourName;
    return Create(device->Name, flavour);
}

void Protocol::SetDevicePointer(UserDeviceDef *device) { settings = device; }
