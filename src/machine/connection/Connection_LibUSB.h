#pragma once

#include "Connection.h"
#include "UsbBackend.h"

#include <QList>
#include <QStringList>

// Machines on raw USB: bulk transfers on interface 0 of a device chosen by
// its ids and by bus and address (or serial number).
class Connection_LibUSB : public Connection {
    Q_OBJECT

public:
    struct UsbId {
        quint16 productId = 0;
        quint16 vendorId = 0;
        bool operator==(const UsbId &) const = default;
    };

    Connection_LibUSB();
    ~Connection_LibUSB() override;

    ConnectionType GetType() override { return ConnectionTypes::LibUSB; }
    void Release() override;
    bool IsConnected() override { return m_handle != nullptr; }
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override { Release(); }
    qint64 Send(const char *data, int length) override
    {
        return Send(data, length, m_writeTimeoutMs);
    }
    bool Receive(QByteArray &out) override { return Receive(out, m_readTimeoutMs); }
    bool ReadLine(QByteArray &) override { return false; }

    // "product:vendor" pairs separated by commas (decimal), or a port text.
    void SetTargetPort(const QString &text);
    // Appends "<index|address|bus>" for every listed device whose ids match.
    bool GetPortList(QStringList &list);
    qint64 Send(const char *data, int length, int timeoutMs);
    bool Receive(QByteArray &out, int timeoutMs);
    bool CtrlTransfer(quint8 requestType, quint8 request, quint16 value, quint16 index,
                      unsigned char *data, quint16 length);

    QList<UsbId> usbIds; // devices accepted, in the order tried
    QString targetPort;
    // Selects the device at Connect: a GetPortList entry or a serial number.
    QString portName;
    quint16 connectedVendorId = 0;
    quint16 connectedProductId = 0;

    static int initCount;
    static bool libInitialized;

private:
    void logError(const char *context, int code);

    UsbBackend::Handle m_handle = nullptr;
    quint8 m_outEndpoint = 0x01;
    quint8 m_inEndpoint = 0x81;
    int m_writeTimeoutMs = 3000;
    int m_readTimeoutMs = 500;
};
