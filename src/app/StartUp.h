#pragma once

#include <QString>

// The process entry of the application: brings the process up in its fixed
// order, runs the event loop and takes the process down. Returns the event
// loop's exit code.
int main_global(int &argc, char **argv);

// Release mode: the marker "/release_mode.txt" in the settings folder can be
// opened, or CZ_FORCERELEASEMODE is exactly "1".
bool CZ_DecideReleaseMode(const QString &settingsFolder);

// The profile step: records the run's profile in GUI and, when the run uses
// the default profile and the profiles file asks for it, shows the profile
// manager in launch mode. True when it started another instance, which then
// takes over: this one ends without showing its window.
bool CZ_ProfileTakeOver();

// Test seam: when the environment variable OSTRANE_QUIT_AFTER_MS holds a
// positive number, the event loop is left with code 0 that many
// milliseconds after it starts. Never set outside tests.
int CZ_QuitAfterMsFromEnvironment();
