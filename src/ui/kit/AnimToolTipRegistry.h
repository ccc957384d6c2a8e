#pragma once

#include <QHash>
#include <QObject>

class AnimToolTipEventFilter;
class QWidget;

// Hands out one animated-tool-tip filter per registered widget, all with
// the delay given here. A child of the host; the filters are the host's
// children too and live as long as it does.
//
//     auto *tips = new AnimToolTipRegistry(window, 600);
//     tips->registerTip(button, ":/res/anim/offset.gif", tr("Offsets the outline."));
class AnimToolTipRegistry : public QObject {
    Q_OBJECT

public:
    AnimToolTipRegistry(QWidget *host, int delayMs);

    // Registering a widget again adds a filter; the map keeps the newest.
    AnimToolTipEventFilter *&registerTip(QWidget *widget, const QString &animationPath,
                                         const QString &text);
    AnimToolTipEventFilter *filterFor(QWidget *widget) const { return m_filters.value(widget); }

private:
    QHash<QWidget *, AnimToolTipEventFilter *> m_filters;
    int m_delayMs = 0;
};
