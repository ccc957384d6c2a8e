#pragma once

#include "core/BuildType.h"

#include <QString>

#include <cstdint>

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
