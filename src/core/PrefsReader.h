#pragma once

// The few preference values that code below the application (shapes, shape
// operations, the widget kit) reads, without the preferences header. Each
// answers from the live preferences, or the default while none are loaded.
// The definitions live with Preferences (app/PrefsReader.cpp).
namespace PrefsReader {

bool MirrorX(); // default false
bool MirrorY(); // default false
bool CacheBitmaps(); // default false
float DisplayTolerance(); // pixels; default 1
bool BypassSystemDialogs(); // default false
// The output tolerance (mm), or fallback while no preferences are loaded.
float OutputToleranceMm(float fallback);

} // namespace PrefsReader
