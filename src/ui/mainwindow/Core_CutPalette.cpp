#include "Core_CutPalette.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"

namespace Core_CutPalette {

namespace {
int s_activeButton = -1;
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

} // namespace Core_CutPalette
