// The cut palette's colour file ("/palette.json").
#include "FuzzSupport.h"

#include "ui/mainwindow/Core_CutPalette.h"

#include <QColor>
#include <QList>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    QList<QColor> colours(CZ_GetMaxColorIndex(), QColor(1, 2, 3));
    Core_CutPalette::ApplyPaletteFile(OstraneFuzz::Bytes(data, size), colours);
    // Whatever the file, the table stays 32 valid, opaque colours.
    if (colours.size() != CZ_GetMaxColorIndex())
        std::abort();
    for (const QColor &colour : colours)
        if (!colour.isValid() || colour.alpha() != 255)
            std::abort();
    return 0;
}
