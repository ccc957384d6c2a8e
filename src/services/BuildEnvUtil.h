#pragma once

#include <QString>

#include <cstdint>

namespace AppBuildVars {

// How mature a build is, least mature first; comparisons rely on the order.
enum BuildType : int32_t {
    Dev = 0,
    Nightly = 1,
    Alpha = 2,
    Beta = 3,
    RC = 4,
    Release = 5,
};

} // namespace AppBuildVars

// The identity of this build. Release mode (ENG.releaseMode, decided once at
// start-up) makes a pre-release build answer as a release build; it is read
// on every call, never cached.
namespace BuildEnvUtil {

// 2: the milling edition.
int AppType();

AppBuildVars::BuildType RealBuildType();
// Release while release mode is on, else the real build type.
AppBuildVars::BuildType BuildType();
QString GetBuildTypeName(AppBuildVars::BuildType type);
QString GetBuildTypeName();
bool IsRelease();

// The source revision with its marker, or empty when unknown.
QString GetBuildHash();
// "Qt" and the toolkit version loaded at run time.
QString GetQtVersion();
QString GetVersion();
// Empty in release mode; else "-Beta-8", and unless brief the build hash and
// the toolkit version.
QString GetBuildSuffix(bool brief);
// Empty in release mode, else "_PreRelease".
QString GetPrefsSuffix();

} // namespace BuildEnvUtil
