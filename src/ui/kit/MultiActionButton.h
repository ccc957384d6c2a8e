#pragma once

#include <QList>
#include <QPoint>
#include <QToolButton>

class QAction;
class QPainter;
class QSize;

// A tool button that stands for a group of actions and shows the current
// one (icon, tool tip, checked and enabled state). A click triggers the
// current action; a click in the triangle of the lower right corner, or a
// press held for 250 ms, pops up a menu of the whole group, and the action
// chosen there becomes current. The actions are not owned.
//
//     auto *shapes = new MultiActionButton(toolBar);
//     shapes->AddAction(actionRectangle);
//     shapes->AddAction(actionEllipse);
//     shapes->SetCurrentAction(actionRectangle);
class MultiActionButton : public QToolButton {
    Q_OBJECT

public:
    explicit MultiActionButton(QWidget *parent);
    ~MultiActionButton() override;

    // Appends the action unless it is there; the appearance stays.
    void AddAction(QAction *action);
    // Ignored for the current action and for one that was never added.
    void SetCurrentAction(QAction *action);
    QAction *currentAction() const { return m_currentAction; }
    const QList<QAction *> &actionList() const { return m_actions; }

    void UpdateButtonAppearance();
    // Widens the button for the icon size; call after changing it.
    void RefreshSizing();
    void DoMenuPopup();
    // The global top left corner for a menu of menuSize beside the button,
    // kept inside the available area of the button's screen.
    QPoint GetBestMenuPosition(bool horizontal, const QSize &menuSize) const;
    // The menu corner of any tool button (fractions of the icon box).
    static void PaintMenuTriangle(QToolButton *button, QPainter &painter, float sizeFraction,
                                  float marginFraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void button_clicked();
    void button_triggered(QAction *pAction);
    void action_toggled(bool state);
    void action_changed();

private:
    QList<QAction *> m_actions;
    QAction *m_currentAction = nullptr;
    int m_longPressTimer = 0;
    float m_triangleSizeFraction = 0.5f;
    float m_triangleMarginFraction = 0.1f;
    int m_sizedForIconWidth = 0;
};
