#include "Toasts.h"

#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"
#include "ui/mainwindow/MainWindow.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int MaxToasts = 4;
constexpr int HintMs = 12000;
// A hint the pointer moves over stays at least this long after it appeared.
constexpr int HintMinimumMs = 1200;
constexpr int FadeInMs = 150;
constexpr int FlyMs = 800;
constexpr double ToastOpacity = 0.94;
constexpr int TextWidthCap = 438;
constexpr int FirstToastTop = 34;
constexpr int ToastGap = 8;

const char *const TimerName = "toastTimer";

} // namespace

Toasts *Toasts::s_instance = nullptr;

Toasts::Toasts(QWidget *host)
    : QObject(host)
    , m_host(host)
{
}

Toasts::~Toasts()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void Toasts::setHost(QWidget *host)
{
    if (!host || s_instance)
        return;
    s_instance = new Toasts(host);
    host->installEventFilter(s_instance);
    if (host->window() != host)
        host->window()->installEventFilter(s_instance);
}

Toasts *Toasts::instance() { return s_instance; }

void Toasts::setStatusLabel(QLabel *label)
{
    if (s_instance)
        s_instance->m_statusLabel = label;
}

bool Toasts::active()
{
    const Core_Style *style = Globs::Style();
    return s_instance && s_instance->m_host && style
        && style->hasFeature(Core_Style::FeatureToastNotifications);
}

void Toasts::show(const QString &text, Kind kind, bool persistent, Qt::TextFormat format)
{
    if (active()) {
        s_instance->addToast(text, kind, persistent, false, format);
        return;
    }
    if (MainWindow *window = Globs::MainWnd())
        window->ShowHighlitMessage(text, kind);
}

void Toasts::showHint(const QString &text)
{
    if (!active() || s_instance->m_hintsShown.contains(text))
        return;
    s_instance->m_hintsShown.insert(text);
    s_instance->addToast(text, Info, false, true);
}

void Toasts::status(const QString &text)
{
    if (active()) {
        s_instance->setStatusText(text);
        return;
    }
    if (MainWindow *window = Globs::MainWnd())
        window->ShowHighlitMessage(text, false);
}

void Toasts::toolChanged()
{
    if (s_instance)
        s_instance->m_hintsShown.clear();
}

QString Toasts::kindName(Kind kind)
{
    switch (kind) {
    case Success:
        return QStringLiteral("success");
    case Warning:
        return QStringLiteral("warning");
    case Error:
        return QStringLiteral("error");
    case Info:
        break;
    }
    return QStringLiteral("info");
}

int Toasts::automaticDurationMs(qsizetype length)
{
    if (length < 23)
        return 2500;
    if (length <= 100)
        return 1500 + 45 * int(length);
    return 6000;
}

void Toasts::addToast(const QString &text, Kind kind, bool persistent, bool hint,
                      Qt::TextFormat format)
{
    if (!m_host)
        return;
    for (QFrame *toast : std::as_const(m_toasts)) {
        if (toast->property("toastText").toString() != text)
            continue;
        if (!persistent && !hint)
            startTimer(toast, 0);
        return;
    }
    while (m_toasts.size() >= MaxToasts)
        leave(m_toasts.last());

    QFrame *toast = createToast(text, kind, persistent, format);
    toast->setProperty("toastHint", hint);
    toast->setProperty("toastShownAt", Core_Clock::EpochMs());
    m_toasts.prepend(toast);
    toast->show();
    layoutToasts();

    if (hint)
        startTimer(toast, HintMs);
    else if (!persistent)
        startTimer(toast, 0);
}

QFrame *Toasts::createToast(const QString &text, Kind kind, bool persistent, Qt::TextFormat format)
{
    auto *toast = new QFrame(m_host ? m_host->window() : nullptr);
    toast->setObjectName(QStringLiteral("Toast"));
    toast->setProperty("kind", kindName(kind));
    toast->setProperty("toastText", text);
    if (!persistent)
        toast->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *layout = new QHBoxLayout(toast);
    layout->setContentsMargins(16, 10, persistent ? 8 : 16, 10);
    layout->setSpacing(8);

    auto *label = new QLabel(toast);
    label->setTextFormat(format);
    label->setText(text);
    label->setWordWrap(true);
    layout->addWidget(label);
    label->ensurePolished();
    const int advance = label->fontMetrics().horizontalAdvance(text);
    label->setFixedWidth(std::min(advance, TextWidthCap) + 2);

    if (persistent) {
        auto *close = new QToolButton(toast);
        close->setObjectName(QStringLiteral("ToastClose"));
        close->setText(QString(QChar(0x2715)));
        close->setAutoRaise(true);
        close->setFocusPolicy(Qt::NoFocus);
        close->setCursor(Qt::PointingHandCursor);
        layout->addWidget(close);
        connect(close, &QToolButton::clicked, this, [this, toast] { leave(toast); });
    }

    auto *effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(0.0);
    toast->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", toast);
    fade->setDuration(FadeInMs);
    fade->setStartValue(0.0);
    fade->setEndValue(ToastOpacity);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    toast->resize(toast->sizeHint());
    return toast;
}

void Toasts::startTimer(QFrame *toast, int ms)
{
    if (!toast)
        return;
    auto *timer = toast->findChild<QTimer *>(QLatin1String(TimerName), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(toast);
        timer->setObjectName(QLatin1String(TimerName));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, toast] { leave(toast); });
    }
    if (ms <= 0)
        ms = automaticDurationMs(toast->property("toastText").toString().size());
    timer->start(ms);
}

void Toasts::layoutToasts()
{
    if (!m_host || m_toasts.isEmpty())
        return;
    const QRect area = hostArea();
    const int centre = (2 * area.x() + area.width() - 1) / 2;
    int y = area.y() + FirstToastTop;
    for (QFrame *toast : std::as_const(m_toasts)) {
        toast->resize(toast->sizeHint());
        toast->move(centre - toast->width() / 2, y);
        toast->raise();
        y += toast->height() + ToastGap;
    }
}

void Toasts::leave(QFrame *toast)
{
    const qsizetype index = m_toasts.indexOf(toast);
    if (index < 0)
        return;
    m_toasts.removeAt(index);

    QLabel *label = m_statusLabel.data();
    if (!label || !label->isVisible() || !toast->parentWidget()) {
        toast->deleteLater();
        layoutToasts();
        return;
    }

    QWidget *parent = toast->parentWidget();
    auto *ghost = new QLabel(parent);
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setScaledContents(true);
    ghost->setPixmap(toast->grab());
    ghost->setGeometry(toast->geometry());
    auto *effect = new QGraphicsOpacityEffect(ghost);
    effect->setOpacity(ToastOpacity);
    ghost->setGraphicsEffect(effect);
    ghost->show();
    ghost->raise();

    const QString text = toast->property("toastText").toString();
    toast->deleteLater();
    layoutToasts();

    // The ghost shrinks onto the left end of the label, centred on it.
    const QPoint target = parent->mapFromGlobal(label->mapToGlobal(QPoint(0, 0)));
    const int labelHeight = label->height();
    int endHeight = labelHeight / 2;
    if (endHeight < 5)
        endHeight = 4;
    const int endWidth = std::max(8, endHeight * ghost->width() / std::max(ghost->height(), 1));
    const QRect end(target.x(), (2 * target.y() + labelHeight - 1) / 2 - endHeight / 2, endWidth,
                    endHeight);

    auto *group = new QParallelAnimationGroup(ghost);
    auto *fly = new QPropertyAnimation(ghost, "geometry", group);
    fly->setDuration(FlyMs);
    fly->setEndValue(end);
    fly->setEasingCurve(QEasingCurve::InOutCubic);
    auto *fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(FlyMs);
    fade->setStartValue(ToastOpacity);
    fade->setKeyValueAt(0.85, ToastOpacity * 0.85);
    fade->setEndValue(0.0);
    connect(group, &QAbstractAnimation::finished, this, [this, ghost, text] {
        setStatusText(text);
        ghost->deleteLater();
    });
    group->start();
}

void Toasts::leaveHints()
{
    const qint64 now = Core_Clock::EpochMs();
    const QList<QFrame *> listed = m_toasts;
    for (QFrame *toast : listed) {
        if (!toast->property("toastHint").toBool())
            continue;
        const qint64 age = now - toast->property("toastShownAt").toLongLong();
        if (age < HintMinimumMs)
            startTimer(toast, int(HintMinimumMs - age));
        else
            leave(toast);
    }
}

void Toasts::setStatusText(const QString &text)
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(text);
    if (Core_Style *style = Globs::Style())
        m_statusLabel->setStyleSheet(style->getStyleSheet(QStringLiteral("LabelStatusNormal")));
}

QRect Toasts::hostArea() const
{
    if (!m_host)
        return QRect();
    QWidget *window = m_host->window();
    const QPoint origin = m_host == window ? QPoint(0, 0) : m_host->mapTo(window, QPoint(0, 0));
    return QRect(origin, m_host->size());
}

bool Toasts::eventFilter(QObject *watched, QEvent *event)
{
    if (m_host) {
        const bool onHost = watched == m_host;
        const QEvent::Type type = event->type();
        if ((onHost || watched == m_host->window())
            && (type == QEvent::Move || type == QEvent::Resize))
            layoutToasts();
        if (onHost && (type == QEvent::Enter || type == QEvent::MouseMove))
            leaveHints();
    }
    return QObject::eventFilter(watched, event);
}
