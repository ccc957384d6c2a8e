#pragma once

// Answers Globs::GetFilename in tests with queued paths, in order (an empty
// path, or none queued, cancels), and records the captions asked.
// Installed for the object's lifetime.

#include <QString>
#include <QStringList>

namespace OstraneTest {

class FileDialogResponder {
public:
    explicit FileDialogResponder(QStringList answers = {});
    ~FileDialogResponder();

    FileDialogResponder(const FileDialogResponder &) = delete;
    FileDialogResponder &operator=(const FileDialogResponder &) = delete;

    QStringList captions;

private:
    QStringList m_answers;
};

} // namespace OstraneTest
