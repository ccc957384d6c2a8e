#include "machine/webapi/Connection_WebApi.h"

#include "machine/webapi/ApiClient.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QJsonObject>

namespace {

// Records what the connection asks of its client.
class RecordingClient : public WebAPI::ApiClient {
public:
    QList<QMap<QString, QVariant>> connects;
    int disconnects = 0;
    void connectToServer(const QMap<QString, QVariant> &parameters) override
    {
        connects.append(parameters);
        WebAPI::ApiClient::connectToServer(parameters);
    }
    void disconnectFromServer() override { ++disconnects; }
};

const QJsonDocument ApiDescription(QJsonObject {
    { "endpoints", QJsonObject { { "status", "/status" } } } });

QMap<QString, QVariant> target(const char *scheme, const char *host, const char *port)
{
    return { { "scheme", QString::fromLatin1(scheme) },
             { "host", QString::fromLatin1(host) },
             { "port", QString::fromLatin1(port) } };
}

TEST(ConnectionWebApiTest, ConnectsOnceWhenBothConnectAndDescriptionCameInEitherOrder)
{
    for (bool connectFirst : { true, false }) {
        SCOPED_TRACE(connectFirst ? "connect first" : "configure first");
        auto *client = new RecordingClient;
        Connection_WebApi connection(client);
        EXPECT_EQ(client->parent(), &connection);
        EXPECT_TRUE(client->isText());
        connection.SetHost(QStringLiteral("192.168.1.50"));
        if (connectFirst) {
            connection.Connect();
            EXPECT_TRUE(client->connects.isEmpty()); // nothing to connect with yet
            EXPECT_FALSE(connection.Configure(QJsonDocument(QJsonObject { { "no", 1 } })));
            EXPECT_TRUE(client->connects.isEmpty()); // a failed load leaves it pending
            EXPECT_TRUE(connection.Configure(ApiDescription));
        } else {
            EXPECT_TRUE(connection.Configure(ApiDescription));
            EXPECT_TRUE(client->connects.isEmpty());
            connection.Connect();
        }
        ASSERT_EQ(client->connects.size(), 1);
        EXPECT_EQ(client->connects.front(), target("http", "192.168.1.50", "80"));

        // New settings wait for the next connect; the description stays loaded.
        connection.SetPort(8080);
        connection.SetScheme(QStringLiteral("https"));
        EXPECT_EQ(client->connects.size(), 1);
        connection.Disconnect();
        EXPECT_EQ(client->disconnects, 1);
        connection.Connect();
        ASSERT_EQ(client->connects.size(), 2);
        EXPECT_EQ(client->connects.back(), target("https", "192.168.1.50", "8080"));
    }
}

TEST(ConnectionWebApiTest, MovesNoBytesAndRefusesATimedConnectAtOnce)
{
    auto *client = new RecordingClient;
    Connection_WebApi connection(client);
    EXPECT_TRUE(connection.Configure(ApiDescription));
    {
        OstraneTest::ManualClock clock;
        bool connected = true;
        EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] {
            connected = connection.Connect(5000);
        })) << "refused at once, not after the time-out";
        EXPECT_FALSE(connected);
    }
    EXPECT_TRUE(client->connects.isEmpty());
    EXPECT_EQ(connection.Send("G0\n", 3), 0);
    QByteArray bytes("kept");
    EXPECT_FALSE(connection.Receive(bytes));
    EXPECT_FALSE(connection.ReadLine(bytes));
    EXPECT_EQ(bytes, QByteArray("kept"));
    EXPECT_EQ(connection.GetType(), ConnectionTypes::WebApi);

    client->setConnected(true);
    EXPECT_TRUE(connection.IsConnected());
    connection.Release();
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_FALSE(connection.Configure(ApiDescription)); // shut down for good
    EXPECT_FALSE(connection.Configure(QStringLiteral(":/no/such/description.json")));
}

} // namespace
