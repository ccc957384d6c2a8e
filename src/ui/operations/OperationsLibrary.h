#pragma once

#include <QDockWidget>

class QWidget;

// The operations library dock: stored operations to apply to shapes. Today it holds an empty panel.
class OperationsLibrary : public QDockWidget {
    Q_OBJECT

public:
    explicit OperationsLibrary(QWidget *parent = nullptr);
};
