#include "MessageResponder.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMutexLocker>

#include <cmath>

namespace OstraneTest {

namespace {

const char *promptKindName(Core_Prompt::Kind kind)
{
    switch (kind) {
    case Core_Prompt::Kind::Number:
        return "number";
    case Core_Prompt::Kind::Integer:
        return "integer";
    case Core_Prompt::Kind::Text:
        return "text";
    case Core_Prompt::Kind::Item:
        return "item";
    }
    return "?";
}

// Why the field of the question could not take the value; empty when it can.
QString promptRefusal(const Core_Prompt::Question &question, const QVariant &value)
{
    switch (question.kind) {
    case Core_Prompt::Kind::Number:
    case Core_Prompt::Kind::Integer: {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (!isNumber || !std::isfinite(number))
            return QStringLiteral("\"%1\" is no number").arg(value.toString());
        if (question.kind == Core_Prompt::Kind::Integer && number != std::trunc(number))
            return QStringLiteral("%1 is no integer").arg(number);
        if (number < question.minimum || number > question.maximum)
            return QStringLiteral("%1 is outside %2..%3")
                .arg(number)
                .arg(question.minimum)
                .arg(question.maximum);
        return QString();
    }
    case Core_Prompt::Kind::Item:
        if (!question.editable && !question.items.contains(value.toString()))
            return QStringLiteral("\"%1\" is not one of the items %2")
                .arg(value.toString(), question.items.join(QStringLiteral(", ")));
        return QString();
    case Core_Prompt::Kind::Text:
        break;
    }
    return QString();
}

} // namespace

MessageResponder::MessageResponder()
{
    m_previousMessages = Core_Message::SetResponder(this);
    m_previousPrompts = Core_Prompt::SetResponder(this);
    m_previousFiles = Globs::SetFilenameChooser(
        [this](const QString &caption, CZOpenMode) { return chooseFile(caption); });
}

MessageResponder::~MessageResponder()
{
    Core_Message::SetResponder(m_previousMessages);
    Core_Prompt::SetResponder(m_previousPrompts);
    Globs::SetFilenameChooser(m_previousFiles);
}

void MessageResponder::unexpected(const QString &what, const QString &title)
{
    // The caller holds the lock.
    m_unexpected.append(title);
    ADD_FAILURE() << "Unexpected " << qPrintable(what);
}

void MessageResponder::Answer(const QString &title, const QString &buttonLabel)
{
    QMutexLocker lock(&m_mutex);
    m_answers[title].append(buttonLabel);
}

void MessageResponder::AnswerEscape(const QString &title) { Answer(title, QString()); }

void MessageResponder::AnswerAlways(const QString &title, const QString &buttonLabel)
{
    QMutexLocker lock(&m_mutex);
    m_standingAnswers.insert(title, buttonLabel);
}

QList<Core_Message::Box> MessageResponder::Shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

void MessageResponder::AnswerPrompt(const QString &title, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    m_promptAnswers[title].append({ true, value });
}

void MessageResponder::CancelPrompt(const QString &title)
{
    QMutexLocker lock(&m_mutex);
    m_promptAnswers[title].append({ false, QVariant() });
}

QList<Core_Prompt::Question> MessageResponder::Prompts() const
{
    QMutexLocker lock(&m_mutex);
    return m_prompts;
}

void MessageResponder::AnswerDialog(const QString &title, std::function<void(QDialog &)> script)
{
    QMutexLocker lock(&m_mutex);
    m_dialogScripts[title].append(std::move(script));
}

QStringList MessageResponder::Dialogs() const
{
    QMutexLocker lock(&m_mutex);
    return m_dialogs;
}

void MessageResponder::AnswerFile(const QString &caption, const QStringList &paths)
{
    QMutexLocker lock(&m_mutex);
    m_fileAnswers[caption].append(paths);
}

void MessageResponder::AnswerFile(const QString &caption, const QString &path)
{
    AnswerFile(caption, path.isEmpty() ? QStringList() : QStringList { path });
}

void MessageResponder::CancelFile(const QString &caption) { AnswerFile(caption, QStringList()); }

QStringList MessageResponder::FileCaptions() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileCaptions;
}

QStringList MessageResponder::Unexpected() const
{
    QMutexLocker lock(&m_mutex);
    return m_unexpected;
}

int MessageResponder::PendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const QStringList &labels : m_answers)
        count += int(labels.size());
    for (const auto &replies : m_promptAnswers)
        count += int(replies.size());
    for (const auto &scripts : m_dialogScripts)
        count += int(scripts.size());
    for (const auto &paths : m_fileAnswers)
        count += int(paths.size());
    return count;
}

int MessageResponder::Answer(const Core_Message::Box &box)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append(box);
    QStringList &queued = m_answers[box.title];
    const auto standing = m_standingAnswers.constFind(box.title);
    if (queued.isEmpty() && standing == m_standingAnswers.cend()) {
        unexpected(QStringLiteral("message box \"%1\": %2").arg(box.title, box.text), box.title);
        return Core_Message::EscapePressed;
    }
    const QString label = queued.isEmpty() ? standing.value() : queued.takeFirst();
    if (label.isEmpty())
        return Core_Message::EscapePressed;
    const int index = int(box.buttons.indexOf(label));
    if (index < 0) {
        unexpected(QStringLiteral("answer \"%1\" for the box \"%2\", whose buttons are %3")
                       .arg(label, box.title, box.buttons.join(QStringLiteral(", "))),
                   box.title);
        return Core_Message::EscapePressed;
    }
    return index;
}

Core_Prompt::Reply MessageResponder::AnswerQuestion(const Core_Prompt::Question &question)
{
    QMutexLocker lock(&m_mutex);
    m_prompts.append(question);
    QList<Core_Prompt::Reply> &queued = m_promptAnswers[question.title];
    if (queued.isEmpty()) {
        unexpected(
            QStringLiteral("%1 question \"%2\": %3")
                .arg(QLatin1String(promptKindName(question.kind)), question.title, question.label),
            question.title);
        return {};
    }
    const Core_Prompt::Reply reply = queued.takeFirst();
    if (!reply.accepted)
        return reply;
    const QString refusal = promptRefusal(question, reply.value);
    if (!refusal.isEmpty()) {
        unexpected(QStringLiteral("answer to the question \"%1\": %2").arg(question.title, refusal),
                   question.title);
        return {};
    }
    return reply;
}

int MessageResponder::RunDialog(QDialog &dialog)
{
    std::function<void(QDialog &)> script;
    {
        QMutexLocker lock(&m_mutex);
        const QString title = dialog.windowTitle();
        m_dialogs.append(title);
        QList<std::function<void(QDialog &)>> &queued = m_dialogScripts[title];
        if (queued.isEmpty()) {
            unexpected(QStringLiteral("dialog \"%1\" (%2)")
                           .arg(title, QLatin1String(dialog.metaObject()->className())),
                       title);
            return QDialog::Rejected;
        }
        script = queued.takeFirst();
    }
    // The script may raise boxes of its own: it runs without the lock.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    script(dialog);
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

QStringList MessageResponder::chooseFile(const QString &caption)
{
    QMutexLocker lock(&m_mutex);
    m_fileCaptions.append(caption);
    QList<QStringList> &queued = m_fileAnswers[caption];
    if (queued.isEmpty()) {
        unexpected(QStringLiteral("file chooser \"%1\"").arg(caption), caption);
        return {};
    }
    return queued.takeFirst();
}

RealDialogs::RealDialogs()
    : m_messages(Core_Message::SetResponder(nullptr))
    , m_prompts(Core_Prompt::SetResponder(nullptr))
    , m_files(Globs::SetFilenameChooser(nullptr))
{
}

RealDialogs::~RealDialogs()
{
    Core_Message::SetResponder(m_messages);
    Core_Prompt::SetResponder(m_prompts);
    Globs::SetFilenameChooser(m_files);
}

} // namespace OstraneTest
