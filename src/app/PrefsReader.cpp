#include "core/PrefsReader.h"

#include "settings/Preferences.h"
#include "core/Engine.h"

namespace PrefsReader {

bool MirrorX() { return ENG.prefs && ENG.prefs->MirrorX; }

bool MirrorY() { return ENG.prefs && ENG.prefs->MirrorY; }

bool CacheBitmaps() { return ENG.prefs && ENG.prefs->CacheBitmaps; }

float DisplayTolerance() { return ENG.prefs ? ENG.prefs->DisplayTolerance : 1.0f; }

bool BypassSystemDialogs() { return ENG.prefs && ENG.prefs->BypassSystemDialogs; }

float OutputToleranceMm(float fallback)
{
    return ENG.prefs ? ENG.prefs->OutputTolerance : fallback;
}

} // namespace PrefsReader
