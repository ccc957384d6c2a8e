#include "MultiActionButton.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QScreen>
#include <QTimerEvent>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int LongPressMs = 250;
// Room beside the icon for the menu corner, in device-independent pixels.
constexpr float MenuCornerRoom = 32.0f;

} // namespace

MultiActionButton::MultiActionButton(QWidget *parent)
    : QToolButton(parent)
{
    setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    connect(this, &QToolButton::triggered, this, &MultiActionButton::button_triggered);
    connect(this, &QAbstractButton::clicked, this, &MultiActionButton::button_clicked);
}

MultiActionButton::~MultiActionButton() = default;

void MultiActionButton::AddAction(QAction *action)
{
    if (action && !m_actions.contains(action))
        m_actions.append(action);
}

void MultiActionButton::SetCurrentAction(QAction *action)
{
    if (action == m_currentAction || m_actions.isEmpty() || !m_actions.contains(action))
        return;
    if (m_currentAction) {
        disconnect(m_currentAction, &QAction::toggled, this, &MultiActionButton::action_toggled);
        disconnect(m_currentAction, &QAction::changed, this, &MultiActionButton::action_changed);
    }
    m_currentAction = action;
    UpdateButtonAppearance();
    connect(m_currentAction, &QAction::toggled, this, &MultiActionButton::action_toggled);
    connect(m_currentAction, &QAction::changed, this, &MultiActionButton::action_changed);
}

void MultiActionButton::UpdateButtonAppearance()
{
    if (!m_currentAction)
        return;
    setIcon(m_currentAction->icon());
    setToolTip(m_currentAction->toolTip());
    setCheckable(m_currentAction->isCheckable());
    if (isCheckable())
        setChecked(m_currentAction->isChecked());
    setEnabled(m_currentAction->isEnabled());
    RefreshSizing();
}

void MultiActionButton::RefreshSizing()
{
    const int iconWidth = iconSize().width();
    if (iconWidth == m_sizedForIconWidth)
        return;
    setMinimumWidth(0);
    const int room = int(MenuCornerRoom * float(devicePixelRatio()));
    setMinimumWidth(minimumSizeHint().width() + room);
    m_sizedForIconWidth = iconWidth;
}

void MultiActionButton::DoMenuPopup()
{
    setChecked(false);
    QPointer<MultiActionButton> self(this);
    QPointer<QMenu> menu = new QMenu(this);
    for (QAction *action : std::as_const(m_actions))
        menu->addAction(action);
    bool horizontal = true;
    if (auto *toolBar = qobject_cast<QToolBar *>(parentWidget()))
        horizontal = toolBar->orientation() != Qt::Vertical;
    QAction *chosen = menu->exec(GetBestMenuPosition(horizontal, menu->sizeHint()));
    // The menu's loop may have outlived the button (its window closed).
    if (!self)
        return;
    if (chosen)
        SetCurrentAction(chosen);
    delete menu.data();
    setDown(false);
}

QPoint MultiActionButton::GetBestMenuPosition(bool horizontal, const QSize &menuSize) const
{
    const int w1 = width() - 1;
    const int h1 = height() - 1;
    const int mw = menuSize.width();
    const int mh = menuSize.height();
    QScreen *screen = QGuiApplication::screenAt(mapToGlobal(QPoint(w1 / 2, h1 / 2)));
    if (!screen)
        screen = this->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();

    QPoint chosen;
    int x = 0;
    if (horizontal) {
        const bool below = !area.isValid() || mapToGlobal(QPoint(0, h1)).y() + mh <= area.bottom();
        const int localY = below ? h1 : -mh;
        if (!isRightToLeft()) {
            chosen = mapToGlobal(QPoint(0, localY));
            x = chosen.x();
        } else {
            chosen = mapToGlobal(QPoint(w1, localY));
            x = chosen.x() - mw;
        }
    } else if (!isRightToLeft()) {
        chosen = mapToGlobal(QPoint(w1, 0));
        if (area.isValid() && chosen.x() + mw > area.right())
            chosen = mapToGlobal(QPoint(-mw, 0));
        x = chosen.x();
    } else {
        chosen = mapToGlobal(QPoint(0, 0));
        if (!area.isValid() || chosen.x() - mw > area.left()) {
            x = chosen.x() - mw;
        } else {
            chosen = mapToGlobal(QPoint(w1, 0));
            x = chosen.x();
        }
    }
    if (area.isValid()) {
        x = std::min(x, area.right() - mw);
        x = std::max(x, area.left());
    }
    return QPoint(x, chosen.y() + 1);
}

void MultiActionButton::PaintMenuTriangle(QToolButton *button, QPainter &painter,
                                          float sizeFraction, float marginFraction)
{
    if (!button)
        return;
    const Core_Style *style = Globs::Style();
    const bool brand = style && style->hasFeature(Core_Style::FeatureBrandMenuTriangles);
    const bool hovered = button->underMouse();
    QColor colour;
    if (!button->isEnabled())
        colour = QColor(140, 140, 140, 192);
    else if (brand && Globs::Theme())
        colour = Globs::Theme()->color(hovered ? Core_Theme::BrandColorBase
                                               : Core_Theme::BrandColorLow);
    else
        colour = QColor(0, 192, 192, hovered ? 255 : 192);

    const int w = button->iconSize().width();
    const int h = button->iconSize().height();
    const int margin = int(marginFraction * float(std::min(w, h)));
    const QRect contents = button->contentsRect();
    const int cx = (contents.left() + contents.right()) / 2;
    const int cy = (contents.top() + contents.bottom()) / 2;
    const int left = cx - (w + margin - 1) / 2;
    const int top = cy - (h + margin - 1) / 2;
    const int right = left + w + margin - 1;
    const int bottom = top + h + margin - 1;
    const int side = std::min(w + margin, h + margin);
    const int off = int((1.0f - sizeFraction) * float(side));

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, brand);
    painter.setBrush(QBrush(colour, Qt::SolidPattern));
    const QPolygon triangle(
        { QPoint(right, top + off), QPoint(right, bottom), QPoint(left + off, bottom) });
    painter.drawPolygon(triangle, Qt::OddEvenFill);
    painter.restore();
}

void MultiActionButton::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    PaintMenuTriangle(this, painter, m_triangleSizeFraction, m_triangleMarginFraction);
}

void MultiActionButton::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (isDown()) {
        if (m_longPressTimer)
            killTimer(m_longPressTimer);
        m_longPressTimer = startTimer(LongPressMs, Qt::CoarseTimer);
    }
}

void MultiActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_longPressTimer) {
        killTimer(m_longPressTimer);
        m_longPressTimer = 0;
    }
    QToolButton::mouseReleaseEvent(event);
}

void MultiActionButton::timerEvent(QTimerEvent *event)
{
    if (m_longPressTimer == 0 || event->timerId() != m_longPressTimer) {
        QToolButton::timerEvent(event);
        return;
    }
    killTimer(m_longPressTimer);
    m_longPressTimer = 0;
    QPointer<MultiActionButton> self(this);
    DoMenuPopup();
    if (self && isCheckable() && m_currentAction)
        setChecked(m_currentAction->isChecked());
}

void MultiActionButton::button_clicked()
{
    QWidget *parent = parentWidget();
    const QPoint pointer = parent ? parent->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    const QRect box = geometry();
    const int side = std::min(box.width(), box.height());
    const int off = int((1.0f - m_triangleSizeFraction) * float(side));
    const int inset = (box.width() - side) / 2;
    const int localX = pointer.x() - box.x();
    const int localY = pointer.y() - box.y();
    QPointer<MultiActionButton> self(this);
    if ((localX - inset) + localY - 2 * off > off)
        DoMenuPopup();
    else if (isEnabled() && m_currentAction)
        m_currentAction->activate(QAction::Trigger);
    if (self && isCheckable() && m_currentAction)
        setChecked(m_currentAction->isChecked());
}

void MultiActionButton::button_triggered(QAction *pAction)
{
    Q_UNUSED(pAction);
    if (isCheckable() && m_currentAction)
        setChecked(m_currentAction->isChecked());
}

void MultiActionButton::action_toggled(bool state)
{
    if (isChecked() != state)
        setChecked(state);
}

void MultiActionButton::action_changed()
{
    if (!m_currentAction)
        return;
    if (isEnabled() != m_currentAction->isEnabled())
        setEnabled(m_currentAction->isEnabled());
    if (toolTip() != m_currentAction->toolTip())
        setToolTip(m_currentAction->toolTip());
}
