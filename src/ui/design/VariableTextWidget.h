#pragma once

#include <QDockWidget>

class QWidget;

// The variable text dock: the fields that fill variable texts. Today it holds an empty panel.
class VariableTextWidget : public QDockWidget {
    Q_OBJECT

public:
    explicit VariableTextWidget(QWidget *parent = nullptr);
};
