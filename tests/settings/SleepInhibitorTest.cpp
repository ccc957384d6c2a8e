#include "TestSupport.h"

#include "settings/PlatformHelpers.h"
#include "settings/SleepInhibitor.h"

#include <QList>
#include <QString>

#include <memory>
#include <string>

#ifdef QT_DBUS_LIB
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#endif

// Records the holds asked of the platform.
struct SleepInhibitorCalls {
    QList<QString> inhibitReasons;
    QList<quint32> released;
    bool refuse = false;
    quint32 nextCookie = 0; // 0 is a valid id too
};

class SleepInhibitorRecordingBackend : public SleepInhibitor::Backend {
public:
    explicit SleepInhibitorRecordingBackend(SleepInhibitorCalls *calls)
        : m_calls(calls)
    {
    }
    bool inhibit(const QString &reason, quint32 *cookie) override
    {
        m_calls->inhibitReasons.append(reason);
        if (m_calls->refuse)
            return false;
        *cookie = m_calls->nextCookie++;
        return true;
    }
    void uninhibit(quint32 cookie) override { m_calls->released.append(cookie); }

private:
    SleepInhibitorCalls *m_calls;
};

class SleepInhibitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        SleepInhibitor::instance().setBackend(
            std::make_unique<SleepInhibitorRecordingBackend>(&m_calls));
    }
    void TearDown() override { SleepInhibitor::instance().setBackend(nullptr); }

    SleepInhibitorCalls m_calls;
};

TEST_F(SleepInhibitorTest, HoldsArePairedAndIdempotent)
{
    struct Step {
        bool allow;
        int inhibits;
        int releases;
        bool held;
    };
    const Step steps[] = {
        { true, 0, 0, false }, // allowing without a hold does nothing
        { false, 1, 0, true }, // first hold
        { false, 1, 0, true }, // a second false holds the same one
        { true, 1, 1, false }, // released
        { true, 1, 1, false }, // nothing left to release
        { false, 2, 1, true }, // a new hold
        { true, 2, 2, false },
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        CZ_AllowSleeping(step.allow);
        EXPECT_EQ(m_calls.inhibitReasons.size(), step.inhibits);
        EXPECT_EQ(m_calls.released.size(), step.releases);
        EXPECT_EQ(SleepInhibitor::instance().isHeld(), step.held);
    }
    EXPECT_EQ(m_calls.released, QList<quint32>({ 0u, 1u })) << "each hold is released by its id";
    EXPECT_EQ(m_calls.inhibitReasons.first(), QStringLiteral("Streaming to laser"));
}

TEST_F(SleepInhibitorTest, RefusedHoldIsRetriedAndNeverReleased)
{
    m_calls.refuse = true;
    CZ_AllowSleeping(false);
    EXPECT_FALSE(SleepInhibitor::instance().isHeld());
    CZ_AllowSleeping(true);
    EXPECT_TRUE(m_calls.released.isEmpty());

    m_calls.refuse = false;
    CZ_AllowSleeping(false);
    EXPECT_TRUE(SleepInhibitor::instance().isHeld());
    EXPECT_EQ(m_calls.inhibitReasons.size(), 2);
}

TEST_F(SleepInhibitorTest, ReplacingTheServiceReleasesItsHold)
{
    CZ_AllowSleeping(false);
    SleepInhibitorCalls other;
    SleepInhibitor::instance().setBackend(std::make_unique<SleepInhibitorRecordingBackend>(&other));
    EXPECT_EQ(m_calls.released.size(), 1);
    EXPECT_FALSE(SleepInhibitor::instance().isHeld());
    CZ_AllowSleeping(false);
    EXPECT_EQ(other.inhibitReasons.size(), 1);
    CZ_AllowSleeping(true);
}

TEST(SleepInhibitorPlatformTest, NoBusHoldsNothing)
{
#ifdef QT_DBUS_LIB
    // A bus address that nothing listens on stands for a missing session bus.
    auto backend = SleepInhibitor::createDBusBackend(
        QStringLiteral("unix:path=/nonexistent/ostrane-test-bus"));
#else
    auto backend = SleepInhibitor::createPlatformBackend();
#endif
    ASSERT_TRUE(backend);
    quint32 cookie = 77;
    EXPECT_FALSE(backend->inhibit(QStringLiteral("test"), &cookie));
    EXPECT_FALSE(backend->inhibit(QStringLiteral("test"), &cookie)) << "and says so only once";
    EXPECT_EQ(cookie, 77u);
    backend->uninhibit(cookie);
}

#ifdef QT_DBUS_LIB

namespace {

// A screen-saver service on a private bus. It lives on a thread of its own,
// so the test thread may block in its call.
class SleepInhibitorFakeScreenSaver : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QMutexLocker lock(&m_mutex);
        if (message.interface() != QLatin1String("org.freedesktop.ScreenSaver"))
            return false;
        if (message.member() == QLatin1String("Inhibit")) {
            m_inhibits.append(message.arguments());
            connection.send(message.createReply(QVariant::fromValue(uint(m_inhibits.size() + 40))));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit")) {
            m_released.append(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    QList<QVariantList> inhibits() const
    {
        QMutexLocker lock(&m_mutex);
        return m_inhibits;
    }
    QList<uint> released() const
    {
        QMutexLocker lock(&m_mutex);
        return m_released;
    }

private:
    mutable QMutex m_mutex;
    QList<QVariantList> m_inhibits;
    QList<uint> m_released;
};

} // namespace

TEST(SleepInhibitorPlatformTest, ScreenSaverInhibitOverPrivateBus)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir socketFolder;
    ASSERT_TRUE(socketFolder.isValid());
    QProcess bus;
    QThread serviceThread;
    SleepInhibitorFakeScreenSaver screenSaver;
    const QString serviceName = QStringLiteral("ostrane-test-fake-screensaver");
    struct Cleanup {
        QProcess &bus;
        QThread &thread;
        const QString &name;
        ~Cleanup()
        {
            SleepInhibitor::instance().setBackend(nullptr);
            QDBusConnection::disconnectFromBus(name);
            thread.quit();
            thread.wait();
            bus.terminate();
            bus.waitForFinished(5000);
        }
    } cleanup { bus, serviceThread, serviceName };

    bus.start(daemon,
              { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:dir=") + socketFolder.path() });
    ASSERT_TRUE(bus.waitForStarted(5000));
    ASSERT_TRUE(OstraneTest::waitUntil([&bus] { return bus.canReadLine(); }, 5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    screenSaver.moveToThread(&serviceThread);
    serviceThread.start();
    QDBusConnection service = QDBusConnection::connectToBus(address, serviceName);
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              &screenSaver));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    SleepInhibitor::instance().setBackend(SleepInhibitor::createDBusBackend(address));
    CZ_AllowSleeping(false);
    CZ_AllowSleeping(false);
    EXPECT_TRUE(SleepInhibitor::instance().isHeld());
    CZ_AllowSleeping(true);
    CZ_AllowSleeping(true);
    EXPECT_FALSE(SleepInhibitor::instance().isHeld());

    ASSERT_EQ(screenSaver.inhibits().size(), 1);
    EXPECT_EQ(screenSaver.inhibits().first(),
              QVariantList({ QStringLiteral("Ostrane"), QStringLiteral("Streaming to laser") }));
    EXPECT_EQ(screenSaver.released(), QList<uint>({ 41u }));
    service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
}

#endif
