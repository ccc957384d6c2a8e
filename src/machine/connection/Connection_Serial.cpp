#include "Connection_Serial.h"

#include "core/Logging.h"
#include "settings/Preferences.h"
#include "core/Globs.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTextStream>

#include <algorithm>
#include <atomic>

bool Connection_Serial::ShowAllPorts = false;

namespace {

QMutex s_serialPortsMutex;
bool s_serialExcludesRead = false;
QStringList s_serialTestPorts;
std::atomic<int> s_openSettleMs { 1000 };

bool serialParseId(const QString &piece, quint16 &value)
{
    bool ok = false;
    uint number = 0;
    if (piece.startsWith(QLatin1StringView("0x")))
        number = piece.mid(2).toUInt(&ok, 16);
    else
        number = piece.toUInt(&ok, 10);
    if (!ok || number >= 65536)
        return false;
    value = quint16(number);
    return true;
}

void serialImportExcludeFile()
{
    const QString path = Globs::GetSettingsFolder() + QStringLiteral("/PortExclude.txt");
    if (!QFile::exists(path))
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Preferences *prefs = Globs::Prefs();
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (prefs && !line.isEmpty() && !prefs->SerialPortExcludes.contains(line))
                prefs->SerialPortExcludes.append(line);
        }
        file.close();
    }
    QFile::remove(path + QStringLiteral(".old"));
    QFile::rename(path, path + QStringLiteral(".old"));
}

} // namespace

void Connection_Serial::SetTargetPort(const QString &text)
{
    allowedIds.clear();
    if (!text.isEmpty() && text.contains(QLatin1Char(':'))) {
        const QStringList parts = text.split(QLatin1Char(','));
        for (const QString &part : parts) {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() != 2)
                continue;
            PortID id;
            if (serialParseId(pieces.at(0), id.productId)
                && serialParseId(pieces.at(1), id.vendorId))
                allowedIds.append(id);
        }
        return;
    }
    targetPortName = text;
}

QList<Connection_Serial::PortInfo> Connection_Serial::AvailablePorts()
{
    QList<PortInfo> ports;
    const QList<QSerialPortInfo> system = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : system) {
        PortInfo port;
        port.portName = info.portName();
        port.systemLocation = info.systemLocation();
        port.manufacturer = info.manufacturer();
        port.description = info.description();
        port.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.productId = info.productIdentifier();
        ports.append(port);
    }

    QStringList excluded;
    {
        QMutexLocker locker(&s_serialPortsMutex);
        for (const QString &path : std::as_const(s_serialTestPorts)) {
            if (!QFile::exists(path))
                continue;
            PortInfo port;
            port.portName = path;
            port.systemLocation = path;
            port.testPort = true;
            ports.append(port);
        }
        if (!s_serialExcludesRead) {
            serialImportExcludeFile();
            s_serialExcludesRead = true;
        }
    }

    Preferences *prefs = Globs::Prefs();
    if (!ShowAllPorts && prefs && !prefs->SerialPortExcludes.isEmpty()) {
        excluded = prefs->SerialPortExcludes;
        if (DoLogging)
            qDebug() << "Excluded ports: " << excluded;
    }

    QList<PortInfo> result;
    for (const PortInfo &port : std::as_const(ports)) {
        if (!excluded.contains(port.portName))
            result.append(port);
    }
    return result;
}

bool Connection_Serial::IsCandidatePort(const PortInfo &info, const PortID &id)
{
    if (id.productId != 0 && id.productId != info.productId)
        return false;
    if (id.vendorId != 0 && id.vendorId != info.vendorId)
        return false;
    if (info.testPort)
        return true;
    const QString &name = info.portName;
    if (name.startsWith(QLatin1StringView("ttyUSB")) || name.startsWith(QLatin1StringView("ttyACM"))
        || name.startsWith(QLatin1StringView("rfcomm")))
        return true;
    // The built-in UARTs are listed whether or not anything is attached;
    // only one behind a USB bridge can be a machine.
    return name.startsWith(QLatin1StringView("ttyS")) && info.hasIds;
}

bool Connection_Serial::ConnectionPossible()
{
    const QList<PortInfo> ports = AvailablePorts();
    for (const PortInfo &port : ports) {
        if (IsCandidatePort(port, PortID()))
            return true;
    }
    return false;
}

void Connection_Serial::AddTestPort(const QString &path)
{
    QMutexLocker locker(&s_serialPortsMutex);
    if (!s_serialTestPorts.contains(path))
        s_serialTestPorts.append(path);
}

void Connection_Serial::ClearTestPorts()
{
    QMutexLocker locker(&s_serialPortsMutex);
    s_serialTestPorts.clear();
}

int Connection_Serial::OpenSettleMs() { return s_openSettleMs.load(); }

void Connection_Serial::SetOpenSettleMsForTest(int ms) { s_openSettleMs.store(std::max(0, ms)); }

void Connection_Serial::ResetExcludeImport()
{
    QMutexLocker locker(&s_serialPortsMutex);
    s_serialExcludesRead = false;
}

std::unique_ptr<QSerialPort> Connection_Serial::OpenPort(QString &location, QString &portName,
                                                         const std::function<bool()> &stop,
                                                         const std::function<bool()> &stopFilters)
{
    QList<PortInfo> ports = AvailablePorts();
    if (!portName.isEmpty()) {
        for (qsizetype i = 0; i < ports.size(); ++i) {
            if (ports.at(i).portName == portName) {
                ports.move(i, 0);
                break;
            }
        }
    }

    QList<PortID> filters = allowedIds;
    if (filters.isEmpty())
        filters.append(PortID());
    for (const PortID &filter : std::as_const(filters)) {
        if (stopFilters())
            break;
        for (const PortInfo &info : std::as_const(ports)) {
            if (stop())
                break;
            if (!IsCandidatePort(info, filter))
                continue;
            if (DoLogging) {
                qDebug() << "-- candidate port PID" << info.productId << "VID" << info.vendorId;
                qDebug() << "    mfr: " << info.manufacturer;
                qDebug() << "    prod:" << info.description;
                qDebug() << "    name:" << info.portName;
            }
            const bool byName = info.portName == targetPortName;
            const bool accepted = (targetPortName.isEmpty() && manufacturerNames.isEmpty())
                || manufacturerNames.contains(info.manufacturer) || byName;
            if (!accepted)
                continue;
            if (DoLogging) {
                qDebug() << (byName ? " - found matching port name"
                                    : " - found matching manufacturer");
                qDebug() << "Found port: PID" << info.productId << "VID" << info.vendorId;
                qDebug() << "Name:" << info.portName;
            }

            auto port = std::make_unique<QSerialPort>();
            port->setPortName(info.systemLocation);
            port->setBaudRate(baudRate);
            if (hardwareFlow) {
                const bool flowSet = port->setFlowControl(QSerialPort::HardwareControl);
                if (DoLogging)
                    qDebug() << "HWFlow:" << (flowSet ? "true" : "false");
            } else {
                port->setFlowControl(QSerialPort::NoFlowControl);
            }
            port->setDataBits(QSerialPort::Data8);
            port->setParity(QSerialPort::NoParity);
            port->setStopBits(QSerialPort::OneStop);
            if (port->open(QIODevice::ReadWrite)) {
                qDebug() << "Port open succeeded";
                portName = info.portName;
                busy = false;
                location = info.systemLocation;
                return port;
            }
            if (DoLogging)
                qDebug() << "Port open failed" << port->errorString();
            if (byName)
                busy = true;
        }
    }
    return nullptr;
}
