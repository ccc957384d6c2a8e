// Datagrams as the discovery engine meets them on the LAN: the first byte
// picks the profile (plain JSON rules, the encrypted xTool reply, an mDNS
// answer), the rest is the datagram. Nothing may crash or hang.
#include "FuzzSupport.h"

#include "machine/connection/BeaconAes.h"
#include "machine/connection/BeaconFalcon.h"
#include "machine/connection/BeaconMdns.h"
#include "machine/connection/BeaconXTool.h"
#include "machine/connection/NetworkBeaconEngine.h"

#include <cstdlib>

namespace {

struct BeaconFuzzWorld {
    std::shared_ptr<Beacon::NetworkBeacon::Engine> engine
        = Beacon::NetworkBeacon::Engine::acquire();
    QList<Beacon::Profile> profiles;
    BeaconFuzzWorld()
    {
        Beacon::xtool::XToolDeviceFind::SetKeys("0123456789abcdef0123456789ABCDEF",
                                                "fedcba9876543210FEDCBA9876543210");
        profiles
            = { Beacon::falcon::profile(), Beacon::xtool::profileV1(), Beacon::xtool::profileV2(),
                Beacon::mdns::browseProfile(QStringLiteral("_printer._tcp.local"),
                                            QStringLiteral("printers")) };
        for (int i = 0; i < profiles.size(); ++i)
            profiles[i].id = QStringLiteral("fuzz.%1").arg(i);
        profiles[2].requireToken = false; // let decoded replies reach the mapping
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static BeaconFuzzWorld world;
    if (size == 0)
        return 0;
    const Beacon::Profile &profile = world.profiles.at(data[0] % world.profiles.size());
    QByteArray payload = OstraneFuzz::Bytes(data + 1, size - 1);
    if (data[0] % world.profiles.size() == 2 && !(data[0] & 0x80)) // encrypt what the fuzzer wrote
        payload = Beacon::aes::encryptCbc(payload, "fedcba9876543210FEDCBA9876543210",
                                          QByteArray(16, '\0'));
    Beacon::Packet packet;
    packet.data = payload;
    packet.sender = QHostAddress(QStringLiteral("10.9.0.7"));
    packet.senderPort = 4000;
    packet.interfaceIndex = 1;
    packet.interfaceAddress = QHostAddress(QStringLiteral("10.9.0.1"));
    packet.interfacePrefixLength = 24;
    world.engine->process(profile, packet);
    world.engine->shutdown(); // keeps the endpoint table empty between inputs
    return 0;
}
