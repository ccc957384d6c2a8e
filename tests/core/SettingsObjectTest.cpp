#include "core/SettingsObject.h"

#include "core/Point2.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cmath>
#include <limits>

namespace {

QLatin1StringView settingsKey(const char *key) { return QLatin1StringView(key); }

// A settings object over the members of a JSON text, as read from a file.
SettingsObject settingsFromJson(const char *json)
{
    SettingsObject settings;
    settings.SetJsonObject(QJsonDocument::fromJson(QByteArray(json)).object());
    return settings;
}

TEST(SettingsObjectTest, ScalarsReadOnlyMatchingKinds)
{
    const SettingsObject s = settingsFromJson(
        R"({"flag": true, "one": 1, "pos": 2.9, "neg": -2.9, "text": "5", "nil": null})");

    bool flag = false;
    EXPECT_TRUE(s.Get(settingsKey("flag"), flag));
    EXPECT_TRUE(flag);
    bool untouched = true;
    EXPECT_FALSE(s.Get(settingsKey("one"), untouched)); // a number is no bool
    EXPECT_TRUE(untouched);

    int i = 42;
    EXPECT_TRUE(s.Get(settingsKey("pos"), i));
    EXPECT_EQ(i, 2);
    EXPECT_TRUE(s.Get(settingsKey("neg"), i));
    EXPECT_EQ(i, -2);
    i = 42;
    EXPECT_FALSE(s.Get(settingsKey("text"), i)); // a number written as a string
    EXPECT_FALSE(s.Get(settingsKey("nil"), i));
    EXPECT_FALSE(s.Get(settingsKey("missing"), i));
    EXPECT_EQ(i, 42);

    float f = 0.0f;
    double d = 0.0;
    EXPECT_TRUE(s.Get(settingsKey("pos"), f));
    EXPECT_TRUE(s.Get(settingsKey("pos"), d));
    EXPECT_FLOAT_EQ(f, 2.9f);
    EXPECT_DOUBLE_EQ(d, 2.9);

    QString text = QStringLiteral("default");
    EXPECT_FALSE(s.Get(settingsKey("one"), text));
    EXPECT_EQ(text, QStringLiteral("default"));
    EXPECT_TRUE(s.Get(settingsKey("text"), text));
    EXPECT_EQ(text, QStringLiteral("5"));
}

TEST(SettingsObjectTest, OptionalFloatAlwaysWrites)
{
    SettingsObject s;
    s.Set(settingsKey("depth"), std::optional<float>(1.5f));
    std::optional<float> depth;
    EXPECT_TRUE(s.Get(settingsKey("depth"), depth));
    ASSERT_TRUE(depth.has_value());
    EXPECT_FLOAT_EQ(*depth, 1.5f);

    s.Set(settingsKey("depth"), std::optional<float>());
    EXPECT_FALSE(s.GetJsonObject().contains(QStringLiteral("depth"))); // removed, not null
    EXPECT_FALSE(s.Get(settingsKey("depth"), depth));
    EXPECT_FALSE(depth.has_value());

    s.Set(settingsKey("depth"), QStringLiteral("2"));
    depth = 3.0f;
    EXPECT_FALSE(s.Get(settingsKey("depth"), depth));
    EXPECT_FALSE(depth.has_value());
}

TEST(SettingsObjectTest, ListOfDoublesRefillsUpToFirstNonNumber)
{
    const SettingsObject s = settingsFromJson(
        R"({"mixed": [1, 2, "x", 4], "empty": [], "good": [0.5, -1], "scalar": 3})");
    QList<double> list { 9, 9, 9 };
    EXPECT_FALSE(s.Get(settingsKey("mixed"), list));
    EXPECT_EQ(list, (QList<double> { 1, 2 }));
    EXPECT_TRUE(s.Get(settingsKey("empty"), list));
    EXPECT_TRUE(list.isEmpty());
    list = { 9 };
    EXPECT_FALSE(s.Get(settingsKey("scalar"), list)); // no array: untouched
    EXPECT_EQ(list, (QList<double> { 9 }));
    EXPECT_TRUE(s.Get(settingsKey("good"), list));
    EXPECT_EQ(list, (QList<double> { 0.5, -1 }));

    SettingsObject written;
    written.Set(settingsKey("list"), QList<double> { 3, 1, 2 });
    EXPECT_EQ(written.GetJsonObject().value(QStringLiteral("list")).toArray(),
              (QJsonArray { 3, 1, 2 }));
}

TEST(SettingsObjectTest, PairsStoreAsTwoNumberArrays)
{
    SettingsObject s;
    s.Set(settingsKey("size"), QSize(640, 480));
    EXPECT_EQ(s.GetJsonObject().value(QStringLiteral("size")).toArray(), (QJsonArray { 640, 480 }));
    QPoint point;
    EXPECT_TRUE(s.Get(settingsKey("size"), point));
    EXPECT_EQ(point, QPoint(640, 480));

    s.Set(settingsKey("p2"), Point2(1.25f, -2.5f));
    Point2 p2;
    EXPECT_TRUE(s.Get(settingsKey("p2"), p2));
    EXPECT_EQ(p2, Point2(1.25f, -2.5f));
    QSize size;
    EXPECT_TRUE(s.Get(settingsKey("p2"), size));
    EXPECT_EQ(size, QSize(1, -2)); // truncated toward zero

    s.Set(settingsKey("pf"), QPointF(0.1, 0.2));
    QPointF pf;
    EXPECT_TRUE(s.Get(settingsKey("pf"), pf));
    EXPECT_EQ(pf, QPointF(0.1, 0.2));
}

TEST(SettingsObjectTest, MalformedPairsAreRefused)
{
    const SettingsObject s = settingsFromJson(
        R"({"three": [1, 2, 3], "text": [1, "2"], "one": [1], "obj": {"x": 1}})");
    int checked = 0;
    for (const char *key : { "three", "text", "one", "obj", "missing" }) {
        SCOPED_TRACE(key);
        QPointF pf(7, 7);
        QPoint p(7, 7);
        QSize size(7, 7);
        Point2 p2(7, 7);
        EXPECT_FALSE(s.Get(settingsKey(key), pf));
        EXPECT_FALSE(s.Get(settingsKey(key), p));
        EXPECT_FALSE(s.Get(settingsKey(key), size));
        EXPECT_FALSE(s.Get(settingsKey(key), p2));
        EXPECT_EQ(pf, QPointF(7, 7));
        EXPECT_EQ(p, QPoint(7, 7));
        EXPECT_EQ(size, QSize(7, 7));
        EXPECT_EQ(p2, Point2(7, 7));
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(SettingsObjectTest, NumbersOutsideTheTypeAreRefused)
{
    SettingsObject s;
    s.Set(settingsKey("nan"), std::nan(""));
    s.Set(settingsKey("inf"), std::numeric_limits<double>::infinity());
    s.Set(settingsKey("huge"), 1e300); // finite, but beyond float and int
    s.Set(settingsKey("pair"), QPointF(1e300, 1));
    s.Set(settingsKey("list"), QList<double> { 1, std::nan(""), 3 });

    int checked = 0;
    for (const char *key : { "nan", "inf", "huge" }) {
        SCOPED_TRACE(key);
        int i = 5;
        float f = 5.0f;
        std::optional<float> optional = 5.0f;
        EXPECT_FALSE(s.Get(settingsKey(key), i));
        EXPECT_FALSE(s.Get(settingsKey(key), f));
        EXPECT_FALSE(s.Get(settingsKey(key), optional));
        EXPECT_EQ(i, 5);
        EXPECT_EQ(f, 5.0f);
        EXPECT_FALSE(optional.has_value());
        ++checked;
    }
    EXPECT_EQ(checked, 3);

    double d = 5.0;
    EXPECT_FALSE(s.Get(settingsKey("nan"), d));
    EXPECT_FALSE(s.Get(settingsKey("inf"), d));
    EXPECT_EQ(d, 5.0);
    EXPECT_TRUE(s.Get(settingsKey("huge"), d));

    QPoint p;
    Point2 p2;
    QPointF pf;
    EXPECT_FALSE(s.Get(settingsKey("pair"), p));
    EXPECT_FALSE(s.Get(settingsKey("pair"), p2));
    EXPECT_TRUE(s.Get(settingsKey("pair"), pf));

    QList<double> list;
    EXPECT_FALSE(s.Get(settingsKey("list"), list));
    EXPECT_EQ(list, (QList<double> { 1 }));
}

TEST(SettingsObjectTest, MapsConvertThroughVariants)
{
    const SettingsObject s
        = settingsFromJson(R"({"info": {"count": 1, "on": true, "name": "x"}, "notmap": [1]})");
    QMap<QString, QString> strings { { QStringLiteral("old"), QStringLiteral("gone") } };
    EXPECT_TRUE(s.Get(settingsKey("info"), strings));
    EXPECT_EQ(strings,
              (QMap<QString, QString> { { QStringLiteral("count"), QStringLiteral("1") },
                                        { QStringLiteral("on"), QStringLiteral("true") },
                                        { QStringLiteral("name"), QStringLiteral("x") } }));
    EXPECT_FALSE(s.Get(settingsKey("notmap"), strings));
    EXPECT_EQ(strings.size(), 3);

    QVariantMap variants;
    EXPECT_TRUE(s.Get(settingsKey("info"), variants));
    EXPECT_EQ(variants.value(QStringLiteral("on")).toBool(), true);
    EXPECT_EQ(variants.value(QStringLiteral("count")).toInt(), 1);

    SettingsObject written;
    written.Set(settingsKey("vendor"),
                QMap<QString, QString> { { QStringLiteral("a"), QStringLiteral("1") } });
    const QJsonObject stored = written.GetJsonObject().value(QStringLiteral("vendor")).toObject();
    EXPECT_TRUE(stored.value(QStringLiteral("a")).isString());
}

TEST(SettingsObjectTest, SetReplacesAnyKindAndClearRemoves)
{
    SettingsObject s;
    s.Set(settingsKey("k"), QSize(1, 2));
    s.Set(settingsKey("k"), true);
    s.Set(settingsKey("n"), 3);
    s.Set(settingsKey("f"), 0.5f);
    s.Set(settingsKey("t"), "literal");
    EXPECT_TRUE(s.GetJsonObject().value(QStringLiteral("k")).isBool());
    EXPECT_TRUE(s.GetJsonObject().value(QStringLiteral("n")).isDouble());
    EXPECT_EQ(s.GetJsonObject().value(QStringLiteral("t")).toString(), QStringLiteral("literal"));
    double f = 0;
    EXPECT_TRUE(s.Get(settingsKey("f"), f));
    EXPECT_EQ(f, 0.5);

    s.Clear(settingsKey("k"));
    s.Clear(settingsKey("never there"));
    EXPECT_FALSE(s.GetJsonObject().contains(QStringLiteral("k")));
    EXPECT_EQ(s.GetJsonObject().size(), 3);

    s.SetJsonObject(QJsonObject());
    EXPECT_TRUE(s.GetJsonObject().isEmpty());
}

} // namespace
