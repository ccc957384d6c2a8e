#pragma once

// The "Move" dock of the main window: one machine control panel. The main
// window adds it with addDockWidget(area, dock) and drives the panel
// through widget().

#include <QDockWidget>

class CNCControlWidget;

class CNCControlDock : public QDockWidget {
    Q_OBJECT

public:
    explicit CNCControlDock(QWidget *parent = nullptr);

    CNCControlWidget *widget() const;
    QSize sizeHint() const override;
    void Retranslate();
};
