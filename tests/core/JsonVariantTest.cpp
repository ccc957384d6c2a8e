#include "core/JsonVariant.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

class JsonVariantTest : public OstraneTest::TempFolderTest { };

TEST_F(JsonVariantTest, LoadsNestedObjectAndSavesSortedIndented)
{
    const QString file = writeFile(QStringLiteral("profiles.json"),
                                   R"({"zeta": [1, 2.5, "x", null, {"b": false, "a": true}],
                                       "alpha": {"n": -3}})");
    JsonVariant json(file);
    EXPECT_TRUE(json.fileOpened);
    EXPECT_TRUE(json.errorText.isEmpty());
    ASSERT_EQ(json.value.metaType().id(), QMetaType::QVariantMap);
    const QVariantMap map = json.value.toMap();
    ASSERT_EQ(map.value(QStringLiteral("zeta")).metaType().id(), QMetaType::QVariantList);
    const QVariantList list = map.value(QStringLiteral("zeta")).toList();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list[0].toInt(), 1);
    EXPECT_DOUBLE_EQ(list[1].toDouble(), 2.5);
    EXPECT_EQ(list[2].toString(), QStringLiteral("x"));
    EXPECT_EQ(list[3].metaType().id(), QMetaType::Nullptr);
    EXPECT_EQ(list[4].metaType().id(), QMetaType::QVariantMap);
    EXPECT_EQ(map.value(QStringLiteral("alpha")).toMap().value(QStringLiteral("n")).toInt(), -3);

    const QString saved = path(QStringLiteral("saved.json"));
    ASSERT_TRUE(json.SaveFile(saved));
    EXPECT_EQ(json.fileName, saved);
    const QByteArray text = readFile(saved);
    EXPECT_TRUE(text.contains("\n    \"alpha\"")) << text.toStdString();
    EXPECT_LT(text.indexOf("\"alpha\""), text.indexOf("\"zeta\""));
    EXPECT_LT(text.indexOf("\"a\""), text.indexOf("\"b\""));

    JsonVariant reread(saved);
    EXPECT_EQ(reread.ToJson(false), json.ToJson(false));
}

TEST_F(JsonVariantTest, MissingFileKeepsValueAndNamesFile)
{
    JsonVariant json(QVariantList { 1, 2 });
    const QString missing = path(QStringLiteral("nope.json"));
    EXPECT_FALSE(json.LoadFile(missing));
    EXPECT_FALSE(json.fileOpened);
    EXPECT_TRUE(json.errorText.startsWith(QStringLiteral("Unable to open file: ") + missing
                                          + QLatin1Char('\n')))
        << json.errorText.toStdString();
    EXPECT_EQ(json.value.toList().size(), 2);
}

TEST_F(JsonVariantTest, MalformedJsonKeepsValueWithParserMessage)
{
    JsonVariant json(QVariantMap { { QStringLiteral("k"), 1 } });
    const QString file = writeFile(QStringLiteral("bad.json"), "{\"k\": ");
    EXPECT_FALSE(json.LoadFile(file));
    EXPECT_TRUE(json.fileOpened);
    EXPECT_FALSE(json.errorText.isEmpty());
    EXPECT_EQ(json.value.toMap().value(QStringLiteral("k")).toInt(), 1);
}

TEST_F(JsonVariantTest, NonFiniteNumbersAreRefused)
{
    for (const char *text : { "[1e999]", "{\"a\": -1e400}", "[NaN]", "[Infinity]" }) {
        SCOPED_TRACE(text);
        JsonVariant json(QVariantList { 7 });
        EXPECT_FALSE(json.FromJson(QByteArray(text)));
        EXPECT_FALSE(json.errorText.isEmpty());
        EXPECT_EQ(json.value.toList().value(0).toInt(), 7);
    }
}

TEST_F(JsonVariantTest, EmptyNameReloadsOrSavesRememberedFile)
{
    const QString file = writeFile(QStringLiteral("a.json"), "[1]");
    JsonVariant json(file);
    json.value = QVariantList { 2, 3 };
    ASSERT_TRUE(json.SaveFile(QString()));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).toJson(QJsonDocument::Compact),
              QByteArray("[2,3]"));
    EXPECT_EQ(readFile(file + ".old"), QByteArray("[1]"));
    json.value = QVariant();
    ASSERT_TRUE(json.LoadFile(QString()));
    EXPECT_EQ(json.value.toList().size(), 2);

    JsonVariant nameless(QVariantList { 1 });
    EXPECT_FALSE(nameless.SaveFile(QString()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".new")));
}

TEST_F(JsonVariantTest, FailedSaveIsReportedAndKeepsFile)
{
    const QString file = writeFile(QStringLiteral("keep.json"), "[1]");
    ASSERT_TRUE(QDir().mkpath(file + ".new"));
    JsonVariant json(QVariantList { 2 });
    EXPECT_FALSE(json.SaveFile(file));
    EXPECT_EQ(json.errorText, QStringLiteral("Unable to open file: ") + file);
    EXPECT_EQ(readFile(file), QByteArray("[1]"));

    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        return;
    ASSERT_TRUE(QDir().rmdir(file + ".new"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file + ".new"));
    json.value = QVariantList { QString(70000, QLatin1Char('x')) };
    EXPECT_FALSE(json.SaveFile(file));
    EXPECT_TRUE(json.errorText.startsWith(QStringLiteral("Unable to write file: ") + file));
    EXPECT_EQ(readFile(file), QByteArray("[1]"));
}

TEST_F(JsonVariantTest, ScalarTopValueSavesEmptyFile)
{
    JsonVariant json(QVariantList {});
    json.value = QStringLiteral("just text");
    EXPECT_TRUE(json.ToJson(true).isEmpty());
    const QString file = path(QStringLiteral("empty.json"));
    ASSERT_TRUE(json.SaveFile(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(readFile(file).isEmpty());
}

TEST(JsonVariantConversionTest, UnsupportedValuesAreLeftOut)
{
    QVariantMap map;
    map.insert(QStringLiteral("bytes"), QByteArray("raw"));
    map.insert(QStringLiteral("unsigned"), QVariant(uint(5)));
    map.insert(QStringLiteral("strings"), QStringList { QStringLiteral("a") });
    map.insert(QStringLiteral("invalid"), QVariant());
    map.insert(QStringLiteral("kept"), QStringLiteral("yes"));
    map.insert(QStringLiteral("list"), QVariantList { QVariant(), 1, QByteArray("x"), 2 });
    const JsonVariant json(map);
    EXPECT_EQ(json.ToJson(false), QStringLiteral(R"({"kept":"yes","list":[1,2]})"));
}

TEST(JsonVariantConversionTest, ScalarTypesConvert)
{
    const JsonVariant compact(QVariantList { 1, true, QVariant::fromValue(nullptr) });
    EXPECT_EQ(compact.ToJson(false), QStringLiteral("[1,true,null]"));

    const qint64 big = INT64_C(5000000000);
    const JsonVariant numbers(QVariantList { QVariant(1.5f), QVariant(2.25), QVariant(big),
                                             QVariant::fromValue(long(big)), QStringLiteral("s") });
    EXPECT_EQ(numbers.ToJson(false), QStringLiteral("[1.5,2.25,5000000000,5000000000,\"s\"]"));
}

TEST(JsonVariantConversionTest, FromJsonStringAndEmptyDocument)
{
    JsonVariant json;
    EXPECT_TRUE(json.ToJson(true).isEmpty());
    EXPECT_TRUE(json.FromJson(QStringLiteral(R"({"ü": "€"})")));
    EXPECT_EQ(json.value.toMap().value(QStringLiteral("ü")).toString(), QStringLiteral("€"));
    EXPECT_TRUE(json.ToJson(false).contains(QStringLiteral("€")));
}

} // namespace

// A crash between the two renames of a save leaves only ".old" and ".new".
TEST_F(JsonVariantTest, AnInterruptedSaveStillLoads)
{
    const QString file = path(QStringLiteral("profiles.json"));
    writeFile(QStringLiteral("profiles.json.old"), R"({"n": 1})");
    writeFile(QStringLiteral("profiles.json.new"), R"({"n": 2})");
    JsonVariant json;
    ASSERT_TRUE(json.LoadFile(file)) << json.errorText.toStdString();
    EXPECT_EQ(json.value.toMap().value(QStringLiteral("n")).toInt(), 2);
}
