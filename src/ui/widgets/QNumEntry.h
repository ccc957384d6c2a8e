#pragma once

#include <QAbstractSpinBox>
#include <QPointer>
#include <QString>

class QLineEdit;

// The numeric entry field of the settings forms: one number in a display
// unit (millimetres, inches or a plain number), shown with the locale's
// decimal point, thin-space digit groups and a suffix. Users may type
// arithmetic with unit words («2in+5mm», «3/8"», «50%»); callers read and
// write in their own unit and the entry converts. The range is held once for
// millimetres and once for inches, so switching units keeps sensible limits.
//
//   auto *depth = new QNumEntry(form);
//   depth->setMinMax(0, 50, 0.1f, 2, QNumEntry::Millimetres);
//   depth->setValue(3.0f, QNumEntry::Millimetres);
//   ... on editingFinished(): float mm = depth->value(QNumEntry::Millimetres);
//
// There is no value-changed signal: owners read on editingFinished(), which
// may come more than once per edit.
class QNumEntry : public QAbstractSpinBox {
    Q_OBJECT

public:
    enum Unit : int { Millimetres = 0, Inches = 1, Percent = 2, Unitless = 3 };

    explicit QNumEntry(QWidget *parent = nullptr);

    // The text field, for owners that select or watch the typed text.
    using QAbstractSpinBox::lineEdit;

    // Evaluates the text, clamps it to the display unit's range and, when
    // updateText is set, shows the clamped value. Text that does not
    // evaluate leaves the last value in force.
    float value(bool updateText);
    // The same in unit; Percent gives the typed percentage, or -1 when the
    // text holds none.
    float value(Unit unit, bool updateText = false);
    // Shows a value of the display unit, clamped; emits nothing.
    void setValue(float value);
    void setValue(float value, Unit unit);
    // Switches the display unit, converting the shown value; suffix, when
    // given, replaces the suffix.
    void setUnits(Unit unit, const QString *suffix = nullptr);
    Unit units() const { return m_unit; }

    // Writes the range of unit's record (Percent writes nothing).
    void setMinMax(float minimum, float maximum, float step, int decimals, Unit unit);
    // One bound of both records, from a value in the display unit.
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    int decimals() const;
    int decimals(Unit unit) const;
    float step(Unit unit) const;
    void setDecimals(int decimals, Unit unit);
    float minimum(Unit unit) const;
    float maximum(Unit unit) const;

    void setSuffix(const QString &suffix);
    QString suffix() const { return m_suffix; }

    float clampToRange(float value) const;
    // evaluate() of text in the display unit with its percent scale.
    bool parseResult(const QString &text, float &result, int &errorPosition) const;
    void updateWidthHint(Unit unit);
    // One percent back to one millimetre (and 1/25.4 inch).
    void setConversions();
    void setShortcutOverride(bool answer) { m_shortcutOverride = answer; }
    // Millimetres per percent of a reference length (depth / 100).
    void setPercentScale(double millimetresPerPercent);
    // Whether a typed percentage stays on screen as a percentage.
    void setPercentTextAllowed(bool allowed) { m_percentTextDisabled = !allowed; }
    void setWidthHintDeferred(bool deferred);
    // The widget Shift+Tab moves to, chaining entries across controls.
    void setBacktabWidget(QWidget *target) { m_backtabTarget = target; }

    static void SetUnitsForAll(QWidget *root, Unit unit, const QString &suffix);
    static void SetUnitsFor(const QList<QWidget *> &widgets, Unit unit, const QString &suffix);

    // --- The numeric text rules (ui/kit NumericText) ------------------------------
    static QString applyThinSpaceGrouping(const QString &text);
    static QString normaliseDecimalString(const QString &token);
    static void substituteUnits(QString &text, Unit unit);
    void substituteUnits(QString &text) const { substituteUnits(text, m_unit); }
    static bool evaluate(const QString &text, Unit unit, double percentScale, float &result,
                         int &errorPosition);

    QValidator::State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override;
    void stepBy(int steps) override;

signals:
    void textChanged(const QString &text);

public slots:
    void lineEdit_textChanged(const QString &text);
    void lineEdit_updateValueAfterEdit();

protected:
    bool event(QEvent *event) override;
    StepEnabled stepEnabled() const override;

private:
    struct Range {
        float minimum;
        float maximum;
        float step;
        int decimals;
    };

    const Range &range(Unit unit) const { return unit == Inches ? m_inches : m_millimetres; }
    Range &range(Unit unit) { return unit == Inches ? m_inches : m_millimetres; }
    double percentScale() const
    {
        return m_unit == Inches ? m_percentInches : m_percentMillimetres;
    }
    QString formatted(float value) const;
    QString formattedPercent(double percent) const;
    // The percentage the display-unit value v stands for, or NaN without a
    // usable scale.
    double percentOf(float v) const;
    float evaluateAtUnitPercent(const QString &text, bool &ok) const;
    void showText(const QString &text);

    bool m_percentTextDisabled = true;
    Range m_millimetres { 0.0f, 10'000'000.0f, 1.0f, 2 };
    Range m_inches { 0.0f, 1'000'000.0f, 0.0625f, 4 };
    float m_value = 0.0f;
    bool m_widthHintDeferred = false;
    bool m_shortcutOverride = false;
    Unit m_unit = Millimetres;
    double m_percentMillimetres = 1.0;
    double m_percentInches = 1.0 / 25.4;
    QString m_suffix;
    QPointer<QWidget> m_backtabTarget;
};
