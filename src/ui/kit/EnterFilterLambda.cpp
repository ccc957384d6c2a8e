#include "EnterFilterLambda.h"

#include <QKeyEvent>

EnterFilterLambda::EnterFilterLambda(QObject *watched, std::function<void()> function)
    : QObject(watched)
    , m_function(std::move(function))
{
    if (watched)
        watched->installEventFilter(this);
}

bool EnterFilterLambda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_function)
                m_function();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
