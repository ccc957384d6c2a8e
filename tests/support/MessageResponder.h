#pragma once

// The one scripted responder of the tests: it answers every message box
// (Core_Message), every value question and modal dialog (Core_Prompt) and
// every file chooser (Globs::GetFilename) from answers queued by title or
// caption, in the order queued, and records what was asked. Anything asked
// without a queued answer, and an answer that the box or question could not
// take, fails the running test and is cancelled (Escape). PendingAnswers()
// tells what was queued but never asked.
//
// The test main installs one for the whole run, so a stray box fails its
// test instead of hanging it; a test's own responder replaces it for the
// test's lifetime and puts the previous one back. Safe from worker threads
// (boxes may come from a worker); prompts, dialogs and file choosers run on
// the GUI thread.

#include "core/Globs.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <functional>

class QDialog;

namespace OstraneTest {

class MessageResponder : public Core_Message::Responder, public Core_Prompt::Responder {
public:
    MessageResponder();
    ~MessageResponder() override;

    MessageResponder(const MessageResponder &) = delete;
    MessageResponder &operator=(const MessageResponder &) = delete;

    // --- Message boxes -----------------------------------------------------------
    // Queues the button to press in the next box with this title.
    void Answer(const QString &title, const QString &buttonLabel);
    void AnswerEscape(const QString &title);
    // Answers every box with this title that finds no queued answer, any
    // number of times (none at all included); empty label: Escape.
    void AnswerAlways(const QString &title, const QString &buttonLabel);
    QList<Core_Message::Box> Shown() const;

    // --- Questions: numbers, integers, texts and items ------------------------------
    // Queues the value to enter (a number, an integer, a text, the text of an
    // item) in the next question with this title.
    void AnswerPrompt(const QString &title, const QVariant &value);
    void CancelPrompt(const QString &title);
    QList<Core_Prompt::Question> Prompts() const;

    // --- Modal dialogs (Core_Prompt::RunModal) -------------------------------------
    // Queues a script for the next dialog with this window title: the dialog
    // is shown and the script drives it as a user would; a dialog the script
    // leaves open is rejected.
    void AnswerDialog(const QString &title, std::function<void(QDialog &)> script);
    QStringList Dialogs() const;

    // --- File choosers (Globs::GetFilename) -----------------------------------------
    // Queues the paths to choose in the next chooser with this caption (none,
    // or an empty path, cancels).
    void AnswerFile(const QString &caption, const QStringList &paths);
    void AnswerFile(const QString &caption, const QString &path);
    void CancelFile(const QString &caption);
    QStringList FileCaptions() const;

    // Titles and captions of everything that met no fitting answer.
    QStringList Unexpected() const;
    // Answers queued but never used, of every kind.
    int PendingAnswers() const;

    int Answer(const Core_Message::Box &box) override;
    Core_Prompt::Reply AnswerQuestion(const Core_Prompt::Question &question) override;
    int RunDialog(QDialog &dialog) override;

private:
    void unexpected(const QString &what, const QString &title);
    QStringList chooseFile(const QString &caption);

    mutable QMutex m_mutex;
    QMap<QString, QStringList> m_answers; // title -> labels; empty label: Escape
    QMap<QString, QString> m_standingAnswers; // title -> label
    QMap<QString, QList<Core_Prompt::Reply>> m_promptAnswers;
    QMap<QString, QList<std::function<void(QDialog &)>>> m_dialogScripts;
    QMap<QString, QList<QStringList>> m_fileAnswers; // empty list: cancel
    QList<Core_Message::Box> m_shown;
    QList<Core_Prompt::Question> m_prompts;
    QStringList m_dialogs;
    QStringList m_fileCaptions;
    QStringList m_unexpected;

    Core_Message::Responder *m_previousMessages = nullptr;
    Core_Prompt::Responder *m_previousPrompts = nullptr;
    Globs::FilenameChooser m_previousFiles;
};

// While it lives, boxes, questions, dialogs and file choosers are real again
// (for tests of the real widgets, which answer them with timers); the
// responders in place before come back when it goes.
class RealDialogs {
public:
    RealDialogs();
    ~RealDialogs();

    RealDialogs(const RealDialogs &) = delete;
    RealDialogs &operator=(const RealDialogs &) = delete;

private:
    Core_Message::Responder *m_messages = nullptr;
    Core_Prompt::Responder *m_prompts = nullptr;
    Globs::FilenameChooser m_files;
};

} // namespace OstraneTest
