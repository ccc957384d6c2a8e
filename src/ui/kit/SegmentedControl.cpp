#include "SegmentedControl.h"

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QStyle>
#include <QWidget>

void MakeSegmentedControl(QWidget *container)
{
    if (!container)
        return;
    container->setObjectName(QStringLiteral("SegmentedControl"));
    container->setAttribute(Qt::WA_StyledBackground, true);
    QLayout *layout = container->layout();
    if (!layout)
        return;
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *button = qobject_cast<QAbstractButton *>(layout->itemAt(i)->widget()))
            buttons.append(button);
    }
    const qsizetype n = buttons.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char *segment = n == 1 ? "only" : i == 0 ? "first" : i == n - 1 ? "last" : "middle";
        QAbstractButton *button = buttons.at(i);
        button->setProperty("segment", QString::fromLatin1(segment));
        // The style sheet reads the property only when polished again.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}
