#pragma once

#include <QObject>

#include <functional>

// Runs a function when Return or keypad Enter is pressed in the watched
// object, and keeps that key from it. Lives as the watched object's child.
class EnterFilterLambda : public QObject {
    Q_OBJECT

public:
    EnterFilterLambda(QObject *watched, std::function<void()> function);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_function;
};
