#include "UndoCutPalette.h"

#include <utility>

namespace UndoCutPalette {

namespace {

// A function-local static: the palette may install itself while the library
// loads, before this file's globals would be constructed.
Functions &installed()
{
    static Functions s_functions;
    return s_functions;
}

} // namespace

void Install(Functions functions) { installed() = std::move(functions); }

CutSetting *CutSettingOf(int slot, bool imageKind)
{
    const Functions &functions = installed();
    return functions.cutSetting ? functions.cutSetting(slot, imageKind) : nullptr;
}

QList<CutSetting *> CutSettings(bool imageKind)
{
    const Functions &functions = installed();
    return functions.cutSettings ? functions.cutSettings(imageKind) : QList<CutSetting *>();
}

void SetActiveButton(int slot)
{
    const Functions &functions = installed();
    if (functions.setActiveButton)
        functions.setActiveButton(slot);
}

} // namespace UndoCutPalette
