#pragma once

#include <QString>

// Computes the settings folder (absolute and cleaned) without creating it.
// noSuffix leaves out the pre-release suffix of the platform folder. Callers
// use Globs::GetSettingsFolder(), which resolves this once per run. Defined
// with the other platform helpers (app/PlatformHelpers.cpp).
QString _GetSettingsFolder(bool noSuffix);
