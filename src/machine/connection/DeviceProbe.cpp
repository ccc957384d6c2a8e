#include "DeviceProbe.h"

#include "core/Core_Clock.h"

#include <QDebug>
#include <QJsonArray>
#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// Test seams: pauses are the fixed sleeps (the device's time to answer),
// limits how long a phase lasts and a read waits; no read waits less than
// the floor.
struct ProbeTiming {
    std::atomic<double> pauseScale { 1.0 };
    std::atomic<double> limitScale { 1.0 };
    std::atomic<int> readFloorMs { 0 };
};

ProbeTiming &probeTiming()
{
    static ProbeTiming s_timing;
    return s_timing;
}

int probeMs(int ms)
{
    const ProbeTiming &timing = probeTiming();
    return std::max({ 1, int(ms * timing.limitScale.load()), timing.readFloorMs.load() });
}

void probeSleep(int ms)
{
    QThread::msleep(ulong(std::max(1, int(ms * probeTiming().pauseScale.load()))));
}

// A clock that reads in unscaled milliseconds, so limits compare as written.
class ProbeClock {
public:
    ProbeClock() { restart(); }
    void restart() { m_startMs = Core_Clock::MonotonicMs(); }
    qint64 elapsed() const
    {
        return qint64(double(Core_Clock::MonotonicMs() - m_startMs)
                      / probeTiming().limitScale.load());
    }

private:
    qint64 m_startMs = 0;
};

// One trimmed line within the limit; false when none came in time.
bool probeReadLine(Connection_Serial *connection, QByteArray &line, int limitMs)
{
    line.clear();
    if (!connection->ReadLine(line, probeMs(limitMs)))
        return false;
    line = line.trimmed();
    return true;
}

void probeSend(Connection_Serial *connection, const char *command)
{
    connection->Send(command, int(qstrlen(command)));
}

// A version digit: the character's distance from '0' (NUL past the end).
int probeDigit(const QByteArray &line, int index)
{
    const char c = index < line.size() ? line.at(index) : '\0';
    return int(c) - int('0');
}

char probeCharAt(const QByteArray &line, int index)
{
    return index < line.size() ? line.at(index) : '\0';
}

struct OrturRow {
    const char *prefix;
    const char *model;
};
constexpr OrturRow OrturModels[] = {
    { "Ortur Laser Master 3", "Ortur LM3" },
    { "Ortur Laser Master 2 Pro", "Ortur LM2 Pro" },
    { "Ortur Laser Master 2", "Ortur LM2" },
    { "Ortur Aufero", "Ortur Aufero" },
    { "Ortur", "Ortur" },
};

struct UsbGuess {
    quint16 vendor;
    quint16 product;
    const char *debugLine; // null: none
    DeviceProbe::GCodeType first;
    int fallback; // -1: none
};
constexpr UsbGuess UsbGuesses[] = {
    { 0x1D50, 0x6015, "Smoothieware / Varnoset 2", DeviceProbe::Smoothie, -1 },
    { 0x0483, 0x5740, "STM32: Probably Gerbil-STM", DeviceProbe::Gerbil, -1 },
    { 0x1A86, 0x7523, nullptr, DeviceProbe::Grbl, DeviceProbe::XTool },
    { 0xFFFF, 0x0005, "Atmega: Probably GRBL, could be LPC", DeviceProbe::Generic, -1 },
    { 0x2341, 0x0043, "Uno: Probably GRBL", DeviceProbe::Generic, -1 },
    { 0x0403, 0x6001, "FTDI: Probable Ruida / TopWisdom (possibly GRBL)", DeviceProbe::Generic,
      -1 },
};

QJsonArray xtoolReverseIntervals(const QString &model)
{
    QList<std::pair<float, float>> rows; // LineShift, Speed
    if (model == QLatin1StringView("xTool D1"))
        rows = { { 0.08f, 50 }, { 0.15f, 100 } };
    else if (model == QLatin1StringView("xTool D1Pro"))
        rows = { { 0.06f, 50 }, { 0.1f, 100 }, { 0.08f, 200 }, { 0.08f, 300 }, { 0.1f, 400 } };
    QJsonArray intervals;
    for (const auto &[shift, speed] : rows)
        intervals.append(
            QJsonObject { { "LineShift", double(shift) }, { "Speed", double(speed) } });
    return intervals;
}

// What one GRBL interrogation learnt.
struct GrblFacts {
    DeviceProbe::GCodeType type = DeviceProbe::Generic;
    QString portName;
    QString model;
    bool xtoolSeen = false;
    bool oldGrbl = false;
    QMap<int, float> settings;
    float defaultWidth = 10;
    float defaultHeight = 10;
};

} // namespace

const char *DeviceProbe::VarnosetProMachineType() { return "VARNOSET_PRO"; }

void DeviceProbe::SetTimeScaleForTest(double pauseScale, double limitScale, int readFloorMs)
{
    ProbeTiming &timing = probeTiming();
    timing.pauseScale.store(pauseScale > 0 ? pauseScale : 1.0);
    timing.limitScale.store(limitScale > 0 ? limitScale : 1.0);
    timing.readFloorMs.store(std::max(0, readFloorMs));
}

bool DeviceProbe::ProbeLibUSBDevices(quint16 vendorId, quint16 productId)
{
    Q_UNUSED(vendorId);
    Q_UNUSED(productId);
    return false;
}

bool DeviceProbe::StringIsAscii(const QByteArray &line)
{
    for (char c : line) {
        const auto b = quint8(c);
        if (!((b >= 0x20 && b <= 0x7E) || b == '\r' || b == '\n'))
            return false;
    }
    return true;
}

bool DeviceProbe::ProbeSerialPort(const Connection_Serial::PortInfo &port, int step)
{
    const QString name
        = port.testPort || port.systemLocation.isEmpty() ? port.portName : port.systemLocation;
    qDebug().noquote() << "Found port: PID" << Qt::hex << port.productId << "VID" << port.vendorId;
    qDebug().noquote() << "Manufacturer:" << port.manufacturer;
    qDebug().noquote() << "Product:" << port.description << "on" << port.portName;
    GCodeType first = Generic;
    int fallback = -1;
    for (const UsbGuess &guess : UsbGuesses) {
        if (guess.vendor == port.vendorId && guess.product == port.productId) {
            if (guess.debugLine)
                qDebug().noquote() << guess.debugLine;
            first = guess.first;
            fallback = guess.fallback;
            break;
        }
    }
    bool found = ConnectGCodeDevice(name, first, step);
    if (!found && fallback >= 0)
        found = ConnectGCodeDevice(name, GCodeType(fallback), step);
    return found;
}

bool DeviceProbe::ConnectGCodeDevice(const QString &portName, GCodeType type, int step)
{
    const int probeBaud = (type == Gerbil || type == XTool) ? 230400 : 115200;
    auto makeConnection = [&portName](int baud, bool dtr, bool flow) {
        auto *serial
            = static_cast<Connection_Serial *>(Connection::Create(ConnectionTypes::Serial, true));
        serial->SetTargetPort(portName);
        serial->baudRate = baud;
        serial->enableDTR = dtr;
        serial->hardwareFlow = flow;
        return std::unique_ptr<Connection_Serial>(serial);
    };
    bool dtr = type == Smoothie || type == Gerbil;
    std::unique_ptr<Connection_Serial> connection
        = makeConnection(probeBaud, dtr, type == Smoothie);
    if (type == Gerbil || type == XTool)
        qDebug().noquote() << "attempting connection... 230400,"
                           << (type == Gerbil ? "Gerbil" : "XTool")
                           << "DTR setting:" << (dtr ? "true" : "false");
    else
        qDebug().noquote() << "attempting connection... 115200, DTR setting:"
                           << (dtr ? "true" : "false");
    bool open = connection->Connect(1500);
    if (!open && (type == Generic || type == Grbl)) {
        connection->Release();
        connection.reset();
        probeSleep(50);
        dtr = true;
        connection = makeConnection(115200, true, false);
        qDebug().noquote() << "attempting connection... 115200, DTR setting:"
                           << "true";
        open = connection->Connect(1500);
    }
    bool found = false;
    if (open) {
        qDebug().noquote() << "opener";
        ProbeClock clock;
        int major = 0;
        int minor = 0;
        QByteArray line;
        while (clock.elapsed() <= 1999 && probeReadLine(connection.get(), line, 2000)) {
            if (line.isEmpty())
                continue;
            qDebug().noquote() << QString::fromLatin1(line);
            if (line == "Smoothie") {
                type = Smoothie;
                break;
            }
            if (line.startsWith("Grbl ")) {
                type = Grbl;
                major = probeDigit(line, 5);
                minor = probeDigit(line, 7);
                break;
            }
            if (line.startsWith("GrblHAL ")) {
                type = Grbl;
                major = probeDigit(line, 8);
                minor = probeDigit(line, 10);
                break;
            }
        }
        if (progress)
            progress(step);
        if (type == Smoothie)
            ParseSmoothieSettings(connection.get(), portName, found);
        else if (type == ILaser || type == XTool)
            ParseGRBLSettings(connection.get(), 1, 1, portName, type, dtr, found);
        else
            ParseGRBLSettings(connection.get(), major, minor, portName, type, dtr, found);
        if (found && !devices.isEmpty())
            devices.last().probeBaudRate = probeBaud;
        QByteArray drained;
        while (connection->Receive(drained))
            drained.clear();
        connection->DisconnectWait();
    }
    connection->Release();
    connection.reset();
    probeSleep(50);
    return found;
}

void DeviceProbe::ParseGRBLSettings(Connection_Serial *connection, int major, int minor,
                                    const QString &portName, GCodeType type, bool dtr, bool &found)
{
    GrblFacts facts;
    facts.type = type;
    facts.portName = portName;
    facts.oldGrbl = major <= 0;
    bool printable = false;
    int blockCount = 0;
    int receiveBuffer = 0;
    bool iLaserSeen = false;
    bool mksSeen = false;
    ProbeClock clock;
    QByteArray line;
    // Reads with the usual limit, logging what came; false on a timeout.
    auto next = [&](int limitMs = 200) {
        while (probeReadLine(connection, line, limitMs)) {
            if (line.isEmpty())
                continue;
            qDebug().noquote() << QString::fromLatin1(line);
            return true;
        }
        return false;
    };

    if (type == XTool) {
        qDebug().noquote() << "XTool M100 response";
        probeSend(connection, "M17\nM100\n");
        probeSleep(50);
        clock.restart();
        while (clock.elapsed() <= 699 && next()) {
            if (StringIsAscii(line))
                printable = true;
            if (line.startsWith("M100 xTool")) {
                facts.model = QString::fromLatin1(line.mid(5)).trimmed();
                printable = true;
                facts.xtoolSeen = true;
                receiveBuffer = 512;
                blockCount = 32;
            }
        }
        probeSend(connection, "$i\r\n");
        probeSleep(50);
        while (next()) { }
        if (!printable) {
            found = false;
            return;
        }
    } else {
        probeSend(connection, "\n");
        qDebug().noquote() << "Wait for initial response...";
        clock.restart();
        while (clock.elapsed() < 1000 && next()) {
            if (line == "ok") {
                while (next()) { }
                break;
            }
        }

        qDebug().noquote() << "$i response";
        probeSend(connection, "$i\n");
        probeSleep(50);
        clock.restart();
        while (clock.elapsed() <= 999 && next()) {
            if (StringIsAscii(line))
                printable = true;
            if (line.startsWith("[OPT:")) {
                const QList<QByteArray> parts = line.mid(5, line.size() - 6).split(',');
                if (parts.size() >= 3) {
                    blockCount = parts.at(1).toInt();
                    receiveBuffer = parts.at(2).toInt();
                }
                printable = true;
            } else if (line.startsWith("[VER:")) {
                printable = true;
                facts.type = Grbl;
                major = probeDigit(line, 5);
                minor = probeDigit(line, 7);
                const char c5 = probeCharAt(line, 5);
                const char c7 = probeCharAt(line, 7);
                const char c8 = probeCharAt(line, 8);
                if (c5 > '1' || (major == 1 && c7 > '1') || (major == 1 && minor == 1 && c8 >= 'f'))
                    facts.oldGrbl = false;
            } else if (line.startsWith("[MODEL:")) {
                QByteArray value = line.mid(7).trimmed();
                value.chop(1);
                for (const OrturRow &row : OrturModels) {
                    if (value.startsWith(row.prefix)) {
                        facts.model = QString::fromLatin1(row.model);
                        break;
                    }
                }
            } else if (line.startsWith("[BUILD:")) {
                QByteArray value = line.mid(7).trimmed();
                value.chop(1);
                if (value.startsWith("Ortur"))
                    facts.model = QStringLiteral("Ortur");
            } else if (line.startsWith("[MSG:Using machine:")) {
                if (line.contains("MKS DLC32")) {
                    mksSeen = true;
                    facts.oldGrbl = false;
                }
            } else if (line.startsWith("Grbl-iLaser")) {
                facts.type = ILaser;
                iLaserSeen = true;
            }
        }
        if (!printable) {
            found = false;
            return;
        }
        if (facts.model.isEmpty() && !iLaserSeen && !mksSeen) {
            probeSend(connection, "$c\n");
            probeSleep(50);
            probeSend(connection, "$c\n");
            probeSleep(50);
            clock.restart();
            while (clock.elapsed() <= 1499 && next()) {
                if (line.startsWith("Grbl-iLaser"))
                    facts.type = ILaser;
            }
        }
    }

    const bool mks11 = type != XTool && major == 1 && minor == 1 && mksSeen;
    probeSleep(100);
    qDebug().noquote() << "$$ response";
    probeSend(connection, "$$\n");
    probeSleep(50);
    clock.restart();
    facts.defaultWidth = facts.xtoolSeen ? 432 : 10;
    facts.defaultHeight = facts.xtoolSeen ? 406 : 10;
    const qint64 quiet = 1000 - clock.elapsed();
    if (quiet > 0)
        probeSleep(int(quiet));
    while (next()) {
        if (clock.elapsed() > 1999)
            break;
        if (line.startsWith('$') && line.contains('=')) {
            const QList<QByteArray> parts = line.mid(1).split('=');
            if (parts.size() == 2) {
                bool ok = false;
                int number = parts.at(0).toInt(&ok);
                if (!ok)
                    number = 0;
                QByteArray value = parts.at(1);
                const qsizetype note = value.indexOf(" (");
                if (note > 0)
                    value = value.left(note);
                const float parsed = value.trimmed().toFloat(&ok);
                facts.settings.insert(number, ok ? parsed : 0.0f);
            }
        }
        if (!facts.xtoolSeen && line == "ok")
            break;
    }

    if (!(facts.oldGrbl || mks11 || facts.xtoolSeen || (blockCount > 0 && receiveBuffer > 0)))
        return;

    // The record.
    const auto setting
        = [&facts](int number, float fallback) { return facts.settings.value(number, fallback); };
    // A reply such as "$30=1e30" does not fit an int: the fallback stands.
    const auto wholeSetting = [&setting](int number, int fallback) {
        const float value = setting(number, float(fallback));
        return std::isfinite(value) && value >= -2147483648.0f && value < 2147483648.0f ? int(value)
                                                                                        : fallback;
    };
    DeviceFound record;
    record.width = setting(130, facts.defaultWidth);
    record.height = setting(131, facts.defaultHeight);
    record.workAreaReported = facts.settings.contains(130) && facts.settings.contains(131);
    record.portName = portName;
    record.maxSpindleSpeed = wholeSetting(30, 255);
    record.statusReportMask = wholeSetting(10, 0);
    record.laserMode = wholeSetting(32, -1);
    record.homingEnabled = !facts.settings.contains(22) || wholeSetting(22, 1) != 0;
    record.baudRate = 115200;
    record.connectionType = 0;
    record.enableDTR = dtr;
    const float rateX = setting(110, 12000);
    const float rateY = setting(111, 12000);
    const float rateZ = setting(112, 6000);
    record.minuteUnitsHint = rateX <= 12000 || rateY <= 12000;
    if (facts.oldGrbl) {
        record.controllerName = QStringLiteral("GRBL-M3 (1.1e or earlier)");
    } else if (facts.type == Gerbil) {
        record.controllerName = QStringLiteral("Gerbil-STM");
        record.baudRate = 0;
    } else if (facts.type == ILaser) {
        record.controllerName = QStringLiteral("iLaser");
        record.homingEnabled = true;
        record.baudRate = 0;
    } else if (facts.type == XTool) {
        record.controllerName = QStringLiteral("GRBL");
        record.deviceName = facts.model;
        record.homingEnabled = true;
        record.enableDTR = true;
        record.minuteUnitsHint = true;
        record.baudRate = 230400;
        record.settings = QJsonObject {
            { "EnableProcessOffset", true },
            { "ProcessOffsetX", -16.0 },
            { "ProcessOffsetY", 0.0 },
            { "MirrorX", false },
            { "MirrorY", true },
            { "ReverseIntervals", xtoolReverseIntervals(facts.model) },
            { "ReverseIntervalCompensation", true },
            { "Settings",
              QJsonObject { { "StartGCode", "M106 S0" },
                            { "LaserFire_Enable", true },
                            { "LaserFrame_Enable", false },
                            { "LaserFire_Power", 10.0 } } },
        };
    } else {
        record.controllerName = QStringLiteral("GRBL");
        if (!facts.model.isEmpty())
            record.deviceName = facts.model;
        if (facts.model.startsWith(QLatin1StringView("Ortur"))) {
            record.homingEnabled = true;
            record.minuteUnitsHint = true;
            record.settings = QJsonObject {
                { "Settings",
                  QJsonObject { { "LaserFire_Enable", true },
                                { "LaserFrame_Enable", true },
                                { "LaserFire_Power", 2.0 } } },
                { "MirrorX", false },
                { "MirrorY", false },
            };
        }
    }
    if (facts.settings.contains(120) && facts.settings.contains(121)) {
        const double accelZ = setting(122, 0);
        record.motion.insert(QStringLiteral("Sim_MaxAccelX"), facts.settings.value(120));
        record.motion.insert(QStringLiteral("Sim_ScanAccelX"), facts.settings.value(120));
        record.motion.insert(QStringLiteral("Sim_MaxAccelY"), facts.settings.value(121));
        record.motion.insert(QStringLiteral("Sim_ScanAccelY"), facts.settings.value(121));
        record.motion.insert(QStringLiteral("Sim_MaxAccelZ"), accelZ);
        record.motion.insert(QStringLiteral("Sim_ScanAccelZ"), accelZ);
    }
    const double speedX = rateX / 60.0;
    const double speedY = rateY / 60.0;
    record.motion.insert(QStringLiteral("Sim_MaxSpeedX"), speedX);
    record.motion.insert(QStringLiteral("Sim_MaxSpeedY"), speedY);
    record.motion.insert(QStringLiteral("Sim_MaxSpeedZ"), rateZ / 60.0);
    record.motion.insert(QStringLiteral("Sim_RapidSpeed"), (speedX + speedY) / 2.0);
    if (record.deviceName.isEmpty())
        record.deviceName = record.controllerName;
    devices.append(record);
    found = true;
}

void DeviceProbe::ParseSmoothieSettings(Connection_Serial *connection, const QString &portName,
                                        bool &found)
{
    probeSleep(50);
    qDebug().noquote() << "? response";
    probeSend(connection, "?\n");
    probeSleep(50);
    ProbeClock clock;
    QString machineType;
    QByteArray line;
    while (clock.elapsed() <= 999 && probeReadLine(connection, line, 200)) {
        if (line.isEmpty())
            continue;
        qDebug().noquote() << QString::fromLatin1(line);
        QByteArray body = line;
        if (body.startsWith('<'))
            body.remove(0, 1);
        if (body.endsWith('>'))
            body.chop(1);
        const QList<QByteArray> parts = body.split('|');
        for (const QByteArray &part : parts) {
            if (part.startsWith("MTYP:"))
                machineType = QString::fromLatin1(part.mid(5));
        }
    }
    probeSleep(50);
    qDebug().noquote() << "cat sd/config.txt response";
    probeSend(connection, "cat sd/config.txt\n");
    probeSleep(50);
    clock.restart();
    float width = 10;
    float height = 10;
    bool widthReported = false;
    bool heightReported = false;
    while (probeReadLine(connection, line, 100)) {
        const qsizetype hash = line.indexOf('#');
        QByteArray text = (hash >= 0 ? line.left(hash) : line).trimmed();
        text.replace('\t', ' ');
        const bool isWidth = text.startsWith("alpha_max ");
        const bool isHeight = text.startsWith("beta_max ");
        if (isWidth || isHeight) {
            QList<QByteArray> parts = text.split(' ');
            parts.removeAll(QByteArray());
            if (parts.size() == 2) {
                bool ok = false;
                const float value = parts.at(1).toFloat(&ok);
                (isWidth ? width : height) = ok ? value : 0.0f;
                (isWidth ? widthReported : heightReported) = true;
            }
        }
        if (clock.elapsed() >= 3000)
            break;
    }
    DeviceFound record;
    if (machineType == QLatin1StringView(VarnosetProMachineType())) {
        record.controllerName = QStringLiteral("Varnoset Pro");
        record.deviceName = record.controllerName;
        record.width = 510;
        record.height = 320;
        record.workAreaReported = true;
    } else {
        record.controllerName = QStringLiteral("Smoothieware");
        record.deviceName = record.controllerName;
        record.width = width;
        record.height = height;
        record.workAreaReported = widthReported && heightReported;
    }
    record.portName = portName;
    record.connectionType = 0;
    record.baudRate = 0;
    devices.append(record);
    found = true;
}
