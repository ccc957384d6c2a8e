#pragma once

#include <QTreeWidget>

// Asked by a QDragTreeWidget whether a top-level row may be dropped on
// another.
class QDragTreeCallback {
public:
    virtual ~QDragTreeCallback() = default;
    virtual bool IsValidDrag(int sourceRow, int targetRow) = 0;
};

// A tree whose top-level items the user reorders by dragging. It asks the
// callback whether a move is allowed, moves the item itself and reports the
// move with itemMoved(); child items never move.
class QDragTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit QDragTreeWidget(QWidget *parent = nullptr);

    // Not owned; null allows every drop.
    void setDragCallback(QDragTreeCallback *callback) { m_callback = callback; }

signals:
    void itemMoved(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *m_dragged = nullptr;
    QDragTreeCallback *m_callback = nullptr;
};
