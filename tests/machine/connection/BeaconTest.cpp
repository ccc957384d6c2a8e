#include "machine/connection/Beacon.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

TEST(BeaconGlobTest, MatchesTheWholeTextWithStarsQuestionMarksAndEscapes)
{
    struct Case {
        const char *text;
        const char *pattern;
        Qt::CaseSensitivity cs;
        bool match;
    };
    const Case cases[] = {
        { "abbbc", "a*c", Qt::CaseSensitive, true },
        { "ac", "a*c", Qt::CaseSensitive, true },
        { "abd", "a*c", Qt::CaseSensitive, false },
        { "abc", "a?c", Qt::CaseSensitive, true },
        { "ac", "a?c", Qt::CaseSensitive, false },
        { "a*", "a\\*", Qt::CaseSensitive, true },
        { "ab", "a\\*", Qt::CaseSensitive, false },
        { "a\\", "a\\", Qt::CaseSensitive, true }, // a trailing backslash is literal
        { "", "", Qt::CaseSensitive, true },
        { "x", "", Qt::CaseSensitive, false },
        { "", "**", Qt::CaseSensitive, true },
        { "XTOOL", "xTool", Qt::CaseInsensitive, true },
        { "XTOOL", "xTool", Qt::CaseSensitive, false },
        { "xtool.v1", "xtool.*", Qt::CaseInsensitive, true },
        { "creality.falcon", "XTOOL.*", Qt::CaseInsensitive, false },
        { "abcabd", "*abd", Qt::CaseSensitive, true }, // the star backtracks
        { "aXbXc", "a*b*c", Qt::CaseSensitive, true },
        { "abc", "abc*", Qt::CaseSensitive, true },
        { "abcd", "abc", Qt::CaseSensitive, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
        EXPECT_EQ(Beacon::globMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.cs),
                  c.match);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(BeaconJsonPathTest, WalksObjectsAndArraysOrGivesUndefined)
{
    const QJsonObject root
        = QJsonDocument::fromJson(R"({"a":{"b":1},"c":[10,20],"s":"text"})").object();
    struct Case {
        const char *path;
        QJsonValue expected;
    };
    const QJsonValue undefined(QJsonValue::Undefined);
    const Case cases[] = {
        { "a.b", 1 },          { "c.1", 20 },
        { "c.0", 10 },         { "c.2", undefined },
        { "c.-1", undefined }, { "c.x", undefined },
        { "c.+1", undefined }, { "a..b", undefined },
        { "s.x", undefined },  { "missing", undefined },
        { "", root },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QJsonValue got = Beacon::jsonPath(root, QString::fromUtf8(c.path));
        EXPECT_EQ(got.isUndefined(), c.expected.isUndefined());
        if (!c.expected.isUndefined()) {
            EXPECT_EQ(got, c.expected);
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(BeaconJsonTextTest, GivesRulesTheTextOfEachKindOfValue)
{
    using Beacon::detail::jsonText;
    EXPECT_EQ(jsonText(QJsonValue(1)), QStringLiteral("1"));
    EXPECT_EQ(jsonText(QJsonValue(-3.0)), QStringLiteral("-3"));
    EXPECT_EQ(jsonText(QJsonValue(0.1)), QStringLiteral("0.10000000000000001"));
    EXPECT_EQ(jsonText(QJsonValue(1e300)).size(), 301);
    EXPECT_EQ(jsonText(QJsonValue(QStringLiteral("1"))), QStringLiteral("1"));
    EXPECT_EQ(jsonText(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
    EXPECT_EQ(jsonText(QJsonValue(true)), QStringLiteral("true"));
    EXPECT_EQ(jsonText(QJsonArray { 1, QStringLiteral("x") }), QStringLiteral("[1,\"x\"]"));
    EXPECT_EQ(jsonText(QJsonValue(QJsonValue::Undefined)), QString());
}

TEST(BeaconNamedAddressTest, OnlyTheSenderOrAHostOnTheArrivalSubnetMayStandIn)
{
    Beacon::Packet packet;
    packet.sender = QHostAddress(QStringLiteral("10.0.0.7"));
    packet.interfaceAddress = QHostAddress(QStringLiteral("10.0.0.1"));
    packet.interfacePrefixLength = 24;
    const std::pair<const char *, bool> cases[] = {
        { "10.0.0.9", true },    { "10.0.0.7", true },     { "10.0.1.9", false }, // another subnet
        { "127.0.0.1", false },  { "224.0.0.251", false }, { "255.255.255.255", false },
        { "10.0.0.255", false }, // the subnet's broadcast
        { "10.0.0.0", false },   { "::1", false },
    };
    for (const auto &[text, acceptable] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Beacon::detail::namedAddressAcceptable(QHostAddress(QLatin1String(text)), packet),
                  acceptable);
    }
    Beacon::Packet unattributed = packet;
    unattributed.interfaceAddress = QHostAddress();
    unattributed.interfacePrefixLength = -1;
    EXPECT_FALSE(Beacon::detail::namedAddressAcceptable(QHostAddress(QStringLiteral("10.0.0.9")),
                                                        unattributed));
    EXPECT_TRUE(Beacon::detail::namedAddressAcceptable(packet.sender, unattributed));
}

} // namespace
