#include "Connection_LibUSB.h"

#include "core/Logging.h"

#include <QDebug>

#include <cstring>

int Connection_LibUSB::initCount = 0;
bool Connection_LibUSB::libInitialized = false;

Connection_LibUSB::Connection_LibUSB()
{
    if (initCount == 0) {
        const int result = UsbBackend::Instance().Init();
        if (result < 0)
            logError("LibUSB_Init failed:", result);
        libInitialized = result >= 0;
    }
    ++initCount;
}

Connection_LibUSB::~Connection_LibUSB()
{
    Release();
    if (--initCount == 0 && libInitialized) {
        UsbBackend::Instance().Exit();
        libInitialized = false;
    }
}

void Connection_LibUSB::logError(const char *context, int code)
{
    qDebug() << context << code;
    qDebug().noquote() << QStringLiteral("  ") + UsbBackend::Instance().ErrorText(code);
}

void Connection_LibUSB::SetTargetPort(const QString &text)
{
    Release();
    usbIds.clear();
    if (!text.contains(QLatin1Char(':'))) {
        targetPort = text;
        return;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList fields = part.split(QLatin1Char(':'));
        if (fields.size() < 2)
            continue;
        bool productOk = false;
        bool vendorOk = false;
        const uint product = fields.at(0).toUInt(&productOk, 10);
        const uint vendor = fields.at(1).toUInt(&vendorOk, 10);
        if (productOk && vendorOk && product < 65536 && vendor < 65536)
            usbIds.append({ quint16(product), quint16(vendor) });
    }
}

bool Connection_LibUSB::GetPortList(QStringList &list)
{
    if (!libInitialized)
        return false;
    QList<UsbBackend::DeviceInfo> devices;
    const int result = UsbBackend::Instance().ListDevices(devices);
    if (result < 0) {
        logError("LibUSB get_device_list failed:", result);
        return false;
    }
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const UsbBackend::DeviceInfo &device = devices.at(i);
        if (!device.descriptorOk)
            continue;
        qDebug().noquote() << QString::asprintf("Port: 0x%04x 0x%04x", device.vendorId,
                                                device.productId);
        for (const UsbId &id : std::as_const(usbIds)) {
            if (id.productId == device.productId && id.vendorId == device.vendorId)
                list.append(QStringLiteral("<%1|%2|%3>")
                                .arg(i)
                                .arg(device.busAddress)
                                .arg(device.busNumber));
        }
    }
    return true;
}

void Connection_LibUSB::Connect()
{
    Release();
    if (!libInitialized)
        return;
    UsbBackend &usb = UsbBackend::Instance();
    QList<UsbBackend::DeviceInfo> devices;
    const int listed = usb.ListDevices(devices);
    if (listed < 0) {
        logError("LibUSB get_device_list failed:", listed);
        return;
    }

    // A "<index|address|bus>" name picks the device by bus and address
    // together: addresses repeat across buses.
    int wantedAddress = -1;
    int wantedBus = -1;
    if (portName.startsWith(QLatin1Char('<')) && portName.contains(QLatin1Char('|'))) {
        const QStringList fields = portName.mid(1, portName.size() - 2).split(QLatin1Char('|'));
        if (fields.size() >= 2)
            wantedAddress = fields.at(1).toInt();
        if (fields.size() >= 3)
            wantedBus = fields.at(2).toInt();
    }

    int taken = -1;
    for (qsizetype i = 0; i < devices.size() && taken < 0; ++i) {
        const UsbBackend::DeviceInfo &device = devices.at(i);
        if (!device.descriptorOk)
            continue;
        if (DoLogging)
            qDebug() << "Port:" << device.vendorId << device.productId;
        for (const UsbId &id : std::as_const(usbIds)) {
            if (id.productId != device.productId || id.vendorId != device.vendorId)
                continue;
            if (portName.isEmpty()) {
                taken = int(i);
            } else if (wantedAddress == -1) {
                UsbBackend::Handle probe = nullptr;
                if (usb.Open(int(i), probe) == 0 && probe) {
                    const QByteArray serial = usb.SerialNumber(probe);
                    usb.Close(probe);
                    if (QString::fromLatin1(serial) == portName)
                        taken = int(i);
                }
            } else if (device.busAddress == wantedAddress
                       && (wantedBus < 0 || device.busNumber == wantedBus)) {
                taken = int(i);
            }
            if (taken >= 0)
                break;
        }
    }

    if (taken < 0) {
        connectedVendorId = connectedProductId = 0;
        return;
    }
    connectedVendorId = devices.at(taken).vendorId;
    connectedProductId = devices.at(taken).productId;
    if (DoLogging) {
        qDebug() << "Found supported device";
        qDebug() << "Attempting port open...";
    }
    UsbBackend::Handle handle = nullptr;
    const int opened = usb.Open(taken, handle);
    if (opened != 0 || !handle) {
        if (DoLogging)
            logError("Port open returned failure:", opened);
        return;
    }
    if (DoLogging)
        qDebug() << "Port open succeeded";
    if (usb.KernelDriverActive(handle, 0)) {
        const int detached = usb.DetachKernelDriver(handle, 0);
        if (detached != 0)
            logError("Kernel detach returned failure:", detached);
    }
    const int claimed = usb.ClaimInterface(handle, 0);
    if (claimed != 0) {
        logError("Claim interface returned failure:", claimed);
        usb.Close(handle);
        return;
    }
    m_handle = handle;
}

bool Connection_LibUSB::Connect(int)
{
    if (!IsConnected())
        Connect();
    return IsConnected();
}

void Connection_LibUSB::Release()
{
    if (!m_handle)
        return;
    UsbBackend &usb = UsbBackend::Instance();
    usb.ReleaseInterface(m_handle, 0);
    usb.Close(m_handle);
    m_handle = nullptr;
    connectedVendorId = connectedProductId = 0;
}

qint64 Connection_LibUSB::Send(const char *data, int length, int timeoutMs)
{
    if (!m_handle)
        return 0;
    if (DoLogging)
        qDebug().noquote() << "O:" << QByteArray(data, length).toHex();
    constexpr int chunkSize = 4096;
    unsigned char buffer[chunkSize];
    qint64 sent = 0;
    while (sent < length) {
        const int n = int(std::min<qint64>(chunkSize, length - sent));
        std::memcpy(buffer, data + sent, size_t(n));
        int transferred = 0;
        const int result = UsbBackend::Instance().BulkTransfer(m_handle, m_outEndpoint, buffer, n,
                                                               transferred, unsigned(timeoutMs));
        if (result != 0 || transferred != n) {
            qDebug().noquote() << UsbBackend::Instance().ErrorText(result);
            break;
        }
        sent += n;
    }
    return sent;
}

bool Connection_LibUSB::Receive(QByteArray &out, int timeoutMs)
{
    if (!m_handle)
        return false;
    unsigned char buffer[1024];
    int transferred = 0;
    const int result = UsbBackend::Instance().BulkTransfer(
        m_handle, m_inEndpoint, buffer, sizeof(buffer), transferred, unsigned(timeoutMs));
    if (result != 0 || transferred <= 0) {
        qDebug().noquote() << UsbBackend::Instance().ErrorText(result);
        return false;
    }
    out.append(reinterpret_cast<const char *>(buffer), transferred);
    if (DoLogging)
        qDebug().noquote() << "I:" << out.toHex();
    return true;
}

bool Connection_LibUSB::CtrlTransfer(quint8 requestType, quint8 request, quint16 value,
                                     quint16 index, unsigned char *data, quint16 length)
{
    if (!m_handle)
        return false;
    const int result = UsbBackend::Instance().ControlTransfer(
        m_handle, requestType, request, value, index, data, length, unsigned(m_writeTimeoutMs));
    return result >= 0;
}
