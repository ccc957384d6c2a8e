#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// Watches one widget: once the pointer has rested on it for the delay, shows
// an animated tool tip beside it inside the host, and closes the tip when
// the pointer leaves. A child of the host; without a host it belongs to the
// watched widget and shows nothing, since a tip needs a window to sit in.
class AnimToolTipEventFilter : public QObject {
    Q_OBJECT

public:
    AnimToolTipEventFilter(QWidget *host, QWidget *target, const QString &animationPath,
                           const QString &text, int delayMs);
    ~AnimToolTipEventFilter() override;

    // Never consumes an event.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showTip();
    QWidget *tip() const { return m_tip; }
    bool isWaiting() const { return m_timerId != -1; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void closeTip();

    QPointer<QWidget> m_host;
    QString m_animationPath;
    QString m_text;
    QWidget *m_target = nullptr;
    int m_timerId = -1;
    int m_delayMs = 0;
    QPointer<QWidget> m_tip;
};
