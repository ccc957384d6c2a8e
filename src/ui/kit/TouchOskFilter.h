#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// On a touch screen, selects all the text of a line edit, spin box or
// numeric entry that takes keyboard focus, so the next typed value replaces
// it. One instance for the application, installed at start-up.
class TouchOskFilter : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit TouchOskFilter(QObject *parent = nullptr);
    ~TouchOskFilter() override;

    // Creates the one filter on the application; later calls do nothing.
    static void install();
    // 0 never acts, 1 always acts, anything else asks the toolkit for a
    // touch screen (once).
    static void setTouchOverride(int value);
    static bool isTouchDevice();

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    static int s_override;
};
