#pragma once

#include <QString>

// Start-up's look: where the icon-engine plug-in lives, and the theme step.

// The plug-in folder of the program: "plugins" beside its own folder, which
// holds "iconengines/" (the build tree and an installed tree alike).
QString CZ_IconEnginePluginFolder();

// Adds the plug-in folder to the toolkit's library paths. Call once the
// application object exists and before the first icon is made: the toolkit
// picks an icon engine when an icon is first given a file. Returns the
// folder added, empty when it does not exist.
QString CZ_AddIconEnginePluginFolder();

// Loads and applies the application theme: the current theme file when one
// is chosen and loads, else the built-in theme of the platform's colour
// scheme. A workspace theme that no file loaded takes the built-in theme of
// the application theme's scheme. Returns the applied theme's name.
QString CZ_ApplyStartUpTheme();
