#include "FlavorComboBox.h"

#include "machine/protocol/UserGCodeBlockManager.h"

#include <QComboBox>
#include <QObject>
#include <QSignalBlocker>

void FillFlavorComboBox(QComboBox *box, GCodeFlavor selected)
{
    if (!box)
        return;
    const QSignalBlocker blocker(box);
    int current = -1;
    for (GCodeFlavor flavor : UserGCodeBlockManager::GCodeDisplayFlavors()) {
        box->addItem(UserGCodeBlockManager::FlavorToDisplayName(flavor), static_cast<int>(flavor));
        if (flavor == selected)
            current = box->count() - 1;
    }
    if (current < 0) {
        box->addItem(QObject::tr("(unknown)"), static_cast<int>(selected));
        current = box->count() - 1;
    }
    box->setCurrentIndex(current);
}
