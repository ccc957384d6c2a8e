#include "QNumEntry.h"

#include "ui/kit/NumericText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr float MillimetresPerInch = 25.4f;
// Caches closer than this to the clamped value are left as evaluated.
constexpr float CacheTolerance = 1e-7f;

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

NumericText::Unit textUnit(QNumEntry::Unit unit) { return NumericText::Unit(int(unit)); }

} // namespace

QNumEntry::QNumEntry(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    QLineEdit *edit = lineEdit();
    connect(edit, &QLineEdit::textChanged, this, &QNumEntry::lineEdit_textChanged);
    connect(edit, &QLineEdit::editingFinished, this, &QNumEntry::lineEdit_updateValueAfterEdit);
    connect(edit, &QLineEdit::returnPressed, this, &QNumEntry::lineEdit_updateValueAfterEdit);
}

// --- Text rules -------------------------------------------------------------------------

QString QNumEntry::applyThinSpaceGrouping(const QString &text)
{
    return NumericText::applyThinSpaceGrouping(text);
}

QString QNumEntry::normaliseDecimalString(const QString &token)
{
    return NumericText::normaliseDecimalString(token);
}

void QNumEntry::substituteUnits(QString &text, Unit unit)
{
    NumericText::substituteUnits(text, textUnit(unit));
}

bool QNumEntry::evaluate(const QString &text, Unit unit, double percentScale, float &result,
                         int &errorPosition)
{
    return NumericText::evaluate(text, textUnit(unit), percentScale, result, errorPosition);
}

bool QNumEntry::parseResult(const QString &text, float &result, int &errorPosition) const
{
    return evaluate(text, m_unit, percentScale(), result, errorPosition);
}

float QNumEntry::evaluateAtUnitPercent(const QString &text, bool &ok) const
{
    float result = 0.0f;
    int error = 0;
    ok = evaluate(text, m_unit, 1.0, result, error);
    return result;
}

// --- Formatting ------------------------------------------------------------------------

QString QNumEntry::formatted(float value) const
{
    QString text = QString::number(double(value), 'f', range(m_unit).decimals);
    text.replace(QLatin1Char('.'), localeDecimalPoint());
    text = applyThinSpaceGrouping(text);
    if (!m_suffix.isEmpty())
        text += m_suffix;
    return text;
}

QString QNumEntry::formattedPercent(double percent) const
{
    QString text = QString::number(percent, 'f', 1);
    text.replace(QLatin1Char('.'), localeDecimalPoint());
    return applyThinSpaceGrouping(text) + QLatin1Char('%');
}

double QNumEntry::percentOf(float v) const
{
    const double scale = percentScale();
    if (!(scale > 0.0) || !std::isfinite(scale))
        return std::nan("");
    return double(v) / scale;
}

void QNumEntry::showText(const QString &text) { lineEdit()->setText(text); }

// --- Reading ------------------------------------------------------------------------------

float QNumEntry::value(bool updateText)
{
    const QString text = lineEdit()->text();
    float result = 0.0f;
    int error = 0;
    if (!parseResult(text, result, error))
        return m_value;
    m_value = result;

    const bool percentText = text.contains(QLatin1Char('%'));
    // A percentage is clamped like any value: «150%» of a 10 mm depth is
    // still at most 10 mm.
    const float clamped = clampToRange(result);

    if (updateText) {
        const QString shown = formatted(clamped);
        if (shown != text) {
            if (!percentText || m_percentTextDisabled) {
                showText(shown);
            } else if (clamped != result) {
                // The percentage on screen follows the clamped value.
                const double percent = percentOf(clamped);
                showText(std::isnan(percent) ? shown : formattedPercent(percent));
            } else {
                QString number = text;
                number.remove(QLatin1Char('%'));
                number = normaliseDecimalString(number);
                number.replace(localeDecimalPoint(), QLatin1Char('.'));
                bool ok = false;
                const double percent = number.toDouble(&ok);
                // An expression stays as typed.
                if (ok)
                    showText(formattedPercent(std::clamp(percent, 0.0, 100.0)));
            }
        }
    }

    if (std::fabs(m_value - clamped) > CacheTolerance)
        m_value = clamped;
    return m_value;
}

float QNumEntry::value(Unit unit, bool updateText)
{
    if (unit == Percent) {
        const QString text = lineEdit()->text();
        if (!text.contains(QLatin1Char('%')))
            return -1.0f;
        if (updateText)
            value(true);
        bool ok = false;
        double percent = evaluateAtUnitPercent(text, ok);
        if (!ok)
            return -1.0f;
        // The percentage of the clamped value, so it agrees with the length read.
        const Range &r = range(m_unit);
        const double low = percentOf(r.minimum);
        const double high = percentOf(r.maximum);
        if (!std::isnan(high))
            percent = std::min(percent, high);
        if (!std::isnan(low))
            percent = std::max(percent, low);
        return float(std::clamp(percent, 0.0, 100.0));
    }

    const float v = value(updateText);
    if (unit == m_unit || unit == Unitless || m_unit == Unitless)
        return v;
    if (m_unit == Inches)
        return v * MillimetresPerInch;
    if (m_unit == Millimetres)
        return v / MillimetresPerInch;
    return v;
}

// --- Writing ------------------------------------------------------------------------------

void QNumEntry::setValue(float value)
{
    const QSignalBlocker blocker(this);
    const float clamped = clampToRange(value);
    m_value = clamped;
    showText(formatted(clamped));
}

void QNumEntry::setValue(float value, Unit unit)
{
    if (m_unit != Unitless && unit != Unitless && unit != m_unit) {
        if (unit == Percent && value >= 0.0f) {
            const QSignalBlocker blocker(this);
            double percent = std::clamp(double(value), 0.0, 100.0);
            const double scale = percentScale();
            if (scale > 0.0 && std::isfinite(scale)) {
                const float length = float(percent * scale);
                const float clamped = clampToRange(length);
                m_value = clamped;
                if (clamped != length)
                    percent = percentOf(clamped);
            } else {
                m_value = float(percent);
            }
            showText(formattedPercent(percent));
            return;
        }
        if (unit == Inches)
            value *= MillimetresPerInch;
        else if (unit == Millimetres)
            value /= MillimetresPerInch;
    }
    setValue(value);
}

void QNumEntry::setUnits(Unit unit, const QString *suffix)
{
    updateWidthHint(unit);
    float x = m_value;
    if (unit != m_unit) {
        if (m_unit != Unitless && unit != Unitless) {
            x = value(false);
            x = m_unit == Millimetres ? x / MillimetresPerInch : x * MillimetresPerInch;
        }
        m_unit = unit;
        setConversions();
    }
    if (suffix)
        m_suffix = *suffix;
    setValue(x);
}

void QNumEntry::setSuffix(const QString &suffix)
{
    m_suffix = suffix;
    setValue(m_value);
    if (!m_widthHintDeferred)
        updateWidthHint(m_unit);
}

// --- Ranges -------------------------------------------------------------------------------

void QNumEntry::setMinMax(float minimum, float maximum, float step, int decimals, Unit unit)
{
    if (unit != Percent)
        range(unit) = Range { minimum, maximum, step, decimals };
    if (!m_widthHintDeferred)
        updateWidthHint(unit);
}

void QNumEntry::setMinimum(float minimum)
{
    if (m_unit == Millimetres) {
        m_millimetres.minimum = minimum;
        m_inches.minimum = minimum / MillimetresPerInch;
    } else if (m_unit == Inches) {
        m_inches.minimum = minimum;
        m_millimetres.minimum = minimum * MillimetresPerInch;
    } else {
        m_millimetres.minimum = minimum;
    }
    if (!m_widthHintDeferred)
        updateWidthHint(m_unit);
}

void QNumEntry::setMaximum(float maximum)
{
    if (m_unit == Millimetres) {
        m_millimetres.maximum = maximum;
        m_inches.maximum = maximum / MillimetresPerInch;
    } else if (m_unit == Inches) {
        m_inches.maximum = maximum;
        m_millimetres.maximum = maximum * MillimetresPerInch;
    } else {
        m_millimetres.maximum = maximum;
    }
    if (!m_widthHintDeferred)
        updateWidthHint(m_unit);
}

int QNumEntry::decimals() const { return range(m_unit).decimals; }

int QNumEntry::decimals(Unit unit) const { return range(unit).decimals; }

float QNumEntry::step(Unit unit) const { return range(unit).step; }

float QNumEntry::minimum(Unit unit) const { return range(unit).minimum; }

float QNumEntry::maximum(Unit unit) const { return range(unit).maximum; }

void QNumEntry::setDecimals(int decimals, Unit unit)
{
    if (unit != Percent)
        range(unit).decimals = decimals;
}

float QNumEntry::clampToRange(float value) const
{
    const Range &r = range(m_unit);
    if (value < r.minimum)
        return r.minimum;
    if (value > r.maximum)
        return r.maximum;
    return value;
}

void QNumEntry::setConversions()
{
    m_percentMillimetres = 1.0;
    m_percentInches = 1.0 / 25.4;
}

void QNumEntry::setPercentScale(double millimetresPerPercent)
{
    m_percentMillimetres = millimetresPerPercent;
    m_percentInches = millimetresPerPercent / 25.4;
}

void QNumEntry::setWidthHintDeferred(bool deferred)
{
    m_widthHintDeferred = deferred;
    if (!deferred)
        updateWidthHint(m_unit);
}

void QNumEntry::updateWidthHint(Unit unit)
{
    QLineEdit *edit = lineEdit();
    const QFontMetrics metrics(edit->font());
    QString minimumText;
    QString maximumText;
    if (unit != Percent) {
        const Range &r = range(unit);
        minimumText = applyThinSpaceGrouping(QString::number(double(r.minimum), 'f', r.decimals));
        maximumText = applyThinSpaceGrouping(QString::number(double(r.maximum), 'f', r.decimals));
    }
    const int width = std::max(metrics.horizontalAdvance(minimumText + m_suffix),
                               metrics.horizontalAdvance(maximumText + m_suffix));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize size = style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                                 QSize(width + 4, edit->sizeHint().height()), this);
    setMinimumWidth(size.width());
}

// --- Whole forms -------------------------------------------------------------------------

void QNumEntry::SetUnitsForAll(QWidget *root, Unit unit, const QString &suffix)
{
    if (!root)
        return;
    for (QObject *child : root->children()) {
        if (!child->isWidgetType())
            continue;
        auto *widget = static_cast<QWidget *>(child);
        // Subclasses keep their own units.
        if (widget->metaObject() == &QNumEntry::staticMetaObject)
            static_cast<QNumEntry *>(widget)->setUnits(unit, suffix.isEmpty() ? nullptr : &suffix);
        else
            SetUnitsForAll(widget, unit, suffix);
    }
}

void QNumEntry::SetUnitsFor(const QList<QWidget *> &widgets, Unit unit, const QString &suffix)
{
    for (QWidget *widget : widgets) {
        if (widget && widget->metaObject() == &QNumEntry::staticMetaObject)
            static_cast<QNumEntry *>(widget)->setUnits(unit, suffix.isEmpty() ? nullptr : &suffix);
    }
}

// --- Spin box --------------------------------------------------------------------------

QValidator::State QNumEntry::validate(QString &text, int &) const
{
    float result = 0.0f;
    int error = 0;
    // Any keystroke is let in: half-typed expressions are Intermediate.
    return parseResult(text, result, error) ? QValidator::Acceptable : QValidator::Intermediate;
}

void QNumEntry::fixup(QString &text) const
{
    float result = 0.0f;
    int error = 0;
    if (parseResult(text, result, error))
        text = formatted(clampToRange(result));
}

void QNumEntry::stepBy(int steps)
{
    const QString text = lineEdit()->text();
    if ((m_unit == Millimetres || m_unit == Inches) && text.contains(QLatin1Char('%'))) {
        // A shown percentage steps by whole percentage points.
        bool ok = false;
        const float percent = evaluateAtUnitPercent(text, ok);
        if (!ok)
            return;
        setValue(float(std::clamp(double(percent) + steps, 0.0, 100.0)), Percent);
        emit editingFinished();
        return;
    }
    float result = 0.0f;
    int error = 0;
    if (!parseResult(text, result, error))
        return;
    setValue(clampToRange(result + float(steps) * range(m_unit).step));
    emit editingFinished();
}

QAbstractSpinBox::StepEnabled QNumEntry::stepEnabled() const
{
    float result = 0.0f;
    int error = 0;
    if (!parseResult(lineEdit()->text(), result, error))
        return StepNone;
    StepEnabled enabled = StepNone;
    const Range &r = range(m_unit);
    if (result > r.minimum)
        enabled |= StepDownEnabled;
    if (result < r.maximum)
        enabled |= StepUpEnabled;
    return enabled;
}

void QNumEntry::lineEdit_textChanged(const QString &text) { emit textChanged(text); }

void QNumEntry::lineEdit_updateValueAfterEdit()
{
    value(true);
    emit editingFinished();
}

bool QNumEntry::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_backtabTarget
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab) {
        m_backtabTarget->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The owner decides whether typed keys beat the application's hot keys.
        event->setAccepted(m_shortcutOverride);
        return m_shortcutOverride;
    }
    return QAbstractSpinBox::event(event);
}
