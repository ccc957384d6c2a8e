#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The USB library behind one small interface, so the USB connection runs
// against a scripted device in tests. Results are the library's codes:
// 0 or a count for success, negative for errors.
class UsbBackend {
public:
    struct DeviceInfo {
        quint16 vendorId = 0;
        quint16 productId = 0;
        int busNumber = 0;
        int busAddress = 0;
        bool descriptorOk = true;
    };
    using Handle = void *;

    virtual ~UsbBackend() = default;

    virtual int Init() = 0;
    virtual void Exit() = 0;
    // The devices in the library's order; negative on failure.
    virtual int ListDevices(QList<DeviceInfo> &devices) = 0;
    virtual int Open(int index, Handle &handle) = 0;
    virtual void Close(Handle handle) = 0;
    virtual QByteArray SerialNumber(Handle handle) = 0;
    virtual bool KernelDriverActive(Handle handle, int interface) = 0;
    virtual int DetachKernelDriver(Handle handle, int interface) = 0;
    virtual int ClaimInterface(Handle handle, int interface) = 0;
    virtual void ReleaseInterface(Handle handle, int interface) = 0;
    // transferred receives the bytes moved.
    virtual int BulkTransfer(Handle handle, quint8 endpoint, unsigned char *data, int length,
                             int &transferred, unsigned timeoutMs)
        = 0;
    virtual int ControlTransfer(Handle handle, quint8 requestType, quint8 request, quint16 value,
                                quint16 index, unsigned char *data, quint16 length,
                                unsigned timeoutMs)
        = 0;
    virtual QString ErrorText(int code) = 0;

    // The libusb backend unless a test set another.
    static UsbBackend &Instance();
    static std::unique_ptr<UsbBackend> SetInstance(std::unique_ptr<UsbBackend> backend);
};
