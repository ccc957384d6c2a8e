// The look-and-feel half of the preferences' theme choices: the style's theme
// paths and handing a newly applied theme to the style.
#include "core/Globs.h"
#include "settings/PreferencesHooks.h"
#include "ui/kit/Core_Style.h"

namespace {

QString prefsStyleThemePath(PreferencesHooks::StyleThemePath which)
{
    switch (which) {
    case PreferencesHooks::StyleDark:
        return Globs::Style()->ThemePathDark();
    case PreferencesHooks::StyleLight:
        return Globs::Style()->ThemePathLight();
    case PreferencesHooks::ClassicDark:
        return Core_Style::ThemePathClassicDark();
    case PreferencesHooks::ClassicLight:
        return Core_Style::ThemePathClassicLight();
    }
    return QString();
}

void prefsAppThemeApplied() { Globs::Style()->setTheme(Globs::Theme()); }

const bool s_prefsStyleHooksInstalled = [] {
    PreferencesHooks &hooks = PreferencesHooks::Instance();
    hooks.styleThemePath = &prefsStyleThemePath;
    hooks.appThemeApplied = &prefsAppThemeApplied;
    return true;
}();

} // namespace
