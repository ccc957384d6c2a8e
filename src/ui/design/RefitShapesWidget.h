#pragma once

#include <QTimer>
#include <QWidget>

// The options panel of the refit tool. Option changes come in bursts while
// a slider is dragged; listeners get at most one optionsChanged() per 50 ms,
// and the last change is always delivered.
class RefitShapesWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int ThrottleMs = 50;

    explicit RefitShapesWidget(QWidget *parent = nullptr);

    // Every option control reports its change here: announced at once when
    // the throttle is idle, otherwise kept pending until it fires.
    void onSettingChanged();

signals:
    void optionsChanged();

private:
    void onThrottleTimeout();

    QTimer m_throttle;
    bool m_pending = false;
};
