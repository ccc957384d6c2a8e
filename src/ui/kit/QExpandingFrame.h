#pragma once

#include <QFrame>
#include <QParallelAnimationGroup>
#include <QPointer>

class QLayout;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

// A section with a flat header button and a body that opens and closes with
// an animated height; collapsible groups of settings. The expanded state is
// the header button's checked state.
class QExpandingFrame : public QFrame {
    Q_OBJECT

public:
    enum ChildWidgetEnum { FrameWidget = 0, HeaderButton = 1, ContentWidget = 2 };

    explicit QExpandingFrame(QWidget *parent = nullptr, bool expanded = false);
    ~QExpandingFrame() override;

    // The header shows the text after one space.
    void setText(const QString &text);
    QString text() const;
    void setToolTip(const QString &tip);
    QString toolTip() const;
    void setHeaderVisible(bool visible);
    void setStyleSheet(const QString &sheet, ChildWidgetEnum target = FrameWidget);
    QString styleSheet(ChildWidgetEnum target = FrameWidget) const;
    // Values of 0 or less are ignored.
    void setAnimationDuration(int milliseconds);
    int animationDuration() const { return m_duration; }
    void addWidget(QWidget *widget);
    void setLayout(QLayout *layout);
    QLayout *layout() const;
    // The caller places the widget; the frame animates its height.
    void setContent(QWidget *content);
    QWidget *content() const { return m_body; }
    QToolButton *headerButton() const { return m_header; }
    QParallelAnimationGroup *animation() { return &m_animation; }

    void expand();
    void collapse();
    bool isExpanded() const;

signals:
    void expandedChanged(bool expanded);

private:
    void _initFrame();
    void _initToolButton();
    void _initContentFrame();
    void _initAnimation();
    void _adjustAnimHeight();
    void headerToggled(bool checked);
    QWidget *target(ChildWidgetEnum which) const;

    QString m_headerStyleSheet
        = QStringLiteral("QToolButton { border: none; background: transparent; }");
    int m_contentHeight = 0;
    QParallelAnimationGroup m_animation;
    QPointer<QPropertyAnimation> m_heightAnimation;
    QToolButton *m_header = nullptr;
    QPointer<QWidget> m_body;
    int m_duration = 300;
    QVBoxLayout *m_frameLayout = nullptr;
};
