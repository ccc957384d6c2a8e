#include "MessageResponder.h"

#include <QMutexLocker>

namespace OstraneTest {

MessageResponder::MessageResponder() { Core_Message::SetResponder(this); }

MessageResponder::~MessageResponder() { Core_Message::SetResponder(nullptr); }

void MessageResponder::Answer(const QString &title, const QString &buttonLabel)
{
    QMutexLocker lock(&m_mutex);
    m_answers[title].append(buttonLabel);
}

void MessageResponder::AnswerEscape(const QString &title) { Answer(title, QString()); }

QList<Core_Message::Box> MessageResponder::Shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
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
    return count;
}

int MessageResponder::Answer(const Core_Message::Box &box)
{
    QMutexLocker lock(&m_mutex);
    m_shown.append(box);
    QStringList &queued = m_answers[box.title];
    if (queued.isEmpty()) {
        m_unexpected.append(box.title);
        return Core_Message::EscapePressed;
    }
    const QString label = queued.takeFirst();
    if (label.isEmpty())
        return Core_Message::EscapePressed;
    const int index = int(box.buttons.indexOf(label));
    if (index < 0)
        m_unexpected.append(box.title);
    return index < 0 ? Core_Message::EscapePressed : index;
}

} // namespace OstraneTest
