#include "machine/connection/Connection_Serial.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "machine/connection/Connection_Serial_Async.h"

#include "CapturedLog.h"
#include "ManualClock.h"
#include "SocatPty.h"
#include "TestSupport.h"

#include <QSerialPort>

namespace {

class SerialPtyTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Connection_Serial::ClearTestPorts();
        m_pty = std::make_unique<SocatPty>(path());
        ASSERT_TRUE(m_pty->start());
        Connection_Serial::AddTestPort(m_pty->devicePath());
    }
    void TearDown() override
    {
        m_pty.reset();
        Connection_Serial::ClearTestPorts();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<SocatPty> m_pty;
};

} // namespace

TEST(ConnectionSerialTest, TargetPortTextGivesANameOrIdFilters)
{
    struct Case {
        const char *text;
        QList<Connection_Serial::PortID> ids;
        const char *name;
    };
    const Case cases[] = {
        { "ttyUSB3", {}, "ttyUSB3" },
        { "22336:1155", { { 22336, 1155 } }, "before" },
        { "0x5740:0x0483", { { 22336, 1155 } }, "before" },
        { "0X5740:0x0483", {}, "before" },
        { "1:2:3,65536:1,4:x", {}, "before" },
        { "1:2,,3:4", { { 1, 2 }, { 3, 4 } }, "before" },
        { "", {}, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Connection_Serial_Async serial;
        serial.targetPortName = QStringLiteral("before");
        serial.allowedIds = { { 9, 9 } };
        serial.SetTargetPort(QString::fromLatin1(c.text));
        EXPECT_EQ(serial.allowedIds, c.ids);
        EXPECT_EQ(serial.targetPortName, QLatin1String(c.name));
    }
}

TEST(ConnectionSerialTest, CandidatePortsFollowTheLinuxRule)
{
    struct Case {
        const char *name;
        bool hasIds;
        quint16 product;
        bool candidate;
    };
    const Case cases[] = {
        { "ttyUSB0", true, 0x6001, true }, { "ttyACM1", true, 0x6001, true },
        { "rfcomm0", false, 0, true },     { "ttyS0", false, 0, false },
        { "ttyS4", true, 0x6001, true },   { "ttyAMA0", false, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Connection_Serial::PortInfo info;
        info.portName = QLatin1String(c.name);
        info.hasIds = c.hasIds;
        info.productId = c.product;
        info.vendorId = 0x0403;
        EXPECT_EQ(Connection_Serial::IsCandidatePort(info, {}), c.candidate);
        // A product filter admits any vendor of that product only.
        EXPECT_EQ(Connection_Serial::IsCandidatePort(info, { 0x6001, 0 }),
                  c.candidate && c.product == 0x6001);
        EXPECT_FALSE(Connection_Serial::IsCandidatePort(info, { 0x6001, 0x1111 }));
    }
}

class SerialExcludeTest : public OstraneTest::TempFolderTest { };

TEST_F(SerialExcludeTest, ExcludeFileIsImportedOnceAndMovedAside)
{
    Preferences prefs;
    Preferences *previous = ENG.prefs;
    ENG.prefs = &prefs;
    prefs.SerialPortExcludes = { QStringLiteral("ttyUSB9") };
    const QString fake = path(QStringLiteral("ttyTEST"));
    writeFile(QStringLiteral("ttyTEST"), QByteArray());
    writeFile(QStringLiteral("PortExclude.txt"), "ttyUSB9\nother\nother\n");
    Connection_Serial::ResetExcludeImport();
    Connection_Serial::ClearTestPorts();
    Connection_Serial::AddTestPort(fake);

    Connection_Serial::AvailablePorts();
    EXPECT_EQ(prefs.SerialPortExcludes,
              (QStringList { QStringLiteral("ttyUSB9"), QStringLiteral("other") }));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("PortExclude.txt"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("PortExclude.txt.old"))));

    // Excluding the test port hides it, unless every port is shown.
    prefs.SerialPortExcludes.append(fake);
    writeFile(QStringLiteral("PortExclude.txt"), "again\n");
    EXPECT_TRUE(Connection_Serial::AvailablePorts().isEmpty()
                || Connection_Serial::AvailablePorts().constLast().portName != fake);
    EXPECT_FALSE(prefs.SerialPortExcludes.contains(QStringLiteral("again"))); // read once only
    Connection_Serial::ShowAllPorts = true;
    bool listed = false;
    for (const Connection_Serial::PortInfo &port : Connection_Serial::AvailablePorts())
        listed = listed || port.portName == fake;
    Connection_Serial::ShowAllPorts = false;
    EXPECT_TRUE(listed);

    Connection_Serial::ClearTestPorts();
    ENG.prefs = previous;
}

TEST_F(SerialPtyTest, SendStoresWhatTheTransmitRingTakes)
{
    OstraneTest::ManualClock clock;
    Connection_Serial_Async serial;
    const QByteArray bytes(10000, 'x');
    EXPECT_EQ(serial.Send(bytes.constData(), int(bytes.size())), 8192);
    EXPECT_EQ(serial.GetSendBufferSize(), 8192);
    EXPECT_EQ(serial.GetReceiveBufferSize(), 2048);
    // The ring has no room for 100 bytes, and nothing drains it.
    EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] { serial.Flush(100); }))
        << "not connected: returns at once";
}

TEST_F(SerialPtyTest, LinesFlowBothWaysAndTheLinkComesBackWithoutReplay)
{
    Connection_Serial_Async serial;
    serial.enableDTR = true; // no settling second after the open
    serial.SetTargetPort(m_pty->devicePath());
    ASSERT_TRUE(serial.Connect(3000));

    ASSERT_EQ(serial.Send("G0 X1\n", 6), 6);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_pty->readAll() == "G0 X1\n"; }));
    ASSERT_TRUE(m_pty->write("ok\r\n<Idle"));
    QByteArray line;
    ASSERT_TRUE(serial.ReadLine(line, 3000));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    EXPECT_FALSE(serial.ReadLine(line, 50)); // the partial status line waits
    EXPECT_TRUE(line.isEmpty());

    // The peer stops reading until the whole path backs up and the transmit
    // ring is full; then the device goes away and the link drops by itself.
    const QByteArray block(8192, 'q');
    ASSERT_TRUE(OstraneTest::waitUntil(
        [&] { return serial.Send(block.constData(), int(block.size())) == 0; }, 20000));
    m_pty->stop();
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !serial.IsConnected(); }, 5000));

    // It comes back: the connection reopens it with no call from us, and
    // the bytes queued at the drop never reach it.
    ASSERT_TRUE(m_pty->start());
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return serial.IsConnected(); }, 5000));
    m_pty->clearReceived();
    ASSERT_EQ(serial.Send("fresh\n", 6), 6);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_pty->readAll().contains("fresh\n"); }));
    EXPECT_EQ(m_pty->readAll(), QByteArray("fresh\n"));
}

// The I/O thread tells which port it opened as a value, through the
// connection's event loop; the next connect tries that port first.
TEST_F(SerialPtyTest, TheOpenedPortReachesTheConnectionThroughItsEventLoop)
{
    Connection_Serial_Async serial;
    serial.enableDTR = true;
    ASSERT_TRUE(serial.Connect(3000));
    EXPECT_TRUE(serial.lastPortName.isEmpty()) << "the I/O thread wrote the connection's member";
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !serial.lastPortName.isEmpty(); }));
    EXPECT_EQ(serial.lastPortName, m_pty->devicePath());
}

TEST_F(SerialPtyTest, NoisyPeerWithoutLineEndsCannotStallTheLink)
{
    Connection_Serial_Async serial;
    serial.enableDTR = true;
    serial.SetTargetPort(m_pty->devicePath());
    ASSERT_TRUE(serial.Connect(3000));
    ASSERT_TRUE(m_pty->write(QByteArray(3000, 'n')));
    QByteArray line;
    ASSERT_TRUE(serial.ReadLine(line, 5000));
    EXPECT_EQ(line.size(), 2048);
}

TEST_F(SerialPtyTest, PortHeldElsewhereSetsBusyAndFailsAfterOneAttempt)
{
    QSerialPort holder;
    holder.setPortName(m_pty->devicePath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();

    Connection_Serial_Async serial;
    serial.SetTargetPort(m_pty->devicePath());
    {
        // Nothing reads the clock once this goes: the thread is between
        // attempts to open the port.
        OstraneTest::ManualClock clock;
        bool connected = true;
        EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] {
            connected = serial.Connect(1500);
        })) << "one attempt, not the whole time-out";
        EXPECT_FALSE(connected);
    }
    EXPECT_TRUE(serial.busy);

    holder.close();
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return serial.IsConnected(); }, 5000));
    EXPECT_FALSE(serial.busy);
}

// The far end goes away while the link is idle: one line in the log says
// so, and the link drops, instead of one line for every failed read.
TEST_F(SerialPtyTest, AVanishedPortIsReportedOnceAndDropped)
{
    Connection_Serial_Async serial;
    serial.enableDTR = true;
    serial.SetTargetPort(m_pty->devicePath());
    ASSERT_TRUE(serial.Connect(3000));
    CapturedLog log;
    m_pty->stop();
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !serial.IsConnected(); }, 5000));
    serial.Disconnect();
    int told = 0;
    for (const QString &line : log.lines())
        told += line.contains(QLatin1String("Serial"))
            && !line.contains(QLatin1String("disconnect"));
    EXPECT_EQ(told, 1) << log.lines().join(QLatin1Char('|')).toStdString();
}
