#include "QXYControl.h"

#include "ui/dialogs/ClickableLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <cmath>
#include <limits>

namespace {

// Smaller differences are the same value shown again.
constexpr float ChangeTolerance = 0.0005f;

} // namespace

QXYControl::QXYControl(QWidget *parent, QXYControlChange *listener)
    : QWidget(parent)
    , m_form(std::make_unique<Form>())
    , m_lastX(std::numeric_limits<float>::quiet_NaN())
    , m_lastY(std::numeric_limits<float>::quiet_NaN())
    , m_listener(listener)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QXYControl"));
    resize(123, 41);
    setWindowTitle(QStringLiteral("XY Control"));

    Form &f = *m_form;
    f.gridLayout = new QGridLayout(this);
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.gridLayout->setHorizontalSpacing(2);
    f.gridLayout->setVerticalSpacing(1);
    f.gridLayout->setContentsMargins(2, 0, 4, 0);

    auto caption = [this](const char *name, const QString &text) {
        auto *label = new ClickableLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setText(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMargin(4);
        return label;
    };
    auto entry = [this](const char *name) {
        auto *box = new QNumEntry(this);
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(0, 18);
        box->setKeyboardTracking(false);
        return box;
    };
    auto unitLabel = [this](const char *name) {
        auto *label = new ClickableLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return label;
    };
    f.lblX = caption("lblX", QStringLiteral("X Label"));
    f.sbX = entry("sbX");
    f.lblXPostfix = unitLabel("lblXPostfix");
    f.lblY = caption("lblY", QStringLiteral("Y Label"));
    f.sbY = entry("sbY");
    f.lblYPostfix = unitLabel("lblYPostfix");
    f.gridLayout->addWidget(f.lblX, 0, 0);
    f.gridLayout->addWidget(f.sbX, 0, 1);
    f.gridLayout->addWidget(f.lblXPostfix, 0, 2);
    f.gridLayout->addWidget(f.lblY, 1, 0);
    f.gridLayout->addWidget(f.sbY, 1, 1);
    f.gridLayout->addWidget(f.lblYPostfix, 1, 2);
    setTabOrder(f.sbX, f.sbY);
    QMetaObject::connectSlotsByName(this);

    connect(f.lblX, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(f.lblXPostfix, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(f.lblY, &ClickableLabel::clicked, this, &QXYControl::YClicked);
    connect(f.lblYPostfix, &ClickableLabel::clicked, this, &QXYControl::YClicked);
}

// The entries may still lose focus while QWidget deletes them: their signals
// must not reach this half-destroyed control.
QXYControl::~QXYControl()
{
    m_form->sbX->disconnect(this);
    m_form->sbY->disconnect(this);
}

QNumEntry *QXYControl::getXWidget() const { return m_form ? m_form->sbX : nullptr; }

QNumEntry *QXYControl::getYWidget() const { return m_form ? m_form->sbY : nullptr; }

void QXYControl::setMinMax(float minimum, float maximum, float step, int decimals,
                           QNumEntry::Unit unit)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbX->setMinMax(minimum, maximum, step, decimals, unit);
    m_form->sbY->setMinMax(minimum, maximum, step, decimals, unit);
}

void QXYControl::setUnits(QNumEntry::Unit unit)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbX->setUnits(unit);
    m_form->sbY->setUnits(unit);
    setPostfix(unit == QNumEntry::Millimetres ? QStringLiteral("mm") : QStringLiteral("in"));
}

void QXYControl::setValue(float value, Axis axis)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    QNumEntry *entry = axis == X ? m_form->sbX : m_form->sbY;
    entry->setValue(value);
    entry->update();
    (axis == X ? m_lastX : m_lastY) = value;
}

void QXYControl::setValue(float x, float y, QNumEntry::Unit unit)
{
    const QScopedValueRollback<bool> guard(m_updating, true);
    m_form->sbX->setValue(x, unit);
    m_form->sbY->setValue(y, unit);
    m_form->sbX->update();
    m_form->sbY->update();
    m_lastX = x;
    m_lastY = y;
}

void QXYControl::setText(const QString &caption, Axis axis)
{
    (axis == X ? m_form->lblX : m_form->lblY)->setText(caption);
}

void QXYControl::setText(const QString &xCaption, const QString &yCaption)
{
    m_form->lblX->setText(xCaption);
    m_form->lblY->setText(yCaption);
}

void QXYControl::setPostfix(const QString &unitText)
{
    m_form->lblXPostfix->setText(unitText);
    m_form->lblYPostfix->setText(unitText);
}

void QXYControl::XClicked()
{
    m_form->sbX->setFocus(Qt::OtherFocusReason);
    m_form->sbX->selectAll();
}

void QXYControl::YClicked()
{
    m_form->sbY->setFocus(Qt::OtherFocusReason);
    m_form->sbY->selectAll();
}

void QXYControl::report(QNumEntry *entry, float &last, bool isX)
{
    if (m_updating || !m_listener)
        return;
    float v = entry->value(false);
    if (entry->units() == QNumEntry::Inches)
        v *= 25.4f;
    // One edit brings several editingFinished(): only a real change counts.
    if (std::isnan(last) || std::fabs(v - last) > ChangeTolerance) {
        last = v;
        m_listener->QXY_ValueChanged(this, isX, v);
    }
}

void QXYControl::on_sbX_editingFinished() { report(m_form->sbX, m_lastX, true); }

void QXYControl::on_sbY_editingFinished() { report(m_form->sbY, m_lastY, false); }

void QXYControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_widthPending)
        return;
    // Both unit labels as wide as "mm", whichever unit shows first.
    const QFontMetrics metrics(font());
    const int width = m_form->lblXPostfix->width()
        - metrics.horizontalAdvance(m_form->lblXPostfix->text())
        + metrics.horizontalAdvance(QStringLiteral("mm"));
    m_form->lblXPostfix->setMinimumWidth(width);
    m_form->lblYPostfix->setMinimumWidth(width);
    m_widthPending = false;
}
