#include "SleepInhibitor.h"

#include <QDebug>
#include <QMutexLocker>

#ifdef QT_DBUS_LIB
#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUuid>
#endif

namespace {

const char *const SleepHoldReason = "Streaming to laser";

// Stands in where the platform offers no way to hold the display awake.
class NoSleepInhibitBackend : public SleepInhibitor::Backend {
public:
    explicit NoSleepInhibitBackend(const char *why)
        : m_why(why)
    {
    }

    bool inhibit(const QString &, quint32 *) override
    {
        if (!m_logged) {
            m_logged = true;
            qInfo("Display sleep is not held off while streaming: %s", m_why);
        }
        return false;
    }
    void uninhibit(quint32) override { }

private:
    const char *m_why;
    bool m_logged = false;
};

#ifdef QT_DBUS_LIB

const char *const ScreenSaverService = "org.freedesktop.ScreenSaver";
const char *const ScreenSaverPath = "/org/freedesktop/ScreenSaver";
const char *const ScreenSaverInterface = "org.freedesktop.ScreenSaver";
// A stuck bus must not hold up the stream thread for long.
constexpr int ScreenSaverCallTimeoutMs = 3000;

// The freedesktop screen-saver inhibit. The service drops the inhibit itself
// when our bus connection closes, so a crash never leaves the screen awake.
class ScreenSaverSleepBackend : public SleepInhibitor::Backend {
public:
    explicit ScreenSaverSleepBackend(const QString &busAddress)
        : m_privateName(busAddress.isEmpty() ? QString()
                                             : QStringLiteral("OstraneSleepInhibit-%1")
                                                   .arg(QUuid::createUuid().toString(QUuid::Id128)))
        , m_connection(busAddress.isEmpty()
                           ? QDBusConnection::sessionBus()
                           : QDBusConnection::connectToBus(busAddress, m_privateName))
    {
    }

    ~ScreenSaverSleepBackend() override
    {
        if (!m_privateName.isEmpty())
            QDBusConnection::disconnectFromBus(m_privateName);
    }

    bool inhibit(const QString &reason, quint32 *cookie) override
    {
        if (!m_connection.isConnected()) {
            logOnce("there is no D-Bus session bus");
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(ScreenSaverService), QLatin1String(ScreenSaverPath),
            QLatin1String(ScreenSaverInterface), QStringLiteral("Inhibit"));
        call << QStringLiteral("Ostrane") << reason;
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, ScreenSaverCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1
            || !reply.arguments().constFirst().canConvert<uint>()) {
            logOnce(qPrintable(
                QStringLiteral("the screen saver did not answer (%1)").arg(reply.errorMessage())));
            return false;
        }
        *cookie = reply.arguments().constFirst().toUInt();
        return true;
    }

    void uninhibit(quint32 cookie) override
    {
        if (!m_connection.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(ScreenSaverService), QLatin1String(ScreenSaverPath),
            QLatin1String(ScreenSaverInterface), QStringLiteral("UnInhibit"));
        call << cookie;
        const QDBusMessage reply = m_connection.call(call, QDBus::Block, ScreenSaverCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qDebug() << "Releasing the screen-saver inhibit failed:" << reply.errorMessage();
    }

private:
    void logOnce(const char *why)
    {
        if (!m_logged.testAndSetRelaxed(0, 1))
            return;
        qInfo("Display sleep is not held off while streaming: %s", why);
    }

    QString m_privateName;
    QDBusConnection m_connection;
    QAtomicInteger<int> m_logged = 0;
};

#endif

} // namespace

SleepInhibitor &SleepInhibitor::instance()
{
    static SleepInhibitor inhibitor;
    return inhibitor;
}

void SleepInhibitor::allowSleeping(bool allow)
{
    QMutexLocker lock(&m_mutex);
    if (!m_backend)
        m_backend = createPlatformBackend();
    if (!allow && !m_held) {
        quint32 cookie = 0;
        if (m_backend->inhibit(QLatin1String(SleepHoldReason), &cookie)) {
            m_cookie = cookie;
            m_held = true;
        }
    } else if (allow && m_held) {
        m_backend->uninhibit(m_cookie);
        m_cookie = 0;
        m_held = false;
    }
}

bool SleepInhibitor::isHeld() const
{
    QMutexLocker lock(&m_mutex);
    return m_held;
}

void SleepInhibitor::setBackend(std::unique_ptr<Backend> backend)
{
    QMutexLocker lock(&m_mutex);
    if (m_held && m_backend)
        m_backend->uninhibit(m_cookie);
    m_cookie = 0;
    m_held = false;
    m_backend = std::move(backend);
}

std::unique_ptr<SleepInhibitor::Backend> SleepInhibitor::createPlatformBackend()
{
#ifdef QT_DBUS_LIB
    return createDBusBackend(QString());
#else
    return std::make_unique<NoSleepInhibitBackend>("this build has no D-Bus support");
#endif
}

std::unique_ptr<SleepInhibitor::Backend>
SleepInhibitor::createDBusBackend(const QString &busAddress)
{
#ifdef QT_DBUS_LIB
    return std::make_unique<ScreenSaverSleepBackend>(busAddress);
#else
    Q_UNUSED(busAddress);
    return nullptr;
#endif
}
