#include "machine/connection/Connection_LibUSB.h"

#include "TestSupport.h"

#include <memory>

namespace {

// A scripted USB bus: a device list, and bulk transfers that succeed until
// the chunk the script fails.
class ScriptedUsb : public UsbBackend {
public:
    int Init() override
    {
        ++inits;
        return 0;
    }
    void Exit() override { ++exits; }
    int ListDevices(QList<DeviceInfo> &list) override
    {
        list = devices;
        return 0;
    }
    int Open(int index, Handle &handle) override
    {
        opened = index;
        handle = reinterpret_cast<Handle>(quintptr(index + 1));
        return 0;
    }
    void Close(Handle) override { ++closes; }
    QByteArray SerialNumber(Handle handle) override
    {
        return serials.value(int(reinterpret_cast<quintptr>(handle)) - 1);
    }
    bool KernelDriverActive(Handle, int) override { return false; }
    int DetachKernelDriver(Handle, int) override { return 0; }
    int ClaimInterface(Handle, int) override { return 0; }
    void ReleaseInterface(Handle, int) override { }
    int BulkTransfer(Handle, quint8 endpoint, unsigned char *, int length, int &transferred,
                     unsigned) override
    {
        if (endpoint & 0x80) {
            transferred = 0;
            return -7; // time-out
        }
        const bool fail = ++transfers == failTransfer;
        transferred = fail ? 0 : length;
        if (!fail)
            chunks.append(length);
        return fail ? -1 : 0;
    }
    int ControlTransfer(Handle, quint8, quint8, quint16, quint16, unsigned char *, quint16 length,
                        unsigned) override
    {
        return length;
    }
    QString ErrorText(int code) override { return QStringLiteral("error %1").arg(code); }

    QList<DeviceInfo> devices;
    QList<QByteArray> serials;
    QList<int> chunks;
    int transfers = 0;
    int failTransfer = -1;
    int opened = -1;
    int inits = 0;
    int exits = 0;
    int closes = 0;
};

class UsbTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<ScriptedUsb>();
        usb = backend.get();
        m_previous = UsbBackend::SetInstance(std::move(backend));
    }
    void TearDown() override { UsbBackend::SetInstance(std::move(m_previous)); }

    ScriptedUsb *usb = nullptr;

private:
    std::unique_ptr<UsbBackend> m_previous;
};

UsbBackend::DeviceInfo usbDevice(quint16 vendor, quint16 product, int bus, int address)
{
    UsbBackend::DeviceInfo info;
    info.vendorId = vendor;
    info.productId = product;
    info.busNumber = bus;
    info.busAddress = address;
    return info;
}

} // namespace

TEST_F(UsbTest, TargetPortTextGivesIdPairs)
{
    Connection_LibUSB usbLink;
    usbLink.SetTargetPort(QStringLiteral("22336:1155,65536:1,x:2,1:2:3"));
    EXPECT_EQ(usbLink.usbIds, (QList<Connection_LibUSB::UsbId> { { 22336, 1155 }, { 1, 2 } }));
    usbLink.SetTargetPort(QStringLiteral("serial-42"));
    EXPECT_TRUE(usbLink.usbIds.isEmpty());
    EXPECT_EQ(usbLink.targetPort, QStringLiteral("serial-42"));
}

TEST_F(UsbTest, IdenticalDevicesAreChosenByBusAndAddress)
{
    usb->devices = { usbDevice(0x1A86, 0x7523, 1, 7), usbDevice(0x1234, 1, 1, 2),
                     usbDevice(0x1A86, 0x7523, 2, 7) };
    Connection_LibUSB link;
    QStringList ports;
    EXPECT_TRUE(link.GetPortList(ports)); // no ids: nothing listed
    EXPECT_TRUE(ports.isEmpty());
    link.Connect();
    EXPECT_FALSE(link.IsConnected());

    link.usbIds = { { 0x7523, 0x1A86 } };
    ASSERT_TRUE(link.GetPortList(ports));
    EXPECT_EQ(ports, (QStringList { QStringLiteral("<0|7|1>"), QStringLiteral("<2|7|2>") }));
    link.portName = ports.at(1);
    ASSERT_TRUE(link.Connect(100));
    EXPECT_EQ(usb->opened, 2);
    link.Release();
    link.portName = ports.at(0);
    ASSERT_TRUE(link.Connect(100));
    EXPECT_EQ(usb->opened, 0);
}

TEST_F(UsbTest, SendsInChunksAndStopsAtTheFirstFailure)
{
    usb->devices = { usbDevice(0x1A86, 0x7523, 1, 4) };
    Connection_LibUSB link;
    link.usbIds = { { 0x7523, 0x1A86 } };
    const QByteArray data(10000, 'u');
    EXPECT_EQ(link.Send(data.constData(), int(data.size())), 0); // closed
    link.Connect();
    ASSERT_TRUE(link.IsConnected());
    EXPECT_EQ(link.Send(data.constData(), int(data.size())), 10000);
    EXPECT_EQ(usb->chunks, (QList<int> { 4096, 4096, 1808 }));

    usb->chunks.clear();
    usb->transfers = 0;
    usb->failTransfer = 2;
    EXPECT_EQ(link.Send(data.constData(), int(data.size())), 4096);

    QByteArray out("kept");
    EXPECT_FALSE(link.Receive(out, 10)); // a time-out leaves the array alone
    EXPECT_EQ(out, QByteArray("kept"));
}

TEST_F(UsbTest, LibraryContextLivesFromFirstToLastConnection)
{
    {
        Connection_LibUSB first;
        Connection_LibUSB second;
        EXPECT_EQ(usb->inits, 1);
    }
    EXPECT_EQ(usb->exits, 1);
    Connection_LibUSB again;
    EXPECT_EQ(usb->inits, 2);
}
