// Controller replies and settings reports: the first byte picks the
// controller family, the rest is what the controller sends, line by line,
// through the reply parser, the status reader and the settings readers.
#include "FuzzSupport.h"

#include "machine/control/Core_MachineSettings.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include <iterator>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size < 2 || size > 64 * 1024)
        return 0;
    static const char *const kFlavors[]
        = { "grbl", "grbl", "marlin", "smoothie", "rrf", "fluidnc" };
    const char *flavor = kFlavors[data[0] % std::size(kFlavors)];
    const bool echo = data[1] & 1;
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
    std::unique_ptr<Protocol> created(
        Protocol::Create(QStringLiteral("Custom GCode"), QString::fromLatin1(flavor)));
    auto *protocol = dynamic_cast<Protocol_GCode_Custom *>(created.get());
    if (!protocol)
        return 0;
    protocol->SetDevicePointer(&device);
    std::unique_ptr<Protocol_GCode_Thread> thread(protocol->CreateThreadObject());
    thread->connectionState = 4;
    const QByteArray text = OstraneFuzz::Bytes(data + 2, size - 2);
    for (const QByteArray &part : text.split('\n')) {
        QByteArray line = part;
        thread->ParseCommandResult(line, echo, echo);
        QByteArray status = part;
        bool unhandled = false;
        thread->AcceptStatus(status, unhandled);
    }
    QMap<int, QVariant> values;
    Core_MachineSettings::ParseMachineSettingsValues_Grbl(values, thread->ControllerSettings());
    Core_MachineSettings::MachineSettingsLines_Grbl(values);
    // The same text as a Marlin settings report ("M503").
    QMap<int, QVariant> marlin;
    Core_MachineSettings::ParseMachineSettingsValues_Marlin(marlin, text.split('\n'));
    return 0;
}
