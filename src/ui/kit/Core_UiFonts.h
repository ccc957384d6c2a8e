#pragma once

#include <QString>

// The two user-interface font families the look asks for, and the free
// Debian fonts that stand in for them. Every family name of the look comes
// from this one table, so a change of font is one edit here.
namespace Core_UiFonts {

enum Kind { Sans = 0, Mono = 1 };

struct Entry {
    const char *requested; // the family the look is designed around
    const char *family; // the family we ship and use in its place
    const char *style; // the regular style's name in that family
    const char *resources[2]; // the compiled-in font files; null when fewer
};

const Entry &entry(Kind kind);
// The family to ask the font database for.
QString family(Kind kind);
QString style(Kind kind);

// Adds the compiled-in fonts to the font database once; true when every
// one is there afterwards. Start-up calls it before the first window.
bool registerFonts();

} // namespace Core_UiFonts
