#pragma once

// Picks one of nine reference points of a rectangle (corners, edge centres,
// centre) as a 3 x 3 grid of radio buttons, reported as an ALIGN_H, ALIGN_V
// pair. Only a click reports; SetOrigin() shows a choice silently.

#include "core/Rect2.h"

#include <QFrame>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;

class OriginWidget : public QFrame {
    Q_OBJECT

public:
    explicit OriginWidget(QWidget *parent = nullptr);

    void SetOrigin(ALIGN_H alignH, ALIGN_V alignV);
    void GetOrigin(ALIGN_H &alignH, ALIGN_V &alignV) const;
    void emitOriginSignal();
    void SetTitle(const QString &title);
    void HideTitle();
    void GoStealth();
    void Retranslate();

    QGroupBox *groupBox() const { return m_group; }
    // The button of a reference point.
    QRadioButton *button(ALIGN_H alignH, ALIGN_V alignV) const;

signals:
    void originChanged(ALIGN_H AlignH, ALIGN_V AlignV);

private slots:
    void on_rb_UR_clicked();
    void on_rb_UM_clicked();
    void on_rb_UL_clicked();
    void on_rb_MR_clicked();
    void on_rb_MM_clicked();
    void on_rb_ML_clicked();
    void on_rb_BR_clicked();
    void on_rb_BM_clicked();
    void on_rb_BL_clicked();

private:
    void choose(ALIGN_H alignH, ALIGN_V alignV);

    QHBoxLayout *m_layout;
    QGroupBox *m_group;
    QGridLayout *m_grid;
    QRadioButton *m_buttons[3][3]; // [vertical][horizontal]
    ALIGN_H m_alignH = ALIGN_LEFT;
    ALIGN_V m_alignV = ALIGN_BOTTOM;
    bool m_stealth = false;
    bool m_titleHidden = false;
};

Q_DECLARE_METATYPE(ALIGN_H)
Q_DECLARE_METATYPE(ALIGN_V)
