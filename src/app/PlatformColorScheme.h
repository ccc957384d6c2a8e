#pragma once

// Whether the platform's colour scheme is dark. Qt 6.4 has no
// QStyleHints::colorScheme, so this reads the lightness of the default
// palette's window colour. Needs an application object.
bool CZ_PlatformIsDark();
