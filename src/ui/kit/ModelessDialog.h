#pragma once

#include <QDialog>

// A dialog base for windows that stay open beside the main window; it logs
// its showing and destruction and keeps where it was put when shown.
class ModelessDialog : public QDialog {
public:
    explicit ModelessDialog(QWidget *parent);
    ~ModelessDialog() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_parent = nullptr; // not owned
};
