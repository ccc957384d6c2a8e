#pragma once

#include <QPushButton>

// A push button that reports the pointer entering and leaving it and, once
// the pointer has rested on it for 200 ms, a hover trigger (the helper
// panels apply a button's operation on it).
class HoverPushButton : public QPushButton {
    Q_OBJECT

public:
    explicit HoverPushButton(QWidget *parent);
    ~HoverPushButton() override;

signals:
    void HoverEnter();
    void HoverLeave();
    void HoverTrigger();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_hoverTimer = 0;
};
