#pragma once

// Whether the platform's colour scheme is dark. Qt 6.4 has no
// QStyleHints::colorScheme, so:
// - OSTRANE_COLOR_SCHEME "dark" or "light" decides first (a forced scheme,
//   and the tests' way to choose);
// - with a GUI application object, the lightness of the default palette's
//   window colour;
// - before one exists (the engine record builds its themes before main), the
//   desktop's "dark" GTK theme variant, else light.
bool CZ_PlatformIsDark();
