#pragma once

#include <QDialog>

class QDialogButtonBox;
class RefitShapesWidget;

// The refit dialog: the options panel with Apply and Close.
class RefitShapesDialog : public QDialog {
    Q_OBJECT

public:
    explicit RefitShapesDialog(QWidget *parent = nullptr);

    RefitShapesWidget *panel() const { return m_panel; }

signals:
    void applyRequested();

private:
    RefitShapesWidget *m_panel = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
