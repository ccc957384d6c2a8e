#include "QDragTreeWidget.h"

#include <QDragMoveEvent>
#include <QDropEvent>

QDragTreeWidget::QDragTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
}

void QDragTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    m_dragged = currentItem();
    QTreeWidget::dragEnterEvent(event);
}

void QDragTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_callback) {
        event->acceptProposedAction();
        return;
    }
    const int source = currentIndex().row();
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!target.isValid())
        return;
    if (!m_callback->IsValidDrag(source, target.row())) {
        event->setDropAction(Qt::IgnoreAction);
        return;
    }
    event->acceptProposedAction();
}

void QDragTreeWidget::dropEvent(QDropEvent *event)
{
    // The tree moves the item itself; the base class's drop would copy it.
    const QModelIndex target = indexAt(event->position().toPoint());
    if (!target.isValid())
        return;
    const int to = target.row();
    if (m_dragged) {
        if (m_dragged->parent())
            return;
        const int from = indexOfTopLevelItem(m_dragged);
        if (from == to)
            return;
        QTreeWidgetItem *item = takeTopLevelItem(from);
        insertTopLevelItem(to, item);
        emit itemMoved(from, to);
    }
    m_dragged = nullptr;
}
