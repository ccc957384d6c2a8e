#pragma once

#include <QString>

#include <functional>

class Shape;

// Reads one file's bytes into shapes, for one import: the registry
// (TranslatorDescriptor) makes a fresh one per file. Millimetres, y up.
class Translator {
public:
    // Units done and units in total; false asks the reader to stop. How a
    // reader stops (with what it has, or with nothing) is its own.
    using ProgressCallback = std::function<bool(int done, int total)>;

    virtual ~Translator();

    virtual QString GetName() const = 0;
    // A new shape (normally a group) owned by the caller, or null when the
    // bytes hold nothing importable. The bytes stay valid during the call only.
    virtual Shape *Import(const char *data, qint64 size) = 0;

    // The file being read, so a reader can find files beside it.
    QString fileName;
    // Empty: no progress is reported.
    ProgressCallback progress;

protected:
    // False once the callback asked to stop.
    bool ReportProgress(int done, int total) const { return !progress || progress(done, total); }
};
