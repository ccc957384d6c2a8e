#pragma once

#include <QDoubleSpinBox>
#include <QString>

// The numeric entry field: a spin box that shows its value in a display
// unit (millimetres or inches, or a plain number) and converts on the way
// in and out, so callers always speak their own unit.
class QNumEntry : public QDoubleSpinBox {
    Q_OBJECT

public:
    enum Unit : int { Millimetres = 0, Inches = 1, Percent = 2, Plain = 3 };

    explicit QNumEntry(QWidget *parent = nullptr);

    // Range and step as shown, in unit, which becomes the display unit.
    void setMinMax(float minimum, float maximum, float step, int decimals, Unit unit);
    void setValue(float value, Unit unit);
    // Switches the display unit, converting the shown value between
    // millimetres and inches; suffix, when given, replaces the unit text.
    void setUnits(Unit unit, const QString *suffix = nullptr);
    float value(Unit unit, bool = false) const;
    Unit units() const { return m_unit; }

    // Factor from unit a to unit b (1 when either is not a length).
    static double factor(Unit from, Unit to);

signals:
    void textChanged(const QString &text);

private:
    Unit m_unit = Millimetres;
};
