#include "PlatformFolderTest.h"

#include "app/SuperPreferences.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using OstraneTest::PlatformFolderTest;

namespace {

const char *const kSuperPrefsScaledVariables[]
    = { "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
        "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI" };

} // namespace

class SuperPreferencesTest : public PlatformFolderTest {
protected:
    void SetUp() override
    {
        PlatformFolderTest::SetUp();
        // putEnv writes the real process environment: start each test from
        // none of the variables and put the runner's values back afterwards.
        for (const char *name : kSuperPrefsScaledVariables)
            m_env.unset(name);
    }

    QString envFile() const { return homePath() + QStringLiteral("/.Ostrane/env.json"); }
    void writeEnvFile(const QByteArray &bytes)
    {
        writeFile(QStringLiteral("home/.Ostrane/env.json"), bytes);
    }

    static bool anyScaledVariableSet()
    {
        for (const char *name : kSuperPrefsScaledVariables) {
            if (qEnvironmentVariableIsSet(name))
                return true;
        }
        return false;
    }
};

TEST_F(SuperPreferencesTest, FirstRunCreatesAnEmptyFileAndSetsNothing)
{
    ASSERT_FALSE(QFileInfo::exists(envFile()));
    SuperPreferences env;
    EXPECT_EQ(env.filePath(), envFile());
    EXPECT_EQ(readFile(envFile()), QByteArray("{\n}\n"));
    EXPECT_TRUE(env.currentValues().isEmpty());
    env.putEnv();
    EXPECT_FALSE(anyScaledVariableSet());
}

TEST_F(SuperPreferencesTest, ExistingFileIsNeitherTakenNorRewritten)
{
    const QList<QByteArray> contents = {
        "{\"QT_FONT_DPI\": \"96\", \"QT_ENABLE_HIGHDPI_SCALING\": \"1\"}",
        "not json at all",
        "[\"QT_FONT_DPI\"]",
        "",
    };
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        writeEnvFile(content);
        SuperPreferences env;
        EXPECT_TRUE(env.currentValues().isEmpty());
        env.putEnv();
        EXPECT_FALSE(anyScaledVariableSet());
        EXPECT_EQ(readFile(envFile()), content);
    }
}

TEST_F(SuperPreferencesTest, VariablesWithDefaultsAreReadValidatedAndPut)
{
    writeEnvFile("{\"QT_FONT_DPI\": \"0\", \"QT_SCALE_FACTOR_ROUNDING_POLICY\": \"Floor\","
                 " \"QT_SCREEN_SCALE_FACTORS\": 1, \"PATH\": \"/evil\"}");
    const QMap<QString, QString> defaults = {
        { QStringLiteral("QT_FONT_DPI"), QStringLiteral("96") },
        { QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Round") },
        { QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("1") },
        { QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0") },
    };
    const QByteArray path = qgetenv("PATH");
    SuperPreferences env(defaults);
    const QMap<QString, QString> expected = {
        { QStringLiteral("QT_FONT_DPI"), QStringLiteral("0") }, // accepted value from the file
        { QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Round") }, // invalid
        { QStringLiteral("QT_SCREEN_SCALE_FACTORS"),
          QStringLiteral("1") }, // not a string: "" is invalid
        { QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0") }, // missing: default
    };
    EXPECT_EQ(env.currentValues(), expected);
    env.putEnv();
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), QByteArray("0"));
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR_ROUNDING_POLICY"), QByteArray("Round"));
    EXPECT_EQ(qgetenv("QT_AUTO_SCREEN_SCALE_FACTOR"), QByteArray("0"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"));
    EXPECT_EQ(qgetenv("PATH"), path) << "only variables with a default are taken";
}

TEST_F(SuperPreferencesTest, SettersAndGettersOfScaling)
{
    SuperPreferences env;
    EXPECT_FALSE(env.getHighDpiScaling());
    EXPECT_FALSE(env.getHighDpiRounding());

    env.setHighDpiScaling(true);
    EXPECT_TRUE(env.getHighDpiScaling());
    EXPECT_EQ(env.currentValues().value(QStringLiteral("QT_FONT_DPI")), QStringLiteral("0"));
    EXPECT_EQ(env.currentValues().value(QStringLiteral("QT_SCREEN_SCALE_FACTORS")),
              QStringLiteral("0"));
    env.setHighDpiScaling(false);
    EXPECT_FALSE(env.getHighDpiScaling());
    EXPECT_EQ(env.currentValues().value(QStringLiteral("QT_FONT_DPI")), QStringLiteral("96"));
    EXPECT_EQ(env.currentValues().value(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR")),
              QStringLiteral("0"));

    env.setHighDpiRounding(true);
    EXPECT_TRUE(env.getHighDpiRounding());
    env.setHighDpiRounding(false);
    EXPECT_FALSE(env.getHighDpiRounding());
    EXPECT_EQ(readFile(envFile()), QByteArray("{\n}\n")) << "nothing is written before writeEnv";

    env.writeEnv();
    const QJsonObject written = QJsonDocument::fromJson(readFile(envFile())).object();
    EXPECT_EQ(written.size(), 5);
    EXPECT_EQ(written.value(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING")).toString(),
              QStringLiteral("0"));
    EXPECT_EQ(written.value(QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY")).toString(),
              QStringLiteral("Passthrough"));
}

TEST_F(SuperPreferencesTest, UnwritableFolderStartsCleanly)
{
    // The hidden folder cannot be made below a file.
    const QString blockedHome = writeFile(QStringLiteral("blocked"), "a file, not a folder");
    m_env.set("HOME", QFile::encodeName(blockedHome));
    SuperPreferences env;
    EXPECT_TRUE(env.currentValues().isEmpty());
    env.putEnv();
    EXPECT_FALSE(anyScaledVariableSet());
    EXPECT_EQ(readFile(blockedHome), QByteArray("a file, not a folder"));
}
