#include "machine/connection/BeaconMdns.h"

#include "BeaconTestKit.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char DebianPython[] = "/usr/bin/python3";

// Runs a python3 script with dnslib; its standard output.
QByteArray runDnslib(const QString &script, const QStringList &arguments = {})
{
    if (!QFileInfo::exists(QLatin1String(DebianPython)))
        ADD_FAILURE() << "python3 is missing: install the Debian package python3";
    QProcess python;
    python.start(QLatin1String(DebianPython),
                 QStringList { QStringLiteral("-c"), script } + arguments);
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with dnslib failed (install python3-dnslib): "
                      << python.readAllStandardError().constData();
        return QByteArray();
    }
    return python.readAllStandardOutput();
}

TEST(BeaconMdnsTest, DnslibReadsOurQueries)
{
    const QByteArray query = Beacon::mdns::buildQuery(
        { { Beacon::mdns::labels(QStringLiteral("_printer._tcp.local.")), 12 },
          { { QStringLiteral("My Printer"), QStringLiteral("_printer"), QStringLiteral("_tcp"),
              QStringLiteral("local") },
            33 } });
    EXPECT_EQ(Beacon::mdns::buildQuery({ { { "_printer", "_tcp", "local" }, 12 } }).size(),
              12 + 25);
    const QByteArray out = runDnslib(QStringLiteral(R"(
import sys, json, dnslib
d = dnslib.DNSRecord.parse(bytes.fromhex(sys.argv[1]))
print(json.dumps({"id": d.header.id, "qr": d.header.qr, "an": d.header.a,
                  "q": [[".".join(l.decode() for l in q.qname.label), int(q.qtype), int(q.qclass)]
                        for q in d.questions]}))
)"),
                                     { QString::fromLatin1(query.toHex()) });
    const QJsonObject parsed = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(parsed.value(QStringLiteral("id")).toInt(), 0);
    EXPECT_EQ(parsed.value(QStringLiteral("qr")).toInt(), 0);
    EXPECT_EQ(parsed.value(QStringLiteral("an")).toInt(), 0);
    const QJsonArray questions = parsed.value(QStringLiteral("q")).toArray();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.at(0).toArray(), (QJsonArray { "_printer._tcp.local", 12, 0x8001 }));
    EXPECT_EQ(questions.at(1).toArray(),
              (QJsonArray { "My Printer._printer._tcp.local", 33, 0x8001 }));

    // Labels are cut to 63 bytes.
    const QByteArray longLabel
        = Beacon::mdns::buildQuery({ { { QString(80, QLatin1Char('x')) }, 1 } });
    EXPECT_EQ(quint8(longLabel.at(12)), 63);
    EXPECT_EQ(longLabel.size(), 12 + 1 + 63 + 1 + 4);
}

TEST(BeaconMdnsTest, DecodesAnswersThatDnslibBuilds)
{
    const QByteArray out = runDnslib(QStringLiteral(R"(
import json, dnslib
from dnslib import DNSRecord, DNSHeader, RR, QTYPE, PTR, SRV, TXT, A, RD
S = "_printer._tcp.local."
I = "Desk Printer." + S
def msg(*rrs, qr=1):
    d = DNSRecord(DNSHeader(qr=qr, aa=1, id=0))
    for rr in rrs:
        d.add_answer(rr)
    return d.pack().hex()
full = msg(RR(S, QTYPE.PTR, rdata=PTR(I), ttl=120),
           RR(I, QTYPE.SRV, rdata=SRV(0, 0, 631, "host.local."), ttl=60),
           RR(I, QTYPE.TXT, rdata=TXT([b"a=b=c", b"flag", b"", b"rp=x"]), ttl=60),
           RR("host.local.", QTYPE.A, rdata=RD(bytes(16)), ttl=60),
           RR("host.local.", QTYPE.A, rdata=A("10.0.0.5"), ttl=60))
print(json.dumps({
  "full": full,
  "srvOnly": msg(RR(I, QTYPE.SRV, rdata=SRV(1, 2, 515, "h2.local."), ttl=33)),
  "upper": msg(RR("_PRINTER._TCP.LOCAL", QTYPE.PTR, rdata=PTR("Shop." + S), ttl=7)),
  "query": msg(RR(S, QTYPE.PTR, rdata=PTR(I), ttl=120), qr=0),
  "other": msg(RR("_ipp._tcp.local.", QTYPE.PTR, rdata=PTR("x._ipp._tcp.local."), ttl=5)),
}))
)"));
    const QJsonObject messages = QJsonDocument::fromJson(out).object();
    ASSERT_EQ(messages.size(), 5);
    auto decode = [&](const char *name) {
        return Beacon::mdns::decodeReply(
            QByteArray::fromHex(messages.value(QLatin1String(name)).toString().toLatin1()),
            QStringLiteral("_printer._tcp.local."));
    };
    const QJsonObject full = decode("full").toObject();
    EXPECT_EQ(full.value(QStringLiteral("instance")).toString(), QStringLiteral("Desk Printer"));
    EXPECT_EQ(full.value(QStringLiteral("service")).toString(),
              QStringLiteral("_printer._tcp.local"));
    EXPECT_EQ(full.value(QStringLiteral("ttl")).toInt(), 120);
    EXPECT_EQ(full.value(QStringLiteral("host")).toString(), QStringLiteral("host.local"));
    EXPECT_EQ(full.value(QStringLiteral("port")).toInt(), 631);
    EXPECT_EQ(full.value(QStringLiteral("a")).toString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(full.value(QStringLiteral("txt")).toObject(),
              (QJsonObject { { "a", "b=c" }, { "flag", "" }, { "rp", "x" } }));

    const QJsonObject srvOnly = decode("srvOnly").toObject();
    EXPECT_EQ(srvOnly.value(QStringLiteral("instance")).toString(), QStringLiteral("Desk Printer"));
    EXPECT_EQ(srvOnly.value(QStringLiteral("ttl")).toInt(), 33);
    EXPECT_EQ(srvOnly.value(QStringLiteral("host")).toString(), QStringLiteral("h2.local"));
    EXPECT_EQ(srvOnly.value(QStringLiteral("port")).toInt(), 515);
    EXPECT_FALSE(srvOnly.contains(QStringLiteral("a")));

    EXPECT_EQ(decode("upper").toObject().value(QStringLiteral("instance")).toString(),
              QStringLiteral("Shop"));
    EXPECT_TRUE(decode("query").isUndefined());
    EXPECT_TRUE(decode("other").isUndefined());

    // Every cut of a good answer is refused, never read past its end.
    const QByteArray whole
        = QByteArray::fromHex(messages.value(QStringLiteral("full")).toString().toLatin1());
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_TRUE(Beacon::mdns::decodeReply(whole.left(n), QStringLiteral("_printer._tcp.local"))
                        .isUndefined())
            << n;
}

TEST(BeaconMdnsTest, NamesFollowPointersButNotLoops)
{
    // Two pointers aimed at each other.
    QByteArray loop
        = QByteArray::fromHex("000084000000000100000000") + QByteArray::fromHex("c00ec00c");
    int offset = 12;
    QString name = QStringLiteral("unchanged");
    EXPECT_FALSE(Beacon::mdns::detail::readName(loop, offset, name));
    EXPECT_EQ(name, QStringLiteral("unchanged"));
    EXPECT_TRUE(
        Beacon::mdns::decodeReply(loop, QStringLiteral("_printer._tcp.local")).isUndefined());

    // An 80-byte label is read whole; a pointer leaves the offset after itself.
    QByteArray m(12, '\0');
    m.append(char(80)).append(QByteArray(80, 'L')).append('\0');
    m.append(QByteArray::fromHex("c00c"));
    offset = 12;
    ASSERT_TRUE(Beacon::mdns::detail::readName(m, offset, name));
    EXPECT_EQ(name, QString(80, QLatin1Char('L')));
    EXPECT_EQ(offset, 12 + 82);
    ASSERT_TRUE(Beacon::mdns::detail::readName(m, offset, name));
    EXPECT_EQ(offset, 12 + 84);
    EXPECT_EQ(name.size(), 80);

    EXPECT_TRUE(
        Beacon::mdns::detail::sameName(QStringLiteral("A.local."), QStringLiteral("a.LOCAL")));
    EXPECT_FALSE(
        Beacon::mdns::detail::sameName(QStringLiteral("a.local.."), QStringLiteral("a.local")));
    EXPECT_EQ(Beacon::mdns::labels(QStringLiteral("_printer._tcp.local.")),
              (QStringList { "_printer", "_tcp", "local" }));
}

// Records what the follow-up handler sends.
class RecordingSession : public Beacon::Session {
public:
    Beacon::Endpoint endpoint;
    QVariantMap store;
    QList<QByteArray> sent;
    Beacon::Endpoint currentEndpoint() const override { return endpoint; }
    int state() const override { return 0; }
    void setState(int) override { }
    QVariantMap &data() override { return store; }
    void startTimer(int, int) override { }
    void stopTimer(int) override { }
    bool send(quint16 port, const QByteArray &bytes, quint16 localPort) override
    {
        EXPECT_EQ(port, 5353);
        EXPECT_EQ(localPort, 0);
        sent.append(bytes);
        return true;
    }
};

TEST(BeaconMdnsTest, FollowUpAsksForWhatIsMissingAtMostEveryOneAndAHalfSeconds)
{
    const Beacon::Profile profile = Beacon::mdns::browseProfile(
        QStringLiteral("_printer._tcp.local"), QStringLiteral("printers"));
    ASSERT_TRUE(bool(profile.session));
    RecordingSession session;
    session.endpoint.properties.insert(QStringLiteral("instance"), QStringLiteral("Desk"));
    session.endpoint.lastSeenMs = 10000;
    const Beacon::PacketEvent found { int(Beacon::EndpointEvent::Found), nullptr, -1 };
    const Beacon::PacketEvent updated { int(Beacon::EndpointEvent::Updated), nullptr, -1 };
    profile.session(session, found);
    ASSERT_EQ(session.sent.size(), 1);
    const QByteArray expected
        = Beacon::mdns::buildQuery({ { { "Desk", "_printer", "_tcp", "local" }, 33 },
                                     { { "Desk", "_printer", "_tcp", "local" }, 16 } });
    EXPECT_EQ(session.sent.front(), expected);

    session.endpoint.lastSeenMs = 11499;
    profile.session(session, updated);
    EXPECT_EQ(session.sent.size(), 1);
    profile.session(session,
                    Beacon::PacketEvent { int(Beacon::EndpointEvent::Stale), nullptr, -1 });
    EXPECT_EQ(session.sent.size(), 1);
    session.endpoint.lastSeenMs = 11500;
    session.endpoint.port = 631; // now only the TXT is missing
    profile.session(session, updated);
    ASSERT_EQ(session.sent.size(), 2);
    EXPECT_EQ(session.sent.back(),
              Beacon::mdns::buildQuery({ { { "Desk", "_printer", "_tcp", "local" }, 16 } }));
    session.endpoint.properties.insert(QStringLiteral("txt"), QVariantMap());
    session.endpoint.lastSeenMs = 20000;
    profile.session(session, updated);
    EXPECT_EQ(session.sent.size(), 2);
}

// Publishes one printer with python3-zeroconf on the far end of a veth pair.
const char ZeroconfPublisher[] = R"(
import socket, sys, time
from zeroconf import IPVersion, ServiceInfo, Zeroconf
zc = Zeroconf(interfaces=[sys.argv[1]], ip_version=IPVersion.V4Only)
info = ServiceInfo("_printer._tcp.local.", "Netns Printer._printer._tcp.local.",
                   addresses=[socket.inet_aton(sys.argv[1])], port=631,
                   properties={"rp": "queue", "note": "a=b"}, server="netns-host.local.")
zc.register_service(info)
time.sleep(60)
)";

// The outer test builds a private network namespace (no real network is
// touched) and runs the inner test inside it.
TEST(BeaconMdnsNamespaceTest, FindsAZeroconfServiceInAPrivateNetwork)
{
    if (qEnvironmentVariableIsSet("OSTRANE_BEACON_NETNS")) {
        ASSERT_TRUE(Beacon::registerProfile(QStringLiteral("test.mdns"), [] {
            return Beacon::mdns::browseProfile(QStringLiteral("_printer._tcp.local."),
                                               QStringLiteral("printers"));
        }));
        Beacon::NetworkBeacon client({ QStringLiteral("test.mdns") });
        std::optional<Beacon::Endpoint> found;
        QObject::connect(&client, &Beacon::NetworkBeacon::endpointEvent,
                         [&found](const Beacon::Endpoint &e, Beacon::EndpointEvent) {
                             if (e.port != 0 && e.properties.contains(QStringLiteral("txt")))
                                 found = e;
                         });
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return found.has_value(); }, 20000));
        EXPECT_EQ(found->key, QStringLiteral("printers|10.77.0.2"));
        EXPECT_EQ(found->port, 631);
        EXPECT_EQ(found->properties.value(QStringLiteral("name")).toString(),
                  QStringLiteral("Netns Printer"));
        EXPECT_EQ(found->properties.value(QStringLiteral("host")).toString(),
                  QStringLiteral("netns-host.local"));
        const QVariantMap txt = found->properties.value(QStringLiteral("txt")).toMap();
        EXPECT_EQ(txt.value(QStringLiteral("rp")).toString(), QStringLiteral("queue"));
        EXPECT_EQ(txt.value(QStringLiteral("note")).toString(), QStringLiteral("a=b"));
        Beacon::unregisterProfile(QStringLiteral("test.mdns"));
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/bin/unshare")))
        << "unshare is missing: install the Debian package util-linux";
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/sbin/ip"))
                || QFileInfo::exists(QStringLiteral("/sbin/ip")))
        << "ip is missing: install the Debian package iproute2";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile script(dir.filePath(QStringLiteral("publish.py")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(ZeroconfPublisher);
    script.close();
    const QString setup
        = QStringLiteral("set -e; ip link set lo up; ip link add v0 type veth peer name v1;"
                         " ip addr add 10.77.0.1/24 dev v0; ip addr add 10.77.0.2/24 dev v1;"
                         " ip link set v0 multicast on up; ip link set v1 multicast on up;"
                         " %1 %2 10.77.0.2 & publisher=$!;"
                         " env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS OSTRANE_BEACON_NETNS=1 %3"
                         " --gtest_filter=BeaconMdnsNamespaceTest.* --gtest_color=no; status=$?;"
                         " kill $publisher; exit $status")
              .arg(QLatin1String(DebianPython), script.fileName(),
                   QCoreApplication::applicationFilePath());
    QProcess inner;
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QStringLiteral("/usr/bin/unshare"),
                { QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"), setup });
    ASSERT_TRUE(inner.waitForFinished(60000));
    const QByteArray output = inner.readAll();
    EXPECT_EQ(inner.exitCode(), 0)
        << output.constData() << "\n(needs python3-zeroconf, iproute2 and user namespaces)";
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace
