// Style files: the header and marker split, the JSON header, features and
// theme paths, and resolving the sheet's placeholders against a theme; the
// same bytes also go through the placeholder scanner as plain text.
#include "FuzzSupport.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static const QString input = Globs::GetSettingsFolder() + QStringLiteral("/fuzz.vsstyle");
    static Core_Theme theme(Core_Theme::Light);
    const QByteArray bytes = OstraneFuzz::Bytes(data, size);
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    Core_Style style;
    style.setTheme(&theme);
    const bool loaded = style.loadStyleSheet(input);
    const QString name = Core_Style::loadStyleSheetName(input);
    // The two readers agree on what a file is.
    if ((!loaded && !name.isEmpty()) || (loaded && name != style.styleName()))
        __builtin_trap();
    style.getStyleSheet();
    style.ThemePathDark();
    style.hasFeature(Core_Style::FeatureEnableEventPolish);
    style.applyThemeToQss(QString::fromUtf8(bytes), true);
    Core_Style::applyThemeToQss(&theme, QString::fromLatin1(bytes), false);
    style.clearStyleSheet();
    return 0;
}
