#pragma once

#include <QWidget>

// The design view: the page, its shapes and the editing tools' feedback.
// Today it draws nothing of its own; the main window's form names it "ewEdit"
// and gives it its palette, font and focus and context-menu policies.
class EditWindow : public QWidget {
    Q_OBJECT

public:
    explicit EditWindow(QWidget *parent);
};
