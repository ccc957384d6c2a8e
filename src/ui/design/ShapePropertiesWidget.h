#pragma once

#include <QDockWidget>

class QWidget;

// The shape properties dock: the parameters of the selected shapes. Today it holds an empty panel.
class ShapePropertiesWidget : public QDockWidget {
    Q_OBJECT

public:
    explicit ShapePropertiesWidget(QWidget *parent = nullptr);
};
