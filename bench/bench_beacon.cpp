// Datagrams per second through the discovery engine (decode, rules, fields,
// endpoint update) for Falcon announcements and encrypted xTool replies, and
// AES-256-CBC throughput against `openssl speed -evp aes-256-cbc`:
//   build/bench/bench_beacon

#include "BenchMain.h"

#include "machine/connection/BeaconAes.h"
#include "machine/connection/BeaconFalcon.h"
#include "machine/connection/BeaconXTool.h"
#include "machine/connection/NetworkBeaconEngine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QByteArray BenchRequestKey("0123456789abcdef0123456789ABCDEF");
const QByteArray BenchReplyKey("fedcba9876543210FEDCBA9876543210");

Beacon::Packet benchPacket(const QByteArray &data, int sender)
{
    Beacon::Packet packet;
    packet.data = data;
    packet.sender = QHostAddress(quint32(0x0A000000u + quint32(sender % 200 + 2)));
    packet.senderPort = 4000;
    packet.interfaceIndex = 1;
    packet.interfaceAddress = QHostAddress(QStringLiteral("10.0.0.1"));
    packet.interfacePrefixLength = 24;
    return packet;
}

void BM_FalconDatagrams(benchmark::State &state)
{
    auto engine = Beacon::NetworkBeacon::Engine::acquire();
    Beacon::Profile profile = Beacon::falcon::profile();
    profile.id = QStringLiteral("bench.falcon");
    const QByteArray announcement
        = R"({"version":"1","devName":"cv_laser_40pro","ip":"10.0.0.5","port":8080,"mac":"00:11:22:33:44:55"})";
    int i = 0;
    for (auto _ : state) {
        Beacon::Packet packet = benchPacket(announcement, i++);
        engine->process(profile, packet);
    }
    state.SetItemsProcessed(state.iterations());
    engine->shutdown();
}
BENCHMARK(BM_FalconDatagrams);

void BM_XToolDatagrams(benchmark::State &state)
{
    Beacon::xtool::XToolDeviceFind::SetKeys(BenchRequestKey, BenchReplyKey);
    auto engine = Beacon::NetworkBeacon::Engine::acquire();
    Beacon::Profile profile = Beacon::xtool::profileV2();
    profile.id = QStringLiteral("bench.xtool");
    const quint32 token = engine->newToken(profile.id, 1000000000);
    const QJsonObject reply { { "type", "deviceFind" },
                              { "method", "response" },
                              { "data",
                                QJsonObject { { "requestId", double(token) },
                                              { "deviceIp", "10.0.0.9" },
                                              { "deviceSn", "SN-123456" },
                                              { "deviceName", "xTool D1 Pro" },
                                              { "deviceCode", "MDP" },
                                              { "firmwareVersion", "40.31.006" } } } };
    const QByteArray datagram = Beacon::aes::encryptCbc(
        QJsonDocument(reply).toJson(QJsonDocument::Compact), BenchReplyKey, {});
    int i = 0;
    for (auto _ : state) {
        Beacon::Packet packet = benchPacket(datagram, i++);
        packet.receivedAtMs = 0;
        engine->process(profile, packet);
    }
    state.SetItemsProcessed(state.iterations());
    engine->shutdown();
}
BENCHMARK(BM_XToolDatagrams);

// openssl's own figure for 16 KiB blocks, in bytes per second; 0 when unknown.
double opensslCbcBytesPerSecond()
{
    static const double s_rate = [] {
        QProcess speed;
        speed.start(QStringLiteral("openssl"),
                    { QStringLiteral("speed"), QStringLiteral("-evp"),
                      QStringLiteral("aes-256-cbc"), QStringLiteral("-bytes"),
                      QStringLiteral("16384"), QStringLiteral("-seconds"), QStringLiteral("1") });
        if (!speed.waitForFinished(30000))
            return 0.0;
        const QString text = QString::fromLatin1(speed.readAllStandardOutput());
        // The last line: "AES-256-CBC   <rate>k" in thousands of bytes per second.
        const QRegularExpression row(QStringLiteral("AES-256-CBC\\s+([0-9.]+)k"),
                                     QRegularExpression::CaseInsensitiveOption);
        const auto match = row.match(text);
        return match.hasMatch() ? match.captured(1).toDouble() * 1000.0 : 0.0;
    }();
    return s_rate;
}

void BM_AesCbcEncrypt(benchmark::State &state)
{
    const QByteArray plain(int(state.range(0)), 'p');
    const QByteArray key(32, 'k');
    const QByteArray iv(16, 'i');
    for (auto _ : state)
        benchmark::DoNotOptimize(Beacon::aes::encryptCbc(plain, key, iv));
    state.SetBytesProcessed(state.iterations() * plain.size());
    const double reference = opensslCbcBytesPerSecond();
    if (reference > 0)
        state.counters["vs_openssl"] = benchmark::Counter(
            double(plain.size()) / reference, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AesCbcEncrypt)->Arg(176)->Arg(16384)->Arg(1 << 20);

} // namespace

int main(int argc, char **argv) { return BenchMain<QCoreApplication>(argc, argv); }
