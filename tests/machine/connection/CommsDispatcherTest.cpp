#include "machine/connection/CommsDispatcher.h"

#include "machine/connection/CommsDelegate.h"
#include "machine/connection/Connection_TCP.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Frames are lines "<code> <payload>\n"; the payload "nak" is refused.
class LineDelegate : public czmq::CommsDelegate {
public:
    std::atomic<int> notified { 0 };

    void parse(const QByteArray &bytes, QList<czmq::CommsResponse> &responses) override
    {
        m_buffer += bytes;
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            czmq::CommsResponse response;
            response.own = 7;
            response.code = quint16(line.left(space).toUInt());
            response.payload = space < 0 ? QByteArray() : line.mid(space + 1);
            responses.append(response);
        }
    }
    void notify(const czmq::CommsResponse &) override { ++notified; }
    quint8 verdict(const czmq::CommsResponse &response) override
    {
        return response.payload == "nak" ? 1 : 0;
    }

private:
    QByteArray m_buffer;
};

czmq::CommsRequest request(const char *line, quint16 code, qint64 timeoutMs = -1, int retries = 0)
{
    czmq::CommsRequest r;
    r.data = QByteArray(line) + '\n';
    r.expectedCode = code;
    r.timeoutMs = timeoutMs;
    r.retries = retries;
    return r;
}

// A dispatcher over a real loopback TCP connection to a peer the test
// scripts line by line; timeouts run on the test's clock.
class CommsDispatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_peer.reset(m_server.nextPendingConnection());
            m_peer->setParent(nullptr);
        });
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        m_tcp.SetTargetPorts(m_server.serverPort(), m_server.serverPort());
        m_tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_tcp.Connect(10) && m_peer; }));
        m_delegate = new LineDelegate;
        m_dispatcher = std::make_unique<czmq::CommsDispatcher>(m_tcp, m_delegate);
        m_dispatcher->start();
    }
    void TearDown() override
    {
        m_dispatcher.reset();
        m_tcp.Release();
    }

    // Lines the peer has received so far.
    QList<QByteArray> lines()
    {
        if (m_peer)
            m_received += m_peer->readAll();
        QList<QByteArray> all = m_received.split('\n');
        all.removeLast();
        return all;
    }
    bool waitForLines(int count)
    {
        return OstraneTest::waitUntil([&] { return lines().size() >= count; });
    }
    void reply(const QByteArray &line)
    {
        m_peer->write(line + '\n');
        m_peer->flush();
    }
    int waitForStatus(quint64 id, czmq::CommsResponse &out)
    {
        int status = czmq::CommsDispatcher::Pending;
        OstraneTest::waitUntil([&] {
            status = m_dispatcher->claim(id, out);
            return status != czmq::CommsDispatcher::Pending;
        });
        return status;
    }

    OstraneTest::ManualClock m_clock;
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_peer;
    QByteArray m_received;
    Connection_TCP m_tcp;
    LineDelegate *m_delegate = nullptr;
    std::unique_ptr<czmq::CommsDispatcher> m_dispatcher;
};

TEST_F(CommsDispatcherTest, RepliesEndTheirRequestByCodeWithTheDelegatesVerdict)
{
    const quint64 first = m_dispatcher->pushAndTrack(request("first", 5));
    const quint64 second = m_dispatcher->pushAndTrack(request("second", 6));
    ASSERT_TRUE(waitForLines(1));
    EXPECT_EQ(lines(), QList<QByteArray> { "first" }); // the second waits its turn
    reply("9 stray");
    reply("0 zero"); // code 0 never matches
    reply("5 hello");
    czmq::CommsResponse out;
    EXPECT_EQ(waitForStatus(first, out), czmq::CommsDispatcher::Accepted);
    EXPECT_EQ(out.code, 5);
    EXPECT_EQ(out.own, 7);
    EXPECT_EQ(out.payload, QByteArray("hello"));
    EXPECT_EQ(m_dispatcher->claim(first, out), czmq::CommsDispatcher::Unknown); // claimed once

    ASSERT_TRUE(waitForLines(2));
    reply("6 nak");
    EXPECT_EQ(waitForStatus(second, out), 2); // verdict 1 + 1
    EXPECT_EQ(m_delegate->notified.load(), 4);

    // Requests that await nothing go out back to back; a tracked one of
    // them stays pending until discarded.
    m_dispatcher->push(request("a", 0));
    m_dispatcher->push(request("b", 0));
    const quint64 silent = m_dispatcher->pushAndTrack(request("c", 0));
    ASSERT_TRUE(waitForLines(5));
    EXPECT_EQ(lines().mid(2), (QList<QByteArray> { "a", "b", "c" }));
    EXPECT_EQ(m_dispatcher->claim(silent, out), czmq::CommsDispatcher::Pending);
    EXPECT_TRUE(m_dispatcher->discard(silent));
    EXPECT_EQ(m_dispatcher->claim(silent, out), czmq::CommsDispatcher::Unknown);
}

TEST_F(CommsDispatcherTest, SilenceIsRetriedThenTimesOutAndTheQueueMovesOn)
{
    const quint64 id = m_dispatcher->pushAndTrack(request("poll", 5, 100, 2));
    const quint64 next = m_dispatcher->pushAndTrack(request("next", 6, 100));
    czmq::CommsResponse out;
    for (int sent = 1; sent <= 3; ++sent) {
        SCOPED_TRACE(sent);
        ASSERT_TRUE(waitForLines(sent));
        EXPECT_EQ(lines().value(sent - 1), QByteArray("poll")); // the same request again
        EXPECT_EQ(m_dispatcher->claim(id, out), czmq::CommsDispatcher::Pending);
        m_clock.Advance(99);
        QThread::yieldCurrentThread();
        EXPECT_EQ(lines().size(), sent);
        m_clock.Advance(1);
    }
    EXPECT_EQ(waitForStatus(id, out), czmq::CommsDispatcher::TimedOut);
    ASSERT_TRUE(waitForLines(4));
    EXPECT_EQ(lines().value(3), QByteArray("next"));
    reply("6 done");
    EXPECT_EQ(waitForStatus(next, out), czmq::CommsDispatcher::Accepted);
}

TEST_F(CommsDispatcherTest, CancelMissesTheRequestInFlightButCancelAllMarksIt)
{
    const quint64 inFlight = m_dispatcher->pushAndTrack(request("busy", 5));
    ASSERT_TRUE(waitForLines(1));
    const quint64 queued = m_dispatcher->pushAndTrack(request("queued", 5));
    const quint64 later = m_dispatcher->pushAndTrack(request("later", 5));
    EXPECT_TRUE(m_dispatcher->busy());
    EXPECT_FALSE(m_dispatcher->cancel(inFlight));
    EXPECT_FALSE(m_dispatcher->cancel(0));
    EXPECT_TRUE(m_dispatcher->cancel(queued));
    czmq::CommsResponse out;
    EXPECT_EQ(m_dispatcher->claim(queued, out), czmq::CommsDispatcher::Cancelled);
    m_dispatcher->cancelAll();
    EXPECT_EQ(m_dispatcher->claim(inFlight, out), czmq::CommsDispatcher::Cancelled);
    EXPECT_EQ(m_dispatcher->claim(later, out), czmq::CommsDispatcher::Cancelled);
    EXPECT_FALSE(m_dispatcher->busy());

    // A lost connection cancels what is pending.
    const quint64 orphan = m_dispatcher->pushAndTrack(request("orphan", 5));
    ASSERT_TRUE(waitForLines(2));
    m_peer->abort();
    m_server.close();
    EXPECT_EQ(waitForStatus(orphan, out), czmq::CommsDispatcher::Cancelled);
}

TEST_F(CommsDispatcherTest, PushAndWaitReturnsOnReplyTimeoutOrCancel)
{
    auto waitIn = [this](czmq::CommsRequest r, unsigned long long timeoutMs) {
        return std::async(std::launch::async, [this, r, timeoutMs] {
            czmq::CommsResponse out;
            return m_dispatcher->pushAndWait(r, out, timeoutMs);
        });
    };
    auto answered = waitIn(request("ask", 5), 0);
    ASSERT_TRUE(waitForLines(1));
    reply("5 yes");
    EXPECT_TRUE(answered.get());

    // No limit of its own: the request's timeout ends the wait.
    auto unanswered = waitIn(request("ask again", 5, 50), 0);
    ASSERT_TRUE(waitForLines(2));
    m_clock.Advance(50);
    ASSERT_EQ(unanswered.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(unanswered.get());

    // Queued behind a busy request past its own limit: cancelled, false.
    auto blocker = waitIn(request("block", 5), 0);
    ASSERT_TRUE(waitForLines(3));
    auto queued = waitIn(request("behind", 6), 200);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_dispatcher->busy(); }));
    m_clock.Advance(200);
    ASSERT_EQ(queued.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(queued.get());
    reply("5 ok");
    EXPECT_TRUE(blocker.get());

    czmq::CommsResponse out;
    EXPECT_FALSE(m_dispatcher->pushAndWait(request("nothing awaited", 0), out, 0));
}

TEST_F(CommsDispatcherTest, IdsSkipZeroWhenTheCounterWraps)
{
    m_dispatcher->setNextIdForTest(std::numeric_limits<quint64>::max());
    const quint64 last = m_dispatcher->pushAndTrack(request("x", 0));
    const quint64 wrapped = m_dispatcher->pushAndTrack(request("y", 0));
    EXPECT_EQ(last, std::numeric_limits<quint64>::max());
    EXPECT_EQ(wrapped, 1u);
}

} // namespace
