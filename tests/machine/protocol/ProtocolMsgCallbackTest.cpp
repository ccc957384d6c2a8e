#include "machine/protocol/ProtocolMsgCallback.h"

#include "TestSupport.h"

#include <QList>

namespace {

class RecordingSink : public ProtocolMsgCallback {
public:
    using ProtocolMsgCallback::ProtocolMessage;
    void ProtocolMessage(int kind, const QString &text) override
    {
        messages.append({ kind, text });
    }
    QList<std::pair<int, QString>> messages;
};

} // namespace

TEST(ProtocolMsgCallbackTest, UnprintableBytesAreEscaped)
{
    const std::pair<QByteArray, QString> cases[] = {
        { QByteArray("ok\r\n"), QStringLiteral("ok\\x0D\n") },
        { QByteArray(), QString() },
        { QByteArray("abc"), QStringLiteral("abc") },
        { QByteArray("a\tb"), QStringLiteral("a\tb") },
        { QByteArray("\x7F", 1), QStringLiteral("\\x7F") },
        { QByteArray("\x00", 1), QStringLiteral("\\x00") },
        { QByteArray("\x1B[", 2), QStringLiteral("\\x1B[") },
        { QByteArray("caf\xC3\xA9", 5), QStringLiteral("caf\\xC3\\xA9") },
    };
    for (const auto &[bytes, expected] : cases) {
        SCOPED_TRACE(bytes.toHex().constData());
        EXPECT_EQ(ProtocolMsgCallback::EscapeUnprintable(bytes), expected);
    }
}

TEST(ProtocolMsgCallbackTest, ByteFormPassesTheEscapedTextWithItsKind)
{
    RecordingSink sink;
    sink.ProtocolMessage(2, QByteArray("ALARM:1\r"));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.at(0).first, 2);
    EXPECT_EQ(sink.messages.at(0).second, QStringLiteral("ALARM:1\\x0D"));
}
