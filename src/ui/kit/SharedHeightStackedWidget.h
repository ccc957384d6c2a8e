#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStackedWidget>

class QLayout;

// A stacked widget whose window keeps its height when the page changes,
// although other parts of the window (blocks) come and go with the page.
// Each block is registered with the pages it shows on; the widget measures
// the height each block adds to its window, takes the tallest page plus the
// blocks shown with it as the envelope, and asks for the envelope minus the
// blocks shown now. Page plus shown blocks therefore always take the same
// height.
//
//     auto *stack = SharedHeightStackedWidget::PromoteInPlace(ui->stack);
//     stack->RegisterBlock(ui->advancedBox, false, { { 1, true } });
//
// Costs are measured on registration and on RefreshEnvelope(), which the
// owner calls after changing pages or block contents. GUI thread only.
class SharedHeightStackedWidget : public QStackedWidget {
    Q_OBJECT

public:
    struct BlockInfo {
        QList<QPointer<QWidget>> widgets; // destroyed widgets are skipped
        QList<bool> baseline; // per widget: visible to its parent when captured
        QPointer<QLayout> layout; // the layout the block came from, if any
        bool visibleByDefault = true;
        QMap<int, bool> pageVisibility;
        bool shown = false;
        int cost = -1; // window height the block adds; -1 when not measured
        int width = 0; // the block's preferred width
    };

    explicit SharedHeightStackedWidget(QWidget *parent = nullptr);

    // Replaces the stacked widget by a new one in the same place, with its
    // pages, current index and frame; deletes the old one. The reference is
    // set to the new widget, which is also returned.
    static SharedHeightStackedWidget *PromoteInPlace(QStackedWidget *&stack);

    void RegisterBlock(QWidget *widget, bool visibleByDefault,
                       const QMap<int, bool> &pageVisibility);
    void RegisterBlock(const QList<QWidget *> &widgets, bool visibleByDefault,
                       const QMap<int, bool> &pageVisibility);
    void RegisterBlock(QLayout *layout, bool visibleByDefault,
                       const QMap<int, bool> &pageVisibility);
    void RefreshEnvelope();

    static void SetRetainWhenHidden(QWidget *widget, bool retain);
    static void SetRetainWhenHidden(const QList<QWidget *> &widgets, bool retain);
    static void RetainVisibleWidgets(QWidget *widget);
    static void RetainVisibleWidgets(QLayout *layout);
    static void RetainVisibleWidgets(const QList<QWidget *> &widgets);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The envelope; negative before any block is measured.
    int Envelope() const { return m_envelope; }

public slots:
    void HandleCurrentChanged(int index);

private:
    void RegisterBlockInternal(BlockInfo block);
    static void CollectLayoutWidgets(QLayout *layout, QList<QPointer<QWidget>> &out);
    static void CaptureBaseline(BlockInfo &block);
    bool BlockVisibleOnPage(const BlockInfo &block, int index) const;
    static void SetBlockShown(const BlockInfo &block, bool shown);
    void BeginWindowBatch();
    void EndWindowBatch();
    void RecomputeEnvelope();
    int VisibleBlockCost() const;
    int MeasureBlockCost(BlockInfo &block);
    static void SweepHintCaches(QWidget *widget);
    QWidget *measuringWindow();

    QList<BlockInfo> m_blocks;
    int m_envelope = -1;
    int m_widestBlock = 0;
    int m_batchDepth = 0;
    bool m_windowLayoutDisabled = false;
    bool m_dirty = true;
    bool m_switching = false;
};
