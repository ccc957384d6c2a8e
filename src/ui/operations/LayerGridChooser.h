#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

class QPushButton;
class QShowEvent;

// Picks one of the 30 cut layers by its colour swatch. The caller sets
// chosenIndex, runs the dialog and reads chosenIndex after OK. The buttons
// are not grouped: each choice unchecks the previous one, so exactly the
// chosen layer's button is checked (none for an index outside 0 to 29).
class LayerGridChooser : public QDialog {
    Q_OBJECT

public:
    static constexpr int LayerButtonCount = 30;

    explicit LayerGridChooser(QWidget *parent = nullptr);

    void InitButtons();
    void ChooseIndex(int index);

    // The 32 x 24 swatch of a cut layer, in the workspace theme's layer colour.
    static QIcon LayerIcon(int index);

    const QList<QPushButton *> &buttons() const { return m_buttons; }

    int32_t chosenIndex = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    bool m_iconsPending = true;
};
