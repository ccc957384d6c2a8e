#include "UsbBackend.h"

#include <libusb.h>

namespace {

// libusb on its default context; the list of one ListDevices call is kept
// so Open can name a device by its index.
class LibUsbBackend : public UsbBackend {
public:
    ~LibUsbBackend() override { freeList(); }

    int Init() override { return libusb_init(nullptr); }
    void Exit() override
    {
        freeList();
        libusb_exit(nullptr);
    }

    int ListDevices(QList<DeviceInfo> &devices) override
    {
        freeList();
        const ssize_t count = libusb_get_device_list(nullptr, &m_list);
        if (count < 0) {
            m_list = nullptr;
            return int(count);
        }
        m_count = count;
        for (ssize_t i = 0; i < count; ++i) {
            DeviceInfo info;
            libusb_device_descriptor descriptor {};
            info.descriptorOk = libusb_get_device_descriptor(m_list[i], &descriptor) == 0;
            info.vendorId = descriptor.idVendor;
            info.productId = descriptor.idProduct;
            info.busNumber = libusb_get_bus_number(m_list[i]);
            info.busAddress = libusb_get_device_address(m_list[i]);
            devices.append(info);
        }
        return 0;
    }

    int Open(int index, Handle &handle) override
    {
        if (!m_list || index < 0 || index >= m_count)
            return LIBUSB_ERROR_NOT_FOUND;
        libusb_device_handle *device = nullptr;
        const int result = libusb_open(m_list[index], &device);
        handle = device;
        return result;
    }

    void Close(Handle handle) override
    {
        libusb_close(static_cast<libusb_device_handle *>(handle));
    }

    QByteArray SerialNumber(Handle handle) override
    {
        auto *device = static_cast<libusb_device_handle *>(handle);
        libusb_device_descriptor descriptor {};
        if (libusb_get_device_descriptor(libusb_get_device(device), &descriptor) != 0
            || descriptor.iSerialNumber == 0)
            return {};
        unsigned char text[256] = {};
        const int n = libusb_get_string_descriptor_ascii(device, descriptor.iSerialNumber, text,
                                                         sizeof(text));
        return n > 0 ? QByteArray(reinterpret_cast<const char *>(text), n) : QByteArray();
    }

    bool KernelDriverActive(Handle handle, int interface) override
    {
        return libusb_kernel_driver_active(static_cast<libusb_device_handle *>(handle), interface)
            == 1;
    }
    int DetachKernelDriver(Handle handle, int interface) override
    {
        return libusb_detach_kernel_driver(static_cast<libusb_device_handle *>(handle), interface);
    }
    int ClaimInterface(Handle handle, int interface) override
    {
        return libusb_claim_interface(static_cast<libusb_device_handle *>(handle), interface);
    }
    void ReleaseInterface(Handle handle, int interface) override
    {
        libusb_release_interface(static_cast<libusb_device_handle *>(handle), interface);
    }
    int BulkTransfer(Handle handle, quint8 endpoint, unsigned char *data, int length,
                     int &transferred, unsigned timeoutMs) override
    {
        return libusb_bulk_transfer(static_cast<libusb_device_handle *>(handle), endpoint, data,
                                    length, &transferred, timeoutMs);
    }
    int ControlTransfer(Handle handle, quint8 requestType, quint8 request, quint16 value,
                        quint16 index, unsigned char *data, quint16 length,
                        unsigned timeoutMs) override
    {
        return libusb_control_transfer(static_cast<libusb_device_handle *>(handle), requestType,
                                       request, value, index, data, length, timeoutMs);
    }
    QString ErrorText(int code) override { return QString::fromUtf8(libusb_strerror(code)); }

private:
    void freeList()
    {
        if (m_list)
            libusb_free_device_list(m_list, 1);
        m_list = nullptr;
        m_count = 0;
    }

    libusb_device **m_list = nullptr;
    ssize_t m_count = 0;
};

std::unique_ptr<UsbBackend> &usbBackendSlot()
{
    static std::unique_ptr<UsbBackend> s_backend;
    return s_backend;
}

} // namespace

UsbBackend &UsbBackend::Instance()
{
    std::unique_ptr<UsbBackend> &slot = usbBackendSlot();
    if (!slot)
        slot = std::make_unique<LibUsbBackend>();
    return *slot;
}

std::unique_ptr<UsbBackend> UsbBackend::SetInstance(std::unique_ptr<UsbBackend> backend)
{
    std::unique_ptr<UsbBackend> previous = std::move(usbBackendSlot());
    usbBackendSlot() = std::move(backend);
    return previous;
}
