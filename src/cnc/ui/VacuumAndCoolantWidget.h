#pragma once

#include <QWidget>

class QCheckBox;

// The operation's vacuum and coolant switches; each is offered only when
// the current machine protocol can switch it on and off.
class VacuumAndCoolantWidget : public QWidget {
    Q_OBJECT

public:
    explicit VacuumAndCoolantWidget(QWidget *parent = nullptr);

    void Configure();

    QCheckBox *coolantBox = nullptr;
    QCheckBox *vacuumBox = nullptr;
};
