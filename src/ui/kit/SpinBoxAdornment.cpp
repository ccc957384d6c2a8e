#include "SpinBoxAdornment.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int IconSizePx = 14;
constexpr int IconLeftPx = 3;
constexpr int IconTextMarginPx = 22;
constexpr int ChipGapPx = 2;
// Wider numbers are rare in a field; their width would only waste space.
constexpr double SampleCap = 9999.0;

} // namespace

SpinBoxAdornment::SpinBoxAdornment(QAbstractSpinBox *spinBox, const QIcon &icon)
    : QObject(spinBox)
    , m_spinBox(spinBox)
    , m_icon(icon)
{
    m_savedMinimumWidth = spinBox->minimumWidth();
    m_savedAlignment = spinBox->alignment();
    m_lineEdit = spinBox->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    applyActiveAlignment();

    m_iconLabel = new QLabel(m_lineEdit);
    m_iconLabel->setObjectName(QStringLiteral("SpinBoxIcon"));
    m_iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_iconLabel->setVisible(!m_icon.isNull());

    m_chip = new QPushButton(m_lineEdit);
    m_chip->setObjectName(QStringLiteral("SpinBoxUnitChip"));
    m_chip->setFocusPolicy(Qt::NoFocus);
    m_chip->setAutoDefault(false);
    m_chip->setFlat(true);
    m_chip->setCursor(Qt::PointingHandCursor);
    m_chip->hide();
    m_menu = new QMenu(m_chip);
    m_chip->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &SpinBoxAdornment::populateMenu);
    connect(m_menu, &QMenu::triggered, this, &SpinBoxAdornment::chosen);

    m_lineEdit->installEventFilter(this);
    spinBox->installEventFilter(this);
    updateIcon();
    updateLayout();
}

void SpinBoxAdornment::applyActiveAlignment()
{
    m_spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SpinBoxAdornment::setUnits(const QList<QString> &units, int current)
{
    m_units = units;
    m_current = current;
    const bool valid = current >= 0 && current < units.size();
    m_chip->setText(valid ? units.at(current) : QString());
    m_chip->setVisible(valid && m_active);
    updateLayout();
}

void SpinBoxAdornment::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        applyActiveAlignment();
        m_iconLabel->setVisible(!m_icon.isNull());
    } else {
        m_spinBox->setAlignment(m_savedAlignment);
        m_iconLabel->hide();
    }
    m_chip->setVisible(active && m_current >= 0 && m_current < m_units.size());
    updateLayout();
}

void SpinBoxAdornment::alignChips(const QList<SpinBoxAdornment *> &adornments)
{
    if (adornments.isEmpty())
        return;
    int widest = 0;
    for (SpinBoxAdornment *adornment : adornments) {
        adornment->m_chipWidth = 0;
        widest = std::max(widest, adornment->naturalChipWidth());
    }
    for (SpinBoxAdornment *adornment : adornments) {
        adornment->m_chipWidth = widest;
        adornment->updateLayout();
    }
}

int SpinBoxAdornment::naturalChipWidth() const
{
    m_chip->ensurePolished();
    const QFontMetrics metrics(m_chip->font());
    int widest = 0;
    for (const QString &unit : m_units)
        widest = std::max(widest, metrics.horizontalAdvance(unit));
    return m_chip->sizeHint().width() - metrics.horizontalAdvance(m_chip->text()) + widest;
}

void SpinBoxAdornment::populateMenu()
{
    m_menu->clear();
    for (int i = 0; i < m_units.size(); ++i) {
        QAction *action = m_menu->addAction(m_units.at(i));
        action->setCheckable(true);
        action->setChecked(i == m_current);
        action->setData(i);
    }
}

void SpinBoxAdornment::chosen(QAction *action)
{
    const int index = action->data().toInt();
    // The owner changes the unit, if it wants, through setUnits().
    if (index != m_current)
        emit unitChosen(index);
}

void SpinBoxAdornment::updateIcon()
{
    if (m_icon.isNull())
        return;
    const QIcon::Mode mode = m_spinBox->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    m_iconLabel->setPixmap(m_icon.pixmap(QSize(IconSizePx, IconSizePx),
                                         m_spinBox->devicePixelRatioF(), mode, QIcon::Off));
}

void SpinBoxAdornment::updateLayout()
{
    if (!m_active) {
        m_lineEdit->setTextMargins(0, 0, 0, 0);
        m_spinBox->setMinimumWidth(m_savedMinimumWidth);
        return;
    }
    const int editHeight = m_lineEdit->height();
    int left = 0;
    if (!m_icon.isNull()) {
        m_iconLabel->setGeometry(IconLeftPx, (editHeight - IconSizePx) / 2, IconSizePx, IconSizePx);
        left = IconTextMarginPx;
    }
    int right = 0;
    if (m_chip->isVisibleTo(m_lineEdit)) {
        const int width = m_chipWidth > 0 ? m_chipWidth : naturalChipWidth();
        const int height = std::min(editHeight, m_chip->sizeHint().height());
        m_chip->setGeometry(m_lineEdit->width() - width, (editHeight - height) / 2, width, height);
        right = width + ChipGapPx;
    }
    m_lineEdit->setTextMargins(left, 0, right, 0);

    QString sample;
    if (auto *doubleBox = qobject_cast<QDoubleSpinBox *>(m_spinBox)) {
        const double largest
            = std::max(std::abs(doubleBox->minimum()), std::abs(doubleBox->maximum()));
        sample = doubleBox->textFromValue(std::min(largest, SampleCap));
    } else if (auto *intBox = qobject_cast<QSpinBox *>(m_spinBox)) {
        const qint64 largest
            = std::max(std::abs(qint64(intBox->minimum())), std::abs(qint64(intBox->maximum())));
        sample = intBox->locale().toString(std::min(largest, qint64(SampleCap)));
    } else {
        sample = m_lineEdit->text();
    }
    sample += QLatin1Char('0');
    const int needed = QFontMetrics(m_lineEdit->font()).horizontalAdvance(sample) + left + right
        + (m_spinBox->width() - m_lineEdit->width());
    m_spinBox->setMinimumWidth(std::max(m_savedMinimumWidth, needed));
}

bool SpinBoxAdornment::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::Resize) {
        updateLayout();
    } else if (watched == m_spinBox) {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::EnabledChange:
        case QEvent::StyleChange:
            updateIcon();
            break;
        case QEvent::FontChange:
            updateLayout();
            break;
        default:
            break;
        }
    }
    return false;
}
