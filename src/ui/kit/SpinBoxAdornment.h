#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QAbstractSpinBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// Decorates an existing spin box: a small icon at the left end of its text
// and a flat unit chip at the right end that shows the current unit and
// opens a menu of the others. It converts nothing: the choice is reported
// by unitChosen() and the owner answers with setUnits(). Text margins and
// the spin box's minimum width are kept so the widest number still fits.
//
//   auto *adornment = new SpinBoxAdornment(feedBox, QIcon(":/res/icons/feed.vsv"));
//   adornment->setUnits({ "mm/min", "in/min" }, 0);
//   connect(adornment, &SpinBoxAdornment::unitChosen, owner, &Owner::switchFeedUnit);
//
// A child of the spin box; it goes with it.
class SpinBoxAdornment : public QObject {
    Q_OBJECT

public:
    SpinBoxAdornment(QAbstractSpinBox *spinBox, const QIcon &icon);

    // The chip shows units[current]; an index outside the list hides it.
    void setUnits(const QList<QString> &units, int current);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Gives every chip the width of the widest one among them.
    static void alignChips(const QList<SpinBoxAdornment *> &adornments);
    // The chip's width with its widest unit text.
    int naturalChipWidth() const;

    QLabel *iconLabel() const { return m_iconLabel; }
    QPushButton *chip() const { return m_chip; }
    QMenu *menu() const { return m_menu; }

public slots:
    void populateMenu();
    void updateIcon();
    void updateLayout();

signals:
    void unitChosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chosen(QAction *action);
    void applyActiveAlignment();

    QAbstractSpinBox *m_spinBox = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QLabel *m_iconLabel = nullptr;
    QPushButton *m_chip = nullptr;
    QMenu *m_menu = nullptr;
    QIcon m_icon;
    QList<QString> m_units;
    int m_current = -1;
    int m_chipWidth = 0; // 0: the chip's natural width
    int m_savedMinimumWidth = 0;
    Qt::Alignment m_savedAlignment;
    bool m_active = true;
};
