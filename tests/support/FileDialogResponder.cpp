#include "FileDialogResponder.h"

#include "core/Globs.h"

namespace OstraneTest {

FileDialogResponder::FileDialogResponder(QStringList answers)
    : m_answers(std::move(answers))
{
    Globs::SetFilenameChooser([this](const QString &caption, CZOpenMode) {
        captions.append(caption);
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        return answer.isEmpty() ? QStringList() : QStringList { answer };
    });
}

FileDialogResponder::~FileDialogResponder() { Globs::SetFilenameChooser(nullptr); }

} // namespace OstraneTest
