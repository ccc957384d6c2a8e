#include "PlatformColorScheme.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Window colours at or above this HSL lightness (0..255) read as light.
constexpr int LightWindowMinLightness = 128;

} // namespace

bool CZ_PlatformIsDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    return window.lightness() < LightWindowMinLightness;
}
