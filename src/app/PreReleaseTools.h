#pragma once

// Helps a pre-release build, which keeps its settings in a folder of its
// own, start from the settings of a release build.
namespace Core_PreReleaseTools {

// Run once at start-up, before the main window exists: when this run's
// settings folder has no preferences and no backups but a release build's
// folder has preferences, offers to copy that folder here.
void CheckForPrefsTransfer();

} // namespace Core_PreReleaseTools
