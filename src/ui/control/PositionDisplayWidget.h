#pragma once

// One row reading out a machine position: a title and X, Y and Z in the
// control units with two decimals, "--" for an axis not known yet.

#include <QWidget>

#include <optional>

class QLabel;
class ToolPosition;

class PositionDisplayWidget : public QWidget {
    Q_OBJECT

public:
    explicit PositionDisplayWidget(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Stores the known axes (millimetres); unknown ones keep their value.
    void setValue(const ToolPosition &position);
    // Shows the stored values again in the (changed) control units.
    void configureUnits();

    QLabel *titleLabel() const { return m_title; }
    QLabel *axisLabel(int axis) const { return m_axes[axis]; }

private:
    void _refresh();

    std::optional<float> m_values[3];
    QLabel *m_title;
    QLabel *m_axes[3];
};
