#pragma once

#include "core/CZFont.h"

#include <QString>

// The fonts text shapes can use: the installed outline families, looked up
// by family name (case ignored). Stroke (SHX) fonts are not installed in this
// build, so every SHX question answers "absent".
class CZFontList {
public:
    static bool HasSHXFont(const QString &name);
    static CZFont GetSHXFont(const QString &name);
    // An installed outline family of that name.
    static bool HasTTFFont(const QString &family);
    static CZFont GetTTFFont(const QString &family);
    // Any font of the list by name.
    static bool HasFont(const QString &name);
    // The font, or an empty font (no name) for an unknown one.
    static CZFont GetFont(const QString &name);
};
