// Theme files: the strict reader, colour strings, gradients, and writing a
// theme that read back.
#include "FuzzSupport.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static const QString input = Globs::GetSettingsFolder() + QStringLiteral("/fuzz-theme.json");
    static const QString output = Globs::GetSettingsFolder() + QStringLiteral("/fuzz-saved.json");
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(OstraneFuzz::Bytes(data, size));
    file.close();
    Core_Theme theme(Core_Theme::Light);
    if (theme.loadTheme(input)) {
        theme.hash();
        theme.saveTheme(output);
    }
    return 0;
}
