#include "QDynamicComboBox.h"

void QDynamicComboBox::showPopup()
{
    // A directly connected slot may still change the items.
    emit popupShown();
    QComboBox::showPopup();
}
