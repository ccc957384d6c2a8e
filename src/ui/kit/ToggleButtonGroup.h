#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of icon buttons of which at most one is checked, drawn as one
// segmented control; reports the clicked button's id (its index).
class ToggleButtonGroup : public QWidget {
    Q_OBJECT

public:
    static const QSize kIconSize;

    explicit ToggleButtonGroup(const QList<QIcon> &icons, QWidget *parent = nullptr);

    QAbstractButton *button(int id) const;
    // Emits nothing; an unknown id changes nothing.
    void SetChecked(int id);
    // -1 while none is checked.
    int CheckedId() const;

signals:
    void idClicked(int id);

private:
    QButtonGroup *m_group = nullptr;
};
