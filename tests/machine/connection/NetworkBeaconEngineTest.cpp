#include "machine/connection/NetworkBeaconEngine.h"

#include "BeaconTestKit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>

using namespace BeaconTest;
using Beacon::EndpointEvent;
using Beacon::NetworkIssue;

namespace {

// A profile that listens on one port and recognises {"version": "1"}.
Beacon::Profile echoProfile(quint16 port, const QString &family = QStringLiteral("echo"))
{
    Beacon::Profile p;
    p.family = family;
    p.ports = { port };
    p.match = { { { QStringLiteral("version"), QStringLiteral("1") } } };
    p.fields = { { QStringLiteral("name"), QStringLiteral("name") },
                 { QStringLiteral("port"), QStringLiteral("port") },
                 { QStringLiteral("address"), QStringLiteral("ip") },
                 { QStringLiteral("id"), QStringLiteral("id") } };
    return p;
}

Beacon::Packet packetFrom(const char *sender, const QByteArray &data, qint64 atMs,
                          int interfaceIndex = 1)
{
    Beacon::Packet packet;
    packet.data = data;
    packet.sender = QHostAddress(QLatin1String(sender));
    packet.senderPort = 4000;
    packet.receivedAtMs = atMs;
    packet.interfaceIndex = interfaceIndex;
    packet.interfaceName = QStringLiteral("if%1").arg(interfaceIndex);
    packet.interfaceAddress = QHostAddress(QStringLiteral("10.0.0.1"));
    packet.interfacePrefixLength = 24;
    return packet;
}

class EngineTest : public BeaconFixture { };

TEST_F(EngineTest, DropsItsOwnLoopedBackProbesButTakesTheSamePayloadFromAnotherPort)
{
    const quint16 port = freeUdpPort();
    const QByteArray payload = R"({"version":1,"name":"echo"})";
    int payloadCalls = 0;
    addProfile(QStringLiteral("test.echo"), [port, payload, &payloadCalls] {
        Beacon::Profile p = echoProfile(port);
        Beacon::Probe probe;
        probe.name = QStringLiteral("self");
        probe.mode = Beacon::ProbeMode::Peers;
        probe.ports = { port };
        probe.peers
            = [](const Beacon::InterfaceInfo &e) { return QList<QHostAddress> { e.address }; };
        probe.payload = [payload, &payloadCalls](const Beacon::ProbeContext &) {
            ++payloadCalls;
            return payload;
        };
        p.probes = { probe };
        return p;
    });
    Recorder seen;
    client({ QStringLiteral("test.echo") }, &seen);
    ASSERT_EQ(runDelayed(), 1);
    ASSERT_EQ(payloadCalls, 1);

    // Sent after the engine's own probe, so read after it.
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    other.writeDatagram(payload, QHostAddress::LocalHost, port);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !seen.events.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].event, EndpointEvent::Found);
    EXPECT_EQ(seen.events[0].endpoint.seenCount, 1);
    EXPECT_EQ(seen.events[0].endpoint.key, QStringLiteral("echo|127.0.0.1"));
    EXPECT_EQ(seen.events[0].endpoint.properties.value(QStringLiteral("name")),
              QStringLiteral("echo"));
}

TEST_F(EngineTest, RecognisesFieldsAndRulesAsText)
{
    addProfile(QStringLiteral("test.rules"), [] { return echoProfile(freeUdpPort()); });
    auto *c = client({ QStringLiteral("test.rules") });
    auto e = engine();
    const Beacon::Profile profile = e->profiles().value(QStringLiteral("test.rules"));
    struct Case {
        const char *name;
        const char *sender;
        QByteArray json;
        bool found;
        quint16 port;
        const char *address;
    };
    const Case cases[] = {
        { "number version", "10.0.0.2", R"({"version":1})", true, 0, "10.0.0.2" },
        { "string version", "10.0.0.3", R"({"version":"1","port":8080})", true, 8080, "10.0.0.3" },
        { "other version", "10.0.0.4", R"({"version":"2"})", false, 0, "" },
        { "no version", "10.0.0.5", R"({"name":"x"})", false, 0, "" },
        { "port as text", "10.0.0.6", R"({"version":1,"port":"80x"})", true, 0, "10.0.0.6" },
        { "port too big", "10.0.0.7", R"({"version":1,"port":70000})", true, 0, "10.0.0.7" },
        { "unparsable address", "10.0.0.8", R"({"version":1,"ip":"nowhere"})", true, 0,
          "10.0.0.8" },
        { "address on subnet", "10.0.0.9", R"({"version":1,"ip":"10.0.0.19"})", true, 0,
          "10.0.0.19" },
        { "address elsewhere", "10.0.0.10", R"({"version":1,"ip":"192.0.2.1"})", true, 0,
          "10.0.0.10" },
        { "not json", "10.0.0.11", "hello", false, 0, "" },
    };
    int ran = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Beacon::Packet packet = packetFrom(k.sender, k.json, m_clock.NowMs());
        const int before = int(c->endpoints().size());
        e->process(profile, packet);
        const QList<Beacon::Endpoint> all = c->endpoints();
        ASSERT_EQ(int(all.size()), before + (k.found ? 1 : 0));
        if (k.found) {
            const auto found = c->endpoint(QStringLiteral("echo|") + QLatin1String(k.address));
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->port, k.port);
            EXPECT_EQ(found->properties.value(QStringLiteral("sender")).toString(),
                      QLatin1String(k.sender));
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    // "*" needs a value but takes null; an empty rule takes everything.
    Beacon::Profile star = profile;
    star.match = { { { QStringLiteral("v"), QStringLiteral("*") } } };
    Beacon::Packet nullValue = packetFrom("10.0.0.30", R"({"v":null})", m_clock.NowMs());
    Beacon::Packet missing = packetFrom("10.0.0.31", R"({"w":1})", m_clock.NowMs());
    e->process(star, nullValue);
    e->process(star, missing);
    EXPECT_TRUE(c->endpoint(QStringLiteral("echo|10.0.0.30")).has_value());
    EXPECT_FALSE(c->endpoint(QStringLiteral("echo|10.0.0.31")).has_value());
    star.match = { {} };
    e->process(star, missing);
    EXPECT_TRUE(c->endpoint(QStringLiteral("echo|10.0.0.31")).has_value());
}

TEST_F(EngineTest, SightingsMergeAndDifferentIdsOnTwoInterfacesAreAmbiguous)
{
    addProfile(QStringLiteral("test.merge"), [] { return echoProfile(freeUdpPort()); });
    Recorder seen;
    auto *c = client({ QStringLiteral("test.merge") }, &seen);
    auto e = engine();
    Beacon::Profile first = e->profiles().value(QStringLiteral("test.merge"));
    Beacon::Profile second = first;
    second.id = QStringLiteral("test.other");

    Beacon::Packet a = packetFrom("10.0.0.2", R"({"version":1,"id":"A","port":80})", 100, 1);
    Beacon::Packet b = packetFrom("10.0.0.2", R"({"version":1,"id":"B","name":"n"})", 200, 2);
    e->process(first, a);
    EXPECT_FALSE(c->endpoints().value(0).ambiguous);
    e->process(second, b);
    const Beacon::Endpoint endpoint = c->endpoints().value(0);
    EXPECT_EQ(c->endpoints().size(), 1);
    EXPECT_EQ(endpoint.profile, QStringLiteral("test.other")); // the latest sighting's
    EXPECT_EQ(endpoint.port, 80); // a later sighting without a port keeps it
    EXPECT_EQ(endpoint.interfaces, (QList<int> { 1, 2 }));
    EXPECT_EQ(endpoint.seenCount, 2);
    EXPECT_EQ(endpoint.firstSeenMs, 100);
    EXPECT_EQ(endpoint.lastSeenMs, 200);
    EXPECT_TRUE(endpoint.ambiguous);
    ASSERT_EQ(seen.events.size(), 2u);
    EXPECT_EQ(seen.events[1].event, EndpointEvent::Updated);
}

// Machines announce themselves every second or faster: a repeat that
// changes nothing is no event, a change is one, and so is a return from
// stale.
TEST_F(EngineTest, OneEventPerNewOrChangedMachine)
{
    addProfile(QStringLiteral("test.repeat"), [] { return echoProfile(freeUdpPort()); });
    Recorder seen;
    client({ QStringLiteral("test.repeat") }, &seen);
    auto e = engine();
    const Beacon::Profile profile = e->profiles().value(QStringLiteral("test.repeat"));
    struct Step {
        const char *sender;
        const char *json;
        int events; // events after this step, in all
        EndpointEvent last;
    };
    const Step steps[] = {
        { "10.0.0.2", R"({"version":1,"name":"a"})", 1, EndpointEvent::Found },
        { "10.0.0.2", R"({"version":1,"name":"a"})", 1, EndpointEvent::Found },
        { "10.0.0.3", R"({"version":1,"name":"b"})", 2, EndpointEvent::Found },
        { "10.0.0.2", R"({"version":1,"name":"a"})", 2, EndpointEvent::Found },
        { "10.0.0.3", R"({"version":1,"name":"b"})", 2, EndpointEvent::Found },
        { "10.0.0.2", R"({"version":1,"name":"renamed"})", 3, EndpointEvent::Updated },
        { "10.0.0.2", R"({"version":1,"name":"renamed"})", 3, EndpointEvent::Updated },
    };
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(ran);
        for (int repeat = 0; repeat < 50; ++repeat) {
            m_clock.Advance(20);
            Beacon::Packet packet = packetFrom(step.sender, step.json, m_clock.NowMs());
            e->process(profile, packet);
        }
        ASSERT_EQ(int(seen.events.size()), step.events);
        EXPECT_EQ(seen.events.back().event, step.last);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(steps)));
}

TEST_F(EngineTest, SilentEndpointsGoStaleThenLostOnTheTick)
{
    addProfile(QStringLiteral("test.age"), [] { return echoProfile(freeUdpPort()); });
    Recorder seen;
    auto *c = client({ QStringLiteral("test.age") }, &seen);
    auto e = engine();
    const Beacon::Profile profile = e->profiles().value(QStringLiteral("test.age"));
    const qint64 start = m_clock.NowMs();
    Beacon::Packet packet = packetFrom("10.0.0.2", R"({"version":1})", start);
    e->process(profile, packet);

    // The tick runs once a second from some phase after the sighting.
    m_clock.Advance(400);
    qint64 staleAt = -1;
    qint64 lostAt = -1;
    for (int i = 0; i < 45 && lostAt < 0; ++i) {
        e->tick();
        for (const auto &s : seen.events) {
            if (s.event == EndpointEvent::Stale && staleAt < 0)
                staleAt = m_clock.NowMs() - start;
            if (s.event == EndpointEvent::Lost && lostAt < 0)
                lostAt = m_clock.NowMs() - start;
        }
        m_clock.Advance(1000);
    }
    EXPECT_GE(staleAt, 12000);
    EXPECT_LT(staleAt, 13000);
    EXPECT_GE(lostAt, 36000);
    EXPECT_LT(lostAt, 37000);
    EXPECT_TRUE(c->endpoints().isEmpty());

    // Both thresholds passed at one tick: Stale, then Lost, in that tick.
    seen.events.clear();
    Beacon::Packet again = packetFrom("10.0.0.3", R"({"version":1})", m_clock.NowMs());
    e->process(profile, again);
    m_clock.Advance(40000);
    e->tick();
    ASSERT_EQ(seen.events.size(), 3u);
    EXPECT_EQ(seen.events[1].event, EndpointEvent::Stale);
    EXPECT_EQ(seen.events[2].event, EndpointEvent::Lost);
}

TEST_F(EngineTest, ARebuildDropsRoundsStillWaitingForTheirDelay)
{
    int sent = 0;
    QList<int> attempts;
    addProfile(QStringLiteral("test.rounds"), [&sent, &attempts] {
        Beacon::Profile p = echoProfile(freeUdpPort());
        Beacon::Probe probe;
        probe.mode = Beacon::ProbeMode::Peers;
        probe.ports = { 9 };
        probe.delays = { 0, 150, 375 };
        probe.tokenMode = Beacon::TokenMode::PerScan;
        probe.peers = [](const Beacon::InterfaceInfo &) {
            return QList<QHostAddress> { QHostAddress::LocalHost };
        };
        probe.payload = [&sent, &attempts](const Beacon::ProbeContext &context) {
            ++sent;
            attempts.append(context.attempt);
            return QByteArray();
        };
        p.probes = { probe };
        return p;
    });
    client({ QStringLiteral("test.rounds") });
    ASSERT_EQ(m_delayed.size(), 3u);
    engine()->rebuild(); // the interfaces changed before the rounds were due
    EXPECT_EQ(runDelayed(), 6);
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(attempts, (QList<int> { 0, 1, 2 }));
}

TEST_F(EngineTest, TokensArePerScanOrPerDatagramAndLiveFromTheirLastUse)
{
    QList<quint32> tokens;
    auto makeProbe = [&tokens](Beacon::TokenMode mode) {
        Beacon::Probe probe;
        probe.mode = Beacon::ProbeMode::Peers;
        probe.ports = { 9, 10 };
        probe.tokenMode = mode;
        probe.delays = { 0, 150 };
        probe.tokenLifetimeMs = 15000;
        probe.peers = [](const Beacon::InterfaceInfo &) {
            return QList<QHostAddress> { QHostAddress::LocalHost };
        };
        probe.payload = [&tokens](const Beacon::ProbeContext &context) {
            tokens.append(context.token.value_or(0));
            return QByteArray();
        };
        return probe;
    };
    addProfile(QStringLiteral("test.tokens"), [makeProbe] {
        Beacon::Profile p = echoProfile(freeUdpPort());
        p.probes
            = { makeProbe(Beacon::TokenMode::PerScan), makeProbe(Beacon::TokenMode::PerDatagram) };
        return p;
    });
    client({ QStringLiteral("test.tokens") });
    auto e = engine();
    runDelayed(); // runs [scan0 round0, scan0 round1, scan1 round0, scan1 round1] in order
    ASSERT_EQ(tokens.size(), 8);
    const QList<quint32> perScan = tokens.mid(0, 4);
    EXPECT_EQ(QSet<quint32>(perScan.cbegin(), perScan.cend()).size(), 1);
    const QList<quint32> perDatagram = tokens.mid(4, 4);
    EXPECT_EQ(QSet<quint32>(perDatagram.cbegin(), perDatagram.cend()).size(), 4);
    EXPECT_FALSE(tokens.contains(0u));

    // Each round that uses the scan's token renews it.
    e->scan(QStringLiteral("test.tokens"), 0);
    auto rounds = std::move(m_delayed);
    m_delayed.clear();
    ASSERT_EQ(rounds.size(), 2u);
    rounds[0].second();
    const quint32 token = tokens.last();
    m_clock.Advance(10000);
    rounds[1].second();
    m_clock.Advance(14000);
    e->tick();
    EXPECT_TRUE(e->hasLiveToken(QStringLiteral("test.tokens"), token));
    m_clock.Advance(2000);
    e->tick();
    EXPECT_FALSE(e->hasLiveToken(QStringLiteral("test.tokens"), token));
}

TEST_F(EngineTest, ClientsShareOneEngineAndALateClientGetsReplaysInKeyOrder)
{
    addProfile(QStringLiteral("test.share"), [] { return echoProfile(freeUdpPort()); });
    addProfile(QStringLiteral("test.extra"),
               [] { return echoProfile(freeUdpPort(), QStringLiteral("extra")); });
    Recorder first;
    auto *a = client({ QStringLiteral("test.share"), QStringLiteral("test.extra") }, &first);
    auto e = engine();
    const Beacon::Profile profile = e->profiles().value(QStringLiteral("test.share"));
    for (const char *sender : { "10.0.0.9", "10.0.0.10", "10.0.0.2" }) {
        Beacon::Packet packet = packetFrom(sender, R"({"version":1})", m_clock.NowMs());
        e->process(profile, packet);
    }
    const QList<QUdpSocket *> socketsBefore = [&] {
        QList<QUdpSocket *> list;
        for (const auto &s : e->sockets())
            list.append(s.socket);
        return list;
    }();
    first.events.clear();

    auto late
        = std::make_unique<Beacon::NetworkBeacon>(QStringList { QStringLiteral("TEST.SHARE") });
    Recorder second;
    second.listen(late.get());
    EXPECT_TRUE(late->endpoints().isEmpty()); // not attached before the next pass
    QCoreApplication::processEvents();
    EXPECT_EQ(Beacon::NetworkBeacon::Engine::acquire().get(), e.get());
    ASSERT_EQ(second.events.size(), 3u);
    QStringList keys;
    for (const auto &s : second.events) {
        EXPECT_EQ(s.event, EndpointEvent::Found);
        keys.append(s.endpoint.key);
    }
    EXPECT_EQ(keys, (QStringList { "echo|10.0.0.10", "echo|10.0.0.2", "echo|10.0.0.9" }));
    EXPECT_TRUE(first.events.empty());
    int same = 0;
    for (const auto &s : e->sockets())
        same += socketsBefore.contains(s.socket) ? 1 : 0;
    EXPECT_EQ(same, socketsBefore.size()); // no rebuild: nothing new was wanted

    // Dropping the first client drops only what nobody else wants.
    m_clients.clear();
    (void)a;
    settle();
    EXPECT_EQ(e->profiles().keys(), QStringList { QStringLiteral("test.share") });
    EXPECT_EQ(late->endpoints().size(), 3);

    // The last client gone, the engine shuts down; a new one starts empty.
    late.reset();
    e.reset();
    settle();
    auto *fresh = client({ QStringLiteral("test.share") });
    EXPECT_TRUE(fresh->endpoints().isEmpty());
}

TEST_F(EngineTest, ReportsSilenceOncePerQuietSpell)
{
    const quint16 port = freeUdpPort();
    addProfile(QStringLiteral("test.quiet"), [port] { return echoProfile(port); });
    Recorder seen;
    client({ QStringLiteral("test.quiet") }, &seen);
    auto e = engine();
    m_clock.Advance(60000);
    e->tick();
    EXPECT_EQ(seen.issueCount(NetworkIssue::NoTraffic), 0); // exactly a minute is not yet silence
    m_clock.Advance(1000);
    e->tick();
    e->tick();
    EXPECT_EQ(seen.issueCount(NetworkIssue::NoTraffic), 1);

    // Traffic comes back: the next tick clears the flag, and a new spell reports again.
    QUdpSocket peer;
    peer.writeDatagram(R"({"version":1})", QHostAddress::LocalHost, port);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !seen.events.empty(); }));
    e->tick();
    EXPECT_EQ(seen.issueCount(NetworkIssue::NoTraffic), 1);
    m_clock.Advance(61000);
    e->tick();
    e->tick();
    EXPECT_EQ(seen.issueCount(NetworkIssue::NoTraffic), 2);
}

TEST_F(EngineTest, APortTakenElsewhereFailsOncePerProfileUsingIt)
{
    QUdpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder.localPort();
    addProfile(QStringLiteral("test.bind1"), [port] { return echoProfile(port); });
    addProfile(QStringLiteral("test.bind2"), [port] { return echoProfile(port); });
    Recorder seen;
    client({ QStringLiteral("test.bind*") }, &seen);
    EXPECT_EQ(seen.issueCount(NetworkIssue::BindFailed), 2);
    EXPECT_EQ(engine()->listenSocket(port), nullptr);
    EXPECT_NE(engine()->anySocket(), nullptr);
    EXPECT_EQ(seen.issueCount(NetworkIssue::NoInterfaces), 1); // only loopback entries here
}

TEST_F(EngineTest, ARestartedSessionTimerReplacesTheEarlierOne)
{
    QList<int> fired;
    addProfile(QStringLiteral("test.session"), [&fired] {
        Beacon::Profile p = echoProfile(freeUdpPort());
        p.session = [&fired](Beacon::Session &session, const Beacon::PacketEvent &event) {
            if (event.kind == int(EndpointEvent::Found)) {
                session.startTimer(7, 0);
                session.startTimer(7, 0);
                session.setState(3);
            } else if (event.kind == Beacon::PacketEventTimer) {
                fired.append(event.timerId * 10 + session.state());
            }
        };
        return p;
    });
    client({ QStringLiteral("test.session") });
    auto e = engine();
    Beacon::Packet packet = packetFrom("10.0.0.2", R"({"version":1})", m_clock.NowMs());
    e->process(e->profiles().value(QStringLiteral("test.session")), packet);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !fired.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, QList<int> { 73 });
}

} // namespace
