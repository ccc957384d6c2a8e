#include "machine/connection/DeviceProbe.h"

#include "machine/connection/Connection_Serial_Async.h"

#include "SocatPty.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <functional>

#include <poll.h>
#include <thread>

namespace {

// A controller on the far side of a socat pty: answers each command line by
// its script, and repeats its banner until the first command arrives.
class FakeController {
public:
    using Script = std::function<QByteArray(const QByteArray &command)>;

    FakeController(SocatPty &pty, QByteArray banner, Script script, bool noise = false)
        : m_pty(pty)
        , m_thread([this, banner, script, noise] { run(banner, script, noise); })
    {
    }
    ~FakeController()
    {
        m_stop = true;
        m_thread.join();
    }
    QList<QByteArray> commands()
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }

private:
    void run(const QByteArray &banner, const Script &script, bool noise)
    {
        QRandomGenerator random(7);
        m_pty.readAll(); // what an earlier fake left is not ours
        m_pty.clearReceived();
        qsizetype used = 0;
        int idle = 0;
        while (!m_stop) {
            const QByteArray all = m_pty.readAll();
            qsizetype end;
            while ((end = all.indexOf('\n', used)) >= 0) {
                QByteArray command = all.mid(used, end - used);
                used = end + 1;
                if (command.endsWith('\r'))
                    command.chop(1);
                {
                    std::lock_guard lock(m_mutex);
                    m_commands.append(command);
                }
                const QByteArray reply = script ? script(command) : QByteArray();
                if (!reply.isEmpty())
                    m_pty.write(reply);
            }
            if (noise) {
                QByteArray junk(64, Qt::Uninitialized);
                for (char &c : junk)
                    c = char(0x80 | random.bounded(128));
                junk[random.bounded(64)] = '\n';
                m_pty.write(junk);
            } else if (used == 0 && !banner.isEmpty() && idle % 50 == 0) {
                m_pty.write(banner);
            }
            ++idle;
            // Wakes as soon as a command comes, so answers are not held back.
            pollfd ready { m_pty.peerFd(), POLLIN, 0 };
            ::poll(&ready, 1, 2);
        }
    }

    SocatPty &m_pty;
    std::atomic<bool> m_stop { false };
    std::mutex m_mutex;
    QList<QByteArray> m_commands;
    std::thread m_thread;
};

// A GRBL that answers "$i" with the given lines and "$$" with settings.
FakeController::Script grblScript(QByteArray info, QByteArray settings)
{
    return [info, settings](const QByteArray &command) -> QByteArray {
        if (command.isEmpty())
            return "ok\r\n";
        if (command == "$i")
            return info + "ok\r\n";
        if (command == "$c")
            return "[MSG:Enabled]\r\nok\r\n";
        if (command == "$$")
            return settings + "ok\r\n";
        return "error:1\r\n";
    };
}

class DeviceProbeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fake answers at once, so pauses and phases shrink; a loaded
        // machine can hold an answer back well past 100 ms, so every read
        // waits at least 400 ms.
        DeviceProbe::SetTimeScaleForTest(0.25, 0.5, 400);
        // A pty needs no settling; a short one keeps the probe's 1500 ms
        // open limit well clear of it on a loaded machine.
        Connection_Serial::SetOpenSettleMsForTest(100);
        ASSERT_TRUE(m_dir.isValid());
        m_pty = std::make_unique<SocatPty>(m_dir.path());
        ASSERT_TRUE(m_pty->start());
        Connection_Serial::AddTestPort(m_pty->devicePath());
    }
    void TearDown() override
    {
        Connection_Serial::ClearTestPorts();
        DeviceProbe::SetTimeScaleForTest(1.0, 1.0);
        Connection_Serial::SetOpenSettleMsForTest(1000);
    }

    Connection_Serial::PortInfo port(quint16 vendor, quint16 product) const
    {
        Connection_Serial::PortInfo info;
        info.portName = m_pty->devicePath();
        info.systemLocation = m_pty->devicePath();
        info.vendorId = vendor;
        info.productId = product;
        info.hasIds = true;
        info.testPort = true;
        return info;
    }

    // Whether the port can be opened again, i.e. the probe let it go.
    bool portReleased() const
    {
        Connection_Serial_Async serial;
        serial.SetTargetPort(m_pty->devicePath());
        serial.enableDTR = true; // no settling second after the open
        const bool open = serial.Connect(3000);
        serial.Release();
        return open;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SocatPty> m_pty;
};

TEST_F(DeviceProbeTest, FindsACh340GrblAt115200)
{
    FakeController grbl(
        *m_pty, "Grbl 1.1h ['$' for help]\r\n",
        grblScript("[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\n",
                   "$0=10 (step pulse, usec)\r\n$30=1000\r\n$32=1\r\n$110=6000\r\n"
                   "$111=6000\r\n$120=500\r\n$121=400\r\n$130=400\r\n$131=300\r\n"));
    DeviceProbe probe;
    QList<int> steps;
    probe.progress = [&steps](int step) { steps.append(step); };
    ASSERT_TRUE(probe.ProbeSerialPort(port(0x1A86, 0x7523), 3));
    ASSERT_EQ(probe.devices.size(), 1);
    const DeviceProbe::DeviceFound &found = probe.devices.front();
    EXPECT_EQ(found.controllerName, QStringLiteral("GRBL"));
    EXPECT_EQ(found.deviceName, QStringLiteral("GRBL"));
    EXPECT_EQ(found.portName, m_pty->devicePath());
    EXPECT_EQ(found.probeBaudRate, 115200);
    EXPECT_EQ(found.baudRate, 115200);
    // DTR is off unless the port only opened on the second try.
    EXPECT_FLOAT_EQ(found.width, 400);
    EXPECT_FLOAT_EQ(found.height, 300);
    EXPECT_TRUE(found.workAreaReported);
    EXPECT_EQ(found.maxSpindleSpeed, 1000);
    EXPECT_EQ(found.laserMode, 1);
    EXPECT_TRUE(found.minuteUnitsHint);
    EXPECT_DOUBLE_EQ(found.motion.value(QStringLiteral("Sim_MaxSpeedX")), 100.0);
    EXPECT_DOUBLE_EQ(found.motion.value(QStringLiteral("Sim_MaxAccelY")), 400.0);
    EXPECT_EQ(steps, QList<int> { 3 });
    EXPECT_TRUE(portReleased());
}

TEST_F(DeviceProbeTest, FindsAnXToolAt230400AfterTheGrblAttemptFoundNothing)
{
    FakeController xtool(*m_pty, QByteArray(), [](const QByteArray &command) -> QByteArray {
        if (command == "M100")
            return "M100 xTool D1Pro\r\nok\r\n";
        if (command == "$$")
            return "$22=1\r\n$110=20000\r\n$111=20000\r\nok\r\n";
        return QByteArray(); // silent to the GRBL questions
    });
    DeviceProbe probe;
    ASSERT_TRUE(probe.ProbeSerialPort(port(0x1A86, 0x7523), 1));
    ASSERT_EQ(probe.devices.size(), 1);
    const DeviceProbe::DeviceFound &found = probe.devices.front();
    EXPECT_EQ(found.controllerName, QStringLiteral("GRBL"));
    EXPECT_EQ(found.deviceName, QStringLiteral("xTool D1Pro"));
    EXPECT_EQ(found.probeBaudRate, 230400);
    EXPECT_EQ(found.baudRate, 230400);
    EXPECT_TRUE(found.enableDTR);
    EXPECT_FLOAT_EQ(found.width, 432);
    EXPECT_FLOAT_EQ(found.height, 406);
    EXPECT_FALSE(found.workAreaReported);
    const QJsonArray intervals = found.settings.value(QStringLiteral("ReverseIntervals")).toArray();
    ASSERT_EQ(intervals.size(), 5);
    EXPECT_EQ(intervals.at(0).toObject().value(QStringLiteral("LineShift")).toDouble(),
              double(0.06f));
    EXPECT_EQ(intervals.at(4).toObject().value(QStringLiteral("Speed")).toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(found.settings.value(QStringLiteral("ProcessOffsetX")).toDouble(), -16.0);
    EXPECT_TRUE(xtool.commands().contains("M100"));
    EXPECT_TRUE(portReleased());
}

TEST_F(DeviceProbeTest, NamesAnOrturFromItsModelAndSkipsTheCheckMode)
{
    FakeController ortur(
        *m_pty, "Grbl 1.1f ['$' for help]\r\n",
        grblScript("[VER:1.1f.20200101:]\r\n[MODEL:Ortur Laser Master 2 Pro S2]\r\n"
                   "[OPT:VZ,15,128]\r\n",
                   "$130=400\r\n$131=400\r\n"));
    DeviceProbe probe;
    ASSERT_TRUE(probe.ProbeSerialPort(port(0x0000, 0x0000), 1));
    ASSERT_EQ(probe.devices.size(), 1);
    const DeviceProbe::DeviceFound &found = probe.devices.front();
    EXPECT_EQ(found.controllerName, QStringLiteral("GRBL"));
    EXPECT_EQ(found.deviceName, QStringLiteral("Ortur LM2 Pro"));
    EXPECT_TRUE(found.homingEnabled);
    EXPECT_EQ(found.settings.value(QStringLiteral("Settings"))
                  .toObject()
                  .value(QStringLiteral("LaserFire_Power"))
                  .toDouble(),
              2.0);
    EXPECT_FALSE(ortur.commands().contains("$c"));
}

TEST_F(DeviceProbeTest, ABannerlessOldGrblIsRecordedAsSuch)
{
    FakeController old(*m_pty, QByteArray(),
                       grblScript("[VER:1.1e.20180101:]\r\n", "$130=200\r\n"));
    DeviceProbe probe;
    ASSERT_TRUE(probe.ProbeSerialPort(port(0x2341, 0x0043), 1));
    ASSERT_EQ(probe.devices.size(), 1);
    EXPECT_EQ(probe.devices.front().controllerName, QStringLiteral("GRBL-M3 (1.1e or earlier)"));
    EXPECT_FLOAT_EQ(probe.devices.front().width, 200);
    EXPECT_FLOAT_EQ(probe.devices.front().height, 10);
    EXPECT_TRUE(old.commands().contains("$c")); // no model named: check mode was asked
}

TEST_F(DeviceProbeTest, NoiseYieldsNoRecordInBoundedTime)
{
    FakeController noise(*m_pty, QByteArray(), nullptr, true);
    DeviceProbe probe;
    int progressCalls = 0;
    probe.progress = [&progressCalls](int) { ++progressCalls; };
    // Endless input cannot hold a phase open: each ends on its limit, and
    // the probe asks each question once and gives up on the unprintable
    // answers.
    EXPECT_FALSE(probe.ProbeSerialPort(port(0x0403, 0x6001), 1));
    EXPECT_TRUE(probe.devices.isEmpty());
    EXPECT_EQ(progressCalls, 1); // the port did open
    EXPECT_EQ(noise.commands(), (QList<QByteArray> { "", "$i" }));
}

TEST_F(DeviceProbeTest, SmoothiewareReadsItsWorkAreaOrIsTheVarnosetPro)
{
    for (bool varnoset : { false, true }) {
        SCOPED_TRACE(varnoset ? "Varnoset Pro" : "Smoothieware");
        FakeController smoothie(*m_pty, "Smoothie\r\n",
                                [varnoset](const QByteArray &command) -> QByteArray {
                                    if (command == "?")
                                        return varnoset ? QByteArray("<Idle|MPos:0,0,0|MTYP:")
                                                + DeviceProbe::VarnosetProMachineType() + ">\r\n"
                                                        : QByteArray("<Idle|MPos:0,0,0>\r\n");
                                    if (command == "cat sd/config.txt")
                                        return "# config\r\nalpha_max 300 # x\r\nbeta_max\t250\r\n";
                                    return QByteArray();
                                });
        DeviceProbe probe;
        ASSERT_TRUE(probe.ProbeSerialPort(port(0x1D50, 0x6015), 1));
        ASSERT_EQ(probe.devices.size(), 1);
        const DeviceProbe::DeviceFound &found = probe.devices.front();
        EXPECT_EQ(found.controllerName,
                  varnoset ? QStringLiteral("Varnoset Pro") : QStringLiteral("Smoothieware"));
        EXPECT_FLOAT_EQ(found.width, varnoset ? 510 : 300);
        EXPECT_FLOAT_EQ(found.height, varnoset ? 320 : 250);
        EXPECT_TRUE(found.workAreaReported);
        EXPECT_EQ(found.baudRate, 0);
        EXPECT_EQ(found.probeBaudRate, 115200);
    }
}

TEST(DeviceProbeAsciiTest, PrintableLinesOnly)
{
    EXPECT_TRUE(DeviceProbe::StringIsAscii(QByteArray()));
    EXPECT_TRUE(DeviceProbe::StringIsAscii("ok\r\n"));
    EXPECT_TRUE(DeviceProbe::StringIsAscii("[VER:1.1h ~]"));
    EXPECT_FALSE(DeviceProbe::StringIsAscii("ok\t"));
    EXPECT_FALSE(DeviceProbe::StringIsAscii(QByteArray("o\x7f")));
    EXPECT_FALSE(DeviceProbe::StringIsAscii(QByteArray("\xc3\xa9")));
}

} // namespace
