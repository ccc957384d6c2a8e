#pragma once

// Answers Core_Message boxes in tests: by title, in the order the answers
// were queued for that title, and records every box shown. A box with no
// queued answer is closed with Escape and counted as unexpected. Installed
// for the object's lifetime; safe from worker threads.

#include "ui/kit/Core_Message.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

namespace OstraneTest {

class MessageResponder : public Core_Message::Responder {
public:
    MessageResponder();
    ~MessageResponder() override;

    MessageResponder(const MessageResponder &) = delete;
    MessageResponder &operator=(const MessageResponder &) = delete;

    // Queues the button to press in the next box with this title.
    void Answer(const QString &title, const QString &buttonLabel);
    void AnswerEscape(const QString &title);

    QList<Core_Message::Box> Shown() const;
    // Titles of boxes no answer was queued for (or whose label was missing).
    QStringList Unexpected() const;
    // Answers queued but never used.
    int PendingAnswers() const;

    int Answer(const Core_Message::Box &box) override;

private:
    mutable QMutex m_mutex;
    QMap<QString, QStringList> m_answers; // title -> labels; empty label: Escape
    QList<Core_Message::Box> m_shown;
    QStringList m_unexpected;
};

} // namespace OstraneTest
