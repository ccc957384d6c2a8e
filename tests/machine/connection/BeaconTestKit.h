#pragma once

// A world for discovery tests: loopback-only interface entries, a manual
// clock, delayed probe rounds that run only when the test says, runtime
// profiles that are unregistered afterwards, and engine teardown.

#include "machine/connection/BeaconRegistry.h"
#include "machine/connection/NetworkBeacon.h"
#include "machine/connection/NetworkBeaconEngine.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <functional>
#include <memory>
#include <vector>

namespace BeaconTest {

inline Beacon::InterfaceInfo loopbackEntry(const char *address = "127.0.0.1")
{
    Beacon::InterfaceInfo entry;
    const QNetworkInterface lo = QNetworkInterface::interfaceFromName(QStringLiteral("lo"));
    entry.index = lo.isValid() ? lo.index() : 1;
    entry.name = QStringLiteral("lo");
    entry.humanReadableName = QStringLiteral("lo");
    entry.address = QHostAddress(QLatin1String(address));
    entry.prefixLength = 8;
    return entry;
}

// A port nobody listens on at the moment.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Events a client saw, in order.
struct Recorder {
    struct Seen {
        Beacon::Endpoint endpoint;
        Beacon::EndpointEvent event;
    };
    std::vector<Seen> events;
    std::vector<std::pair<QString, Beacon::NetworkIssue>> issues;

    void listen(Beacon::NetworkBeacon *client)
    {
        QObject::connect(client, &Beacon::NetworkBeacon::endpointEvent,
                         [this](const Beacon::Endpoint &e, Beacon::EndpointEvent ev) {
                             events.push_back({ e, ev });
                         });
        QObject::connect(client, &Beacon::NetworkBeacon::networkIssue,
                         [this](const QString &id, Beacon::NetworkIssue issue, const QString &) {
                             issues.emplace_back(id, issue);
                         });
    }
    int count(Beacon::EndpointEvent kind) const
    {
        return int(std::count_if(events.begin(), events.end(),
                                 [kind](const Seen &s) { return s.event == kind; }));
    }
    int issueCount(Beacon::NetworkIssue kind) const
    {
        return int(std::count_if(issues.begin(), issues.end(),
                                 [kind](const auto &s) { return s.second == kind; }));
    }
};

class BeaconFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Beacon::detail::setInterfaceSource([this] { return m_entries; });
        Beacon::detail::setDelayScheduler([this](int delayMs, std::function<void()> work) {
            m_delayed.push_back({ delayMs, std::move(work) });
        });
    }

    void TearDown() override
    {
        m_clients.clear();
        settle();
        for (const QString &name : std::as_const(m_registered))
            Beacon::unregisterProfile(name);
        Beacon::detail::setInterfaceSource(nullptr);
        Beacon::detail::setDelayScheduler(nullptr);
    }

    // Registers a runtime profile for this test only.
    void addProfile(const QString &name, std::function<Beacon::Profile()> factory)
    {
        ASSERT_TRUE(Beacon::registerProfile(name, std::move(factory))) << name.toStdString();
        m_registered.append(name);
    }

    // A client that is attached when this returns.
    Beacon::NetworkBeacon *client(const QStringList &patterns, Recorder *recorder = nullptr)
    {
        m_clients.push_back(std::make_unique<Beacon::NetworkBeacon>(patterns));
        Beacon::NetworkBeacon *c = m_clients.back().get();
        if (recorder)
            recorder->listen(c);
        QCoreApplication::processEvents();
        return c;
    }

    std::shared_ptr<Beacon::NetworkBeacon::Engine> engine() const
    {
        return Beacon::NetworkBeacon::Engine::acquire();
    }

    // Runs the probe rounds that were due; returns how many ran.
    int runDelayed()
    {
        auto due = std::move(m_delayed);
        m_delayed.clear();
        for (auto &item : due)
            item.second();
        return int(due.size());
    }

    // Lets queued work (attach, reconcile, deferred deletion) run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    OstraneTest::ManualClock m_clock;
    QList<Beacon::InterfaceInfo> m_entries { loopbackEntry() };
    std::vector<std::pair<int, std::function<void()>>> m_delayed;
    std::vector<std::unique_ptr<Beacon::NetworkBeacon>> m_clients;
    QStringList m_registered;
};

} // namespace BeaconTest
