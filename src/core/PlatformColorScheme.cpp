#include "PlatformColorScheme.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Window colours at or above this HSL lightness (0..255) read as light.
constexpr int LightWindowMinLightness = 128;

} // namespace

bool CZ_PlatformIsDark()
{
    const QByteArray forced = qgetenv("OSTRANE_COLOR_SCHEME").trimmed().toLower();
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;
    // The palette is only asked once the application exists: asking earlier
    // would fix the application palette before the platform theme is known.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
        return window.lightness() < LightWindowMinLightness;
    }
    // GTK_THEME names a theme and an optional variant: "Adwaita:dark".
    return qgetenv("GTK_THEME").toLower().endsWith(":dark");
}
