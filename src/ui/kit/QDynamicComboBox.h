#pragma once

#include <QComboBox>

// A combo box that announces its popup first, so the owner can refill the
// items just before they are shown.
class QDynamicComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void popupShown();
};
