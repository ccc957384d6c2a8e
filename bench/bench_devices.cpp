// Reading and writing a preferences device list of 1,000 devices, against a
// bare QJsonDocument parse and write of the same text (the floor):
//   build/bench/bench_devices

#include "settings/MemorySecretStore.h"
#include "machine/connection/Connection.h"
#include "machine/device/UserDeviceDef.h"

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

namespace {

QByteArray benchDeviceList()
{
    static const QByteArray text = [] {
        if (Connection::GetList().isEmpty())
            Connection::RegisterConnections();
        QJsonArray list;
        for (int i = 0; i < 1000; ++i) {
            UserDeviceDef device;
            device.Name = QStringLiteral("Custom GCode");
            device.Type = i % 2 ? ConnectionTypes::Serial : ConnectionTypes::TCP;
            device.DisplayName = QStringLiteral("Router %1").arg(i);
            device.GUID = QStringLiteral("Dev%1").arg(i, 7, 10, QLatin1Char('0'));
            device.Width = 600;
            device.Height = 400;
            device.ReverseIntervals = { { 100, 0.1f, 0 }, { 200, 0.2f, 0.1f } };
            device.Macros = { { QStringLiteral("Park"), QStringLiteral("G0 X0 Y0"), QString() } };
            device.Set(QLatin1StringView("BaudRate"), 115200);
            device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("grbl"));
            QJsonObject object;
            device.WriteTo(object);
            list.append(object);
        }
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }();
    return text;
}

// Secrets go to memory, never to the keyring of the machine running this.
void benchUseMemorySecrets()
{
    static bool done = false;
    if (!done)
        SecretStore::SetInstance(std::make_unique<MemorySecretStore>());
    done = true;
}

void BM_JsonOnlyReadWrite(benchmark::State &state)
{
    const QByteArray text = benchDeviceList();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(QJsonDocument(doc.array()).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_JsonOnlyReadWrite)->Unit(benchmark::kMillisecond);

void BM_DeviceListReadWrite(benchmark::State &state)
{
    benchUseMemorySecrets();
    const QByteArray text = benchDeviceList();
    for (auto _ : state) {
        const QJsonArray array = QJsonDocument::fromJson(text).array();
        QList<UserDeviceDef> devices;
        devices.reserve(array.size());
        for (const QJsonValue &value : array) {
            UserDeviceDef device;
            device.ReadFrom(value.toObject(), UserDeviceDef::Source::OwnPreferences);
            devices.append(device);
        }
        QJsonArray out;
        for (const UserDeviceDef &device : devices) {
            QJsonObject object;
            device.WriteTo(object);
            out.append(object);
        }
        benchmark::DoNotOptimize(QJsonDocument(out).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_DeviceListReadWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
