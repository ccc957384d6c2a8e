#pragma once

#include "core/Logging.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

// File logging of every Qt message while it is switched on ("-d" or the
// Help menu). Lines go to "/OstraneLog.txt" in the documents folder.

// "Ostrane", the version, and both with the build suffix (built at start-up).
extern QString NameString;
extern QString VersionString;
extern QString NameVersionString;

// The handler installed first thing in main_global; it chains to the
// previous handler, so every message still reaches the normal output.
void myMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
// Installs myMessageHandler once, remembering the handler it replaces.
void CZ_InstallMessageHandler();

// Switches file logging on (opening the log in append mode; nothing happens
// when it cannot be opened) or off (closing it).
void CZ_EnableDebugLogging(bool on);

// The log file this run writes to: the documents folder plus "/OstraneLog.txt".
QString CZ_LogFilePath();
// Test seam: log into this folder instead of the documents folder (empty
// restores the default). Takes effect at the next switch-on.
void CZ_SetLogFolderOverride(const QString &folder);
