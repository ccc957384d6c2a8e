#pragma once

#include <QString>

// Text to Unicode Braille cells (U+2800 block) over liblouis. liblouis keeps
// global, non-reentrant state (its table cache), so every call into it holds
// one process-wide lock; the functions may be called from any thread.
class BrailleTranslator {
public:
    // The table used when a document names one that cannot be used.
    static QString DefaultTableName();

    // The folder of the translation tables: liblouis's own data folder, or
    // the folder set by SetTablesDir.
    static QString TablesDir();
    // Overrides the tables folder (tests, bundled tables); empty restores
    // liblouis's own.
    static void SetTablesDir(const QString &folder);

    // Whether table is a bare file name of a file inside the tables folder.
    // Anything else (a path, a liblouis table list, a missing file) is not
    // available.
    static bool IsTableAvailable(const QString &table);

    // Empties result, then translates text line by line (lines split at line
    // feeds, empty ones kept) with the table from the tables folder, joining
    // the lines' cells with line feeds. A table that is not available is
    // replaced by DefaultTableName() with a warning. False when liblouis
    // fails on a line; result then holds the lines translated before it.
    static bool Translate(const QString &table, const QString &text, QString &result);
};
