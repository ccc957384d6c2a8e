#include "SharedHeightStackedWidget.h"

#include <QLayout>
#include <QLayoutItem>
#include <QSizePolicy>

#include <algorithm>

SharedHeightStackedWidget::SharedHeightStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this,
            &SharedHeightStackedWidget::HandleCurrentChanged);
}

SharedHeightStackedWidget *SharedHeightStackedWidget::PromoteInPlace(QStackedWidget *&stack)
{
    if (!stack)
        return nullptr;
    QStackedWidget *old = stack;
    QWidget *parent = old->parentWidget();
    auto *promoted = new SharedHeightStackedWidget(parent);
    promoted->setObjectName(old->objectName());
    promoted->setSizePolicy(old->sizePolicy());
    promoted->setMinimumSize(old->minimumSize());
    promoted->setMaximumSize(old->maximumSize());
    promoted->setFrameShape(old->frameShape());
    promoted->setFrameShadow(old->frameShadow());
    promoted->setLineWidth(old->lineWidth());

    const int current = old->currentIndex();
    promoted->m_switching = true;
    while (old->count() > 0) {
        QWidget *page = old->widget(0);
        old->removeWidget(page);
        promoted->addWidget(page);
    }
    if (parent) {
        if (QLayout *layout = parent->layout()) {
            delete layout->replaceWidget(old, promoted, Qt::FindChildrenRecursively);
        } else {
            promoted->setGeometry(old->geometry());
        }
    }
    if (current >= 0)
        promoted->setCurrentIndex(current);
    promoted->m_switching = false;

    delete old;
    stack = promoted;
    return promoted;
}

// --- Registration ------------------------------------------------------------------

void SharedHeightStackedWidget::RegisterBlock(QWidget *widget, bool visibleByDefault,
                                              const QMap<int, bool> &pageVisibility)
{
    if (!widget)
        return;
    BlockInfo block;
    block.widgets.append(widget);
    block.visibleByDefault = visibleByDefault;
    block.pageVisibility = pageVisibility;
    RegisterBlockInternal(block);
}

void SharedHeightStackedWidget::RegisterBlock(const QList<QWidget *> &widgets,
                                              bool visibleByDefault,
                                              const QMap<int, bool> &pageVisibility)
{
    BlockInfo block;
    for (QWidget *widget : widgets) {
        if (widget)
            block.widgets.append(widget);
    }
    if (block.widgets.isEmpty())
        return;
    block.visibleByDefault = visibleByDefault;
    block.pageVisibility = pageVisibility;
    RegisterBlockInternal(block);
}

void SharedHeightStackedWidget::RegisterBlock(QLayout *layout, bool visibleByDefault,
                                              const QMap<int, bool> &pageVisibility)
{
    if (!layout)
        return;
    BlockInfo block;
    CollectLayoutWidgets(layout, block.widgets);
    if (block.widgets.isEmpty())
        return;
    block.layout = layout;
    block.visibleByDefault = visibleByDefault;
    block.pageVisibility = pageVisibility;
    RegisterBlockInternal(block);
}

void SharedHeightStackedWidget::RegisterBlockInternal(BlockInfo block)
{
    // The caller's visibility of the widgets now is what "shown" restores.
    CaptureBaseline(block);
    block.shown = BlockVisibleOnPage(block, currentIndex());
    BeginWindowBatch();
    SetBlockShown(block, block.shown);
    m_blocks.append(block);
    m_dirty = true;
    RecomputeEnvelope();
    updateGeometry();
    EndWindowBatch();
}

void SharedHeightStackedWidget::RefreshEnvelope()
{
    BeginWindowBatch();
    // Hidden blocks keep their baseline: their widgets are hidden by us.
    for (BlockInfo &block : m_blocks) {
        if (block.shown)
            CaptureBaseline(block);
    }
    m_dirty = true;
    RecomputeEnvelope();
    updateGeometry();
    EndWindowBatch();
}

void SharedHeightStackedWidget::CollectLayoutWidgets(QLayout *layout, QList<QPointer<QWidget>> &out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (!item)
            continue;
        if (QWidget *widget = item->widget())
            out.append(widget);
        else if (QLayout *inner = item->layout())
            CollectLayoutWidgets(inner, out);
    }
}

void SharedHeightStackedWidget::CaptureBaseline(BlockInfo &block)
{
    block.baseline.clear();
    for (const QPointer<QWidget> &widget : std::as_const(block.widgets))
        block.baseline.append(widget && widget->isVisibleTo(widget->parentWidget()));
}

bool SharedHeightStackedWidget::BlockVisibleOnPage(const BlockInfo &block, int index) const
{
    return block.pageVisibility.value(index, block.visibleByDefault);
}

void SharedHeightStackedWidget::SetBlockShown(const BlockInfo &block, bool shown)
{
    for (int i = 0; i < block.widgets.size(); ++i) {
        QWidget *widget = block.widgets.at(i);
        if (!widget)
            continue;
        const bool baseline = i < block.baseline.size() ? block.baseline.at(i) : true;
        widget->setVisible(shown ? baseline : false);
    }
}

// --- Retaining sizes -------------------------------------------------------------------

void SharedHeightStackedWidget::SetRetainWhenHidden(QWidget *widget, bool retain)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(retain);
    widget->setSizePolicy(policy);
}

void SharedHeightStackedWidget::SetRetainWhenHidden(const QList<QWidget *> &widgets, bool retain)
{
    for (QWidget *widget : widgets)
        SetRetainWhenHidden(widget, retain);
}

void SharedHeightStackedWidget::RetainVisibleWidgets(QWidget *widget)
{
    if (!widget)
        return;
    if (widget->isVisibleTo(widget->window()))
        SetRetainWhenHidden(widget, true);
    const QList<QWidget *> descendants = widget->findChildren<QWidget *>();
    for (QWidget *child : descendants) {
        if (child->isVisibleTo(child->window()))
            SetRetainWhenHidden(child, true);
    }
}

void SharedHeightStackedWidget::RetainVisibleWidgets(QLayout *layout)
{
    if (!layout)
        return;
    QList<QPointer<QWidget>> widgets;
    CollectLayoutWidgets(layout, widgets);
    for (const QPointer<QWidget> &widget : std::as_const(widgets)) {
        if (widget)
            RetainVisibleWidgets(widget.data());
    }
}

void SharedHeightStackedWidget::RetainVisibleWidgets(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets)
        RetainVisibleWidgets(widget);
}

// --- Measuring ---------------------------------------------------------------------------

void SharedHeightStackedWidget::SweepHintCaches(QWidget *widget)
{
    widget->ensurePolished();
    const QList<QWidget *> descendants = widget->findChildren<QWidget *>();
    for (QWidget *child : descendants) {
        child->ensurePolished();
        child->updateGeometry();
    }
    if (QLayout *layout = widget->layout())
        layout->invalidate();
    const QList<QLayout *> layouts = widget->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
}

QWidget *SharedHeightStackedWidget::measuringWindow() { return window(); }

void SharedHeightStackedWidget::BeginWindowBatch()
{
    if (m_batchDepth++ != 0)
        return;
    m_windowLayoutDisabled = false;
    QWidget *win = window();
    if (win && win != this && win->layout() && win->layout()->isEnabled()) {
        win->layout()->setEnabled(false);
        m_windowLayoutDisabled = true;
    }
}

void SharedHeightStackedWidget::EndWindowBatch()
{
    if (m_batchDepth-- > 1)
        return;
    m_batchDepth = std::max(m_batchDepth, 0);
    QWidget *win = window();
    if (!win || win == this)
        return;
    if (m_windowLayoutDisabled && win->layout()) {
        win->layout()->setEnabled(true);
        SweepHintCaches(win);
        win->adjustSize();
        m_windowLayoutDisabled = false;
    } else {
        SweepHintCaches(win);
    }
}

int SharedHeightStackedWidget::MeasureBlockCost(BlockInfo &block)
{
    QWidget *win = measuringWindow();
    if (block.widgets.isEmpty())
        return -1;
    const bool wasShown = block.shown;
    SweepHintCaches(win);
    const int before = win->sizeHint().height();

    BlockInfo toggled = block;
    SetBlockShown(toggled, !wasShown);
    SweepHintCaches(win);
    const int after = win->sizeHint().height();
    int layoutWidth = 0;
    if (block.layout && !wasShown)
        layoutWidth = block.layout->sizeHint().width();

    SetBlockShown(block, wasShown);
    SweepHintCaches(win);

    if (block.layout) {
        block.width = wasShown ? block.layout->sizeHint().width() : layoutWidth;
    } else {
        int width = 0;
        for (const QPointer<QWidget> &widget : std::as_const(block.widgets)) {
            if (widget)
                width = std::max(width, widget->sizeHint().width());
        }
        block.width = width;
    }
    return wasShown ? before - after : after - before;
}

void SharedHeightStackedWidget::RecomputeEnvelope()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    if (m_blocks.isEmpty()) {
        m_envelope = -1;
        m_widestBlock = 0;
        return;
    }
    SweepHintCaches(this);
    m_widestBlock = 0;
    for (BlockInfo &block : m_blocks) {
        block.cost = MeasureBlockCost(block);
        m_widestBlock = std::max(m_widestBlock, block.width);
    }
    int tallestPage = 0;
    for (int p = 0; p < count(); ++p)
        tallestPage = std::max(tallestPage, widget(p)->sizeHint().height());
    const int overhead = std::max(QStackedWidget::sizeHint().height() - tallestPage, 0);

    int envelope = 0;
    for (int p = 0; p < count(); ++p) {
        int candidate = widget(p)->sizeHint().height() + overhead;
        for (const BlockInfo &block : std::as_const(m_blocks)) {
            if (block.cost > 0 && BlockVisibleOnPage(block, p))
                candidate += block.cost;
        }
        envelope = std::max(envelope, candidate);
    }
    m_envelope = envelope;
}

int SharedHeightStackedWidget::VisibleBlockCost() const
{
    int cost = 0;
    for (const BlockInfo &block : m_blocks) {
        if (block.shown)
            cost += std::max(block.cost, 0);
    }
    return cost;
}

QSize SharedHeightStackedWidget::sizeHint() const
{
    QSize hint = QStackedWidget::sizeHint();
    if (m_blocks.isEmpty() || m_envelope < 0)
        return hint;
    hint.setWidth(std::max(hint.width(), m_widestBlock));
    hint.setHeight(m_envelope - VisibleBlockCost());
    return hint;
}

QSize SharedHeightStackedWidget::minimumSizeHint() const
{
    QSize hint = QStackedWidget::minimumSizeHint();
    if (m_blocks.isEmpty() || m_envelope < 0)
        return hint;
    hint.setHeight(m_envelope - VisibleBlockCost());
    return hint;
}

// --- Page change -------------------------------------------------------------------------------

void SharedHeightStackedWidget::HandleCurrentChanged(int index)
{
    if (m_switching)
        return;
    m_switching = true;
    BeginWindowBatch();
    RecomputeEnvelope();
    for (BlockInfo &block : m_blocks) {
        const bool visible = BlockVisibleOnPage(block, index);
        if (visible != block.shown) {
            SetBlockShown(block, visible);
            block.shown = visible;
        }
    }
    updateGeometry();
    EndWindowBatch();
    m_switching = false;
}
