#include "TestSupport.h"

#include "core/Engine.h"
#include "services/BuildEnvUtil.h"

#include <QtGlobal>

class BuildEnvUtilTest : public testing::Test {
protected:
    void SetUp() override { m_savedReleaseMode = ENG.releaseMode; }
    void TearDown() override { ENG.releaseMode = m_savedReleaseMode; }

private:
    bool m_savedReleaseMode = false;
};

TEST_F(BuildEnvUtilTest, PreReleaseBuildNamesItself)
{
    ENG.releaseMode = false;
    const QString qt = QStringLiteral("Qt") + QString::fromLatin1(qVersion());
    EXPECT_EQ(BuildEnvUtil::GetBuildSuffix(true), QStringLiteral("-Beta-8"));
    EXPECT_EQ(BuildEnvUtil::GetBuildSuffix(false),
              QStringLiteral("-Beta-8 @ 8f38a9c") + QChar(0x2E38) + QLatin1Char(' ') + qt);
    EXPECT_EQ(BuildEnvUtil::GetPrefsSuffix(), QStringLiteral("_PreRelease"));
    EXPECT_FALSE(BuildEnvUtil::IsRelease());
    EXPECT_EQ(BuildEnvUtil::BuildType(), AppBuildVars::Beta);
    EXPECT_EQ(BuildEnvUtil::GetVersion(), QStringLiteral("1.0.00"));
    EXPECT_EQ(BuildEnvUtil::AppType(), 2);
}

TEST_F(BuildEnvUtilTest, ReleaseModeDropsEverySuffixOnEachCall)
{
    ENG.releaseMode = true;
    EXPECT_EQ(BuildEnvUtil::GetBuildSuffix(true), QString());
    EXPECT_EQ(BuildEnvUtil::GetBuildSuffix(false), QString());
    EXPECT_EQ(BuildEnvUtil::GetPrefsSuffix(), QString());
    EXPECT_TRUE(BuildEnvUtil::IsRelease());
    EXPECT_EQ(BuildEnvUtil::BuildType(), AppBuildVars::Release);
    EXPECT_EQ(BuildEnvUtil::RealBuildType(), AppBuildVars::Beta);
    EXPECT_EQ(BuildEnvUtil::GetBuildTypeName(), QStringLiteral("Release"));

    // Nothing is cached: switching back shows at once.
    ENG.releaseMode = false;
    EXPECT_EQ(BuildEnvUtil::GetPrefsSuffix(), QStringLiteral("_PreRelease"));
}

TEST_F(BuildEnvUtilTest, BuildTypeNames)
{
    const char *const names[] = { "Dev", "Nightly", "Alpha", "Beta", "RC", "Release" };
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(BuildEnvUtil::GetBuildTypeName(AppBuildVars::BuildType(type)),
                  QString::fromLatin1(names[type]));
    }
    EXPECT_EQ(BuildEnvUtil::GetBuildTypeName(AppBuildVars::BuildType(7)),
              QStringLiteral("Release"));
    EXPECT_EQ(BuildEnvUtil::GetBuildTypeName(AppBuildVars::BuildType(-1)),
              QStringLiteral("Release"));
}
