#pragma once

#include <QObject>

// Re-polishes check boxes, radio buttons, line edits and spin boxes when they
// are enabled or disabled, so style-sheet rules on the "enabled" property,
// which the toolkit reads only at polish time, follow at once. Installed on
// the application object by Core_Style while the loaded style asks for it;
// never stops an event.
class Core_EventPolishFilter : public QObject {
    Q_OBJECT

public:
    explicit Core_EventPolishFilter(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
