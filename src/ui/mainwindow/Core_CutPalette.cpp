#include "Core_CutPalette.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "undo/UndoCutPalette.h"

namespace Core_CutPalette {

namespace {
int s_activeButton = -1;
// Installed as the library loads: no record in the application runs
// before the palette is there to answer it.
[[maybe_unused]] const bool s_installed = (Install(), true);
} // namespace

CutSetting *GetCutSetting(int index, bool imageKind)
{
    Q_UNUSED(index);
    Q_UNUSED(imageKind);
    return nullptr;
}

QList<CutSetting *> GetCutSettings(bool imageKind)
{
    if (imageKind)
        return {};
    return Globs::Operations()->GetOperations();
}

void SetActiveCutButton(int index) { s_activeButton = index; }

int ActiveCutButton() { return s_activeButton; }

void Install() { UndoCutPalette::Install({ GetCutSetting, GetCutSettings, SetActiveCutButton }); }

} // namespace Core_CutPalette
