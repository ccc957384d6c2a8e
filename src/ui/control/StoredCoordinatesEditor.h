#pragma once

// The "Saved Positions" dialog: edits a private copy of the current
// device's saved positions (add at the machine's position, rename, change
// X, Y, Z and their frame, drag to reorder, sort by name, delete) and writes
// the copy back into the device only on OK. Values show in the control
// units; the positions keep millimetres.

#include "core/Point2.h"
#include "machine/device/UserDeviceDef.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QDragTreeWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

class StoredCoordinatesEditor : public QDialog {
    Q_OBJECT

public:
    explicit StoredCoordinatesEditor(QWidget *parent = nullptr);

    // Set by the opener before the dialog shows.
    UserDeviceDef *device = nullptr; // not owned
    Point2 currentPosition; // machine X and Y, mm
    bool zAvailable = false;
    float currentZ = 0; // mm
    bool workpieceDefault = false;

    void RebuildList();
    void UpdateItem(QTreeWidgetItem *item, const UserCoordinate &position);
    const QList<UserCoordinate> &positions() const { return m_positions; }
    int selectedIndex() const { return m_selected; }

    QDragTreeWidget *twList;
    QGroupBox *grpEditInfo;
    QLineEdit *leName;
    QDoubleSpinBox *sbXPos;
    QDoubleSpinBox *sbYPos;
    QDoubleSpinBox *sbZPos;
    QCheckBox *cbIncludeZ;
    QCheckBox *cbWorkpiece;
    QPushButton *pbAddNew;
    QPushButton *pbDelete;
    QPushButton *pbSortByName;
    QDialogButtonBox *buttonBox;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_twList_itemClicked(QTreeWidgetItem *item, int column);
    void on_pbAddNew_clicked();
    void on_pbDelete_clicked();
    void on_buttonBox_accepted();
    void on_leName_textChanged(const QString &text);
    void on_sbXPos_valueChanged(double value);
    void on_sbYPos_valueChanged(double value);
    void on_sbZPos_valueChanged(double value);
    void on_cbIncludeZ_stateChanged(int state);
    void on_cbWorkpiece_stateChanged(int state);
    void on_pbSortByName_clicked();
    void on_twList_itemMoved(int from, int to);

private:
    void select(int index);
    // The selected entry after an edit, or null while loading or unselected.
    UserCoordinate *editable();
    void refreshSelectedRow();

    QList<UserCoordinate> m_positions;
    int m_selected = -1;
    bool m_loading = false;
    bool m_firstShow = true;
};
