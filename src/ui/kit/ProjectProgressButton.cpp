#include "ProjectProgressButton.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "core/ProgressReporter.h"
#include "document/Project.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// The project reports its share done as 0 to 100 on the GUI thread.
class ProjectProgressButton::Listener : public ProgressReporter {
public:
    explicit Listener(ProjectProgressButton *owner)
        : m_owner(owner)
    {
    }
    void SetRange(int minimum, int maximum) override
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void SetValue(int value) override
    {
        if (m_maximum <= m_minimum)
            return;
        const double done = double(value - m_minimum) / double(m_maximum - m_minimum);
        m_owner->SetRemaining(1.0 - done);
    }
    void SetText(const QString &) override { }
    bool IsCancelled() const override { return false; }

private:
    ProjectProgressButton *m_owner;
    int m_minimum = 0;
    int m_maximum = 100;
};

ProjectProgressButton::ProjectProgressButton(QToolButton *button, const QColor &colour)
    : m_button(button)
    , m_colour(colour.isValid() ? colour : Globs::Theme()->color(QPalette::Mid, QPalette::Active))
{
    if (!button || !button->isVisible())
        return;
    button->installEventFilter(this);
    m_listener = std::make_unique<Listener>(this);
    // One listener at a time: a newer button replaces an older one.
    Project::progressListener = m_listener.get();
    SetRemaining(1.0);
}

ProjectProgressButton::~ProjectProgressButton()
{
    Project::progressListener = nullptr;
    if (m_button) {
        m_button->removeEventFilter(this);
        m_button->update();
    }
}

void ProjectProgressButton::SetRemaining(double remaining)
{
    if (!m_button)
        return;
    const int width = int(std::lround(m_button->width() * std::clamp(remaining, 0.0, 1.0)));
    if (width == m_fillWidth)
        return;
    m_fillWidth = width;
    // Painted now: the save or read keeps the event loop busy.
    m_button->repaint();
}

bool ProjectProgressButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_button || event->type() != QEvent::Paint)
        return false;
    QToolButton *button = m_button;
    QPainter painter(button);
    painter.fillRect(QRect(0, 0, std::max(m_fillWidth, 0), button->height()), m_colour);
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.text = button->text();
    option.toolButtonStyle = button->toolButtonStyle();
    button->style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &painter, button);
    // The button's own frame and bevel stay hidden while the bar shows.
    return true;
}
