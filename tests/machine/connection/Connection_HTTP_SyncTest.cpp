#include "machine/connection/Connection_HTTP_Sync.h"

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

namespace {

// A python3 peer on 127.0.0.1: answers every request with what it saw, as
// JSON; multipart bodies are read with the email package's parser. A path
// starting with /slow answers after two seconds.
const char *const kHttpPeerScript = R"PY(
import email.parser, email.policy, http.server, json, sys, time, urllib.parse

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def answer(self, body):
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith('/slow'):
            time.sleep(2)
        if url.path.startswith('/trickle'):
            self.send_response(200)
            self.send_header('Content-Length', '1000')
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b'x')
                self.wfile.flush()
                time.sleep(0.2)
            return
        if url.path.startswith('/endless'):
            self.send_response(200)
            self.end_headers()
            block = b'y' * 65536
            for _ in range(100000):
                self.wfile.write(block)
            return
        seen = {'method': self.command, 'path': url.path, 'rawpath': self.path,
                'query': urllib.parse.parse_qsl(url.query),
                'type': self.headers.get('Content-Type', '')}
        if seen['type'].startswith('multipart/'):
            head = 'Content-Type: ' + seen['type'] + '\r\n\r\n'
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                head.encode() + body)
            seen['parts'] = [{'filename': p.get_filename(), 'name': p.get_param('name', header='content-disposition'),
                              'size': len(p.get_payload(decode=True))} for p in message.iter_parts()]
        elif body:
            seen['json'] = json.loads(body)
        data = json.dumps(seen).encode()
        self.send_response(200)
        self.send_header('Content-Type', 'application/json')
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_GET(self):
        self.answer(b'')
    def do_DELETE(self):
        self.answer(b'')
    def do_POST(self):
        self.answer(self.rfile.read(int(self.headers.get('Content-Length', 0))))

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class HttpPeerTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"),
                                                              { QStringLiteral("/usr/bin") });
        ASSERT_FALSE(python.isEmpty()) << "python3 is missing: install the Debian package python3";
        const QString script = writeFile(QStringLiteral("peer.py"), kHttpPeerScript);
        m_peer.start(python, { script });
        ASSERT_TRUE(m_peer.waitForReadyRead(10000)) << m_peer.readAllStandardError().constData();
        m_port = m_peer.readLine().trimmed().toInt();
        ASSERT_GT(m_port, 0);
        m_http.SetTargetAddress(QStringLiteral("127.0.0.1:%1").arg(m_port));
    }
    void TearDown() override
    {
        m_peer.kill();
        m_peer.waitForFinished(3000);
        TempFolderTest::TearDown();
    }

    static QJsonObject seen(QNetworkReply *reply)
    {
        return reply ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
    }

    QProcess m_peer;
    int m_port = 0;
    Connection_HTTP_Sync m_http;
};

} // namespace

TEST(ConnectionHTTPSyncTest, UrlsKeepTheBaseAndEncodePathSegments)
{
    Connection_HTTP_Sync http;
    http.SetTargetAddress(QStringLiteral("10.0.0.5:8080"));
    EXPECT_EQ(http.GetUrl("api/state").toString(),
              QStringLiteral("http://10.0.0.5:8080/api/state"));
    EXPECT_EQ(http.GetUrl("http://10.0.0.5:8080/x?y=1").toString(),
              QStringLiteral("http://10.0.0.5:8080/x?y=1"));
    EXPECT_EQ(http.GetUrl("/files/a b?#.gc").toString(QUrl::FullyEncoded),
              QStringLiteral("http://10.0.0.5:8080//files/a%20b%3F%23.gc"));
    EXPECT_FALSE(http.IsConnected());
    EXPECT_FALSE(http.Connect(1000));
    EXPECT_EQ(http.Send("x", 1), 0);

    EXPECT_EQ(Connection_HTTP_Sync_Private::FileDisposition("file", "a\"b\r\nc.gc"),
              QByteArray("form-data; name=\"file\"; filename=\"a\\\"bc.gc\""));
}

TEST_F(HttpPeerTest, RequestsCarryTheirQueryAndBodies)
{
    const QJsonObject get = seen(m_http.APIGet("state", { { "zeta", "1" }, { "alpha", "2 3" } }));
    EXPECT_EQ(get.value("rawpath").toString(), QStringLiteral("/state?alpha=2%203&zeta=1"));

    const QJsonObject post = seen(
        m_http.APIPost("cmd",
                       QMap<QString, QVariant> {
                           { "text", QStringLiteral("G0") }, { "n", 5 }, { "flag", true } }));
    EXPECT_EQ(post.value("json").toObject(), (QJsonObject { { "text", "G0" }, { "n", 5 } }));

    const QJsonObject file = seen(m_http.APIPostFile("upload", "job \"1\"\r\n.gc", "G0 X1\n"));
    const QJsonArray parts = file.value("parts").toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), QStringLiteral("job \"1\".gc"));
    EXPECT_EQ(parts.at(0).toObject().value("name").toString(), QStringLiteral("data"));
    EXPECT_EQ(parts.at(0).toObject().value("size").toInt(), 6);

    EXPECT_EQ(seen(m_http.APIDelete("files/x")).value("method").toString(),
              QStringLiteral("DELETE"));
}

TEST_F(HttpPeerTest, OneShotPostTimeOutThenTheDefaultAgain)
{
    m_http.setNextPostTimeout(5000);
    ASSERT_NE(m_http.APIPost("a", QJsonObject {}), nullptr);
    EXPECT_EQ(m_http.LastRequestTimeoutMs(), 5000);
    ASSERT_NE(m_http.APIPost("b", QJsonObject {}), nullptr);
    EXPECT_EQ(m_http.LastRequestTimeoutMs(), 120000);
}

TEST_F(HttpPeerTest, SecondUploadReportsTheFirstAsFailedThenItsOwnResult)
{
    const QString local = writeFile(QStringLiteral("job \"a\".nc"), QByteArray(1000, 'g'));
    QSignalSpy finished(&m_http, &Connection_HTTP_Sync::asyncUploadFinished);
    m_http.APIPostFileAsync("slow/upload", local);
    m_http.APIPostFileAsync("upload", local);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return finished.size() >= 2; }, 10000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(finished.at(0).at(1).toString().isEmpty());
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    EXPECT_TRUE(finished.at(1).at(1).toString().isEmpty());

    m_http.APIPostFileAsync("upload", path(QStringLiteral("missing.nc")));
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return finished.size() >= 3; }));
    EXPECT_FALSE(finished.at(2).at(0).toBool());
    EXPECT_TRUE(
        finished.at(2).at(1).toString().startsWith(QStringLiteral("Failed to open file: ")));
}

// A peer that sends a byte now and then never trips the transfer time-out;
// one that never stops sending would fill the memory. Both requests end, in
// about their time-out and at the size cap.
TEST_F(HttpPeerTest, TricklingAndEndlessRepliesAreEnded)
{
    QElapsedTimer clock;
    clock.start();
    m_http.setNextPostTimeout(1500);
    QNetworkReply *reply = m_http.APIPost("/trickle", QJsonObject { { "a", 1 } });
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_LT(clock.elapsed(), 20000);

    m_http.setMaxReplyBytes(1024 * 1024);
    reply = m_http.APIGet(QByteArray("/endless"));
    ASSERT_NE(reply, nullptr);
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    EXPECT_LE(reply->bytesAvailable(), 4 * 1024 * 1024);

    // The link still works afterwards.
    reply = m_http.APIGet(QByteArray("/after"));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(seen(reply).value(QStringLiteral("path")).toString(), QStringLiteral("/after"));
}
