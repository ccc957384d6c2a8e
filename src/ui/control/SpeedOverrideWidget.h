#pragma once

// Nudges one override percentage of the machine: a title, the percentage
// its owner reports back, and -10 %, -1 %, reset, +1 % and +10 % buttons
// that request the codes -2, -1, 0, 1 and 2. It sends nothing itself.

#include <QWidget>

class QLabel;
class QPushButton;

class SpeedOverrideWidget : public QWidget {
    Q_OBJECT

public:
    SpeedOverrideWidget(Qt::Orientation orientation, const QString &title,
                        QWidget *parent = nullptr);
    explicit SpeedOverrideWidget(QWidget *parent = nullptr);

    void setPercent(int percent);
    void retranslate(const QString &title);
    void refreshSizing(QSize iconSize);
    void updateStyle();

    // Buttons by code, -2 to 2.
    QPushButton *button(int code) const { return m_buttons[code + 2]; }
    QLabel *percentLabel() const { return m_percent; }
    QLabel *titleLabel() const { return m_title; }

signals:
    void overrideRequested(int code);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_buttons[5]; // by code + 2
    QLabel *m_title;
    QLabel *m_percent;
};
