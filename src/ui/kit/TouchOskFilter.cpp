#include "TouchOskFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QInputDevice>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

int TouchOskFilter::s_override = -1;

namespace {

QPointer<TouchOskFilter> &installed()
{
    static QPointer<TouchOskFilter> filter;
    return filter;
}

bool detectTouchScreen()
{
    static const bool touch = [] {
        const auto devices = QInputDevice::devices();
        for (const QInputDevice *device : devices) {
            if (device->type() == QInputDevice::DeviceType::TouchScreen)
                return true;
        }
        return false;
    }();
    return touch;
}

bool isSpinBoxOrEntry(const QObject *object)
{
    return qobject_cast<const QAbstractSpinBox *>(object) || object->inherits("QNumEntry");
}

} // namespace

TouchOskFilter::TouchOskFilter(QObject *parent)
    : QObject(parent)
{
}

TouchOskFilter::~TouchOskFilter()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void TouchOskFilter::install()
{
    if (installed())
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    auto *filter = new TouchOskFilter(application);
    installed() = filter;
    application->installEventFilter(filter);
    application->installNativeEventFilter(filter);
}

void TouchOskFilter::setTouchOverride(int value) { s_override = value; }

bool TouchOskFilter::isTouchDevice()
{
    if (s_override == 0)
        return false;
    if (s_override == 1)
        return true;
    return detectTouchScreen();
}

bool TouchOskFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType() || !isTouchDevice())
        return false;
    auto *focused = static_cast<QWidget *>(watched);
    QWidget *owner = focused;
    if (qobject_cast<QLineEdit *>(focused) && focused->parentWidget()
        && isSpinBoxOrEntry(focused->parentWidget()))
        owner = focused->parentWidget();
    if (!isSpinBoxOrEntry(owner) && !qobject_cast<QLineEdit *>(owner))
        return false;
    QLineEdit *edit = qobject_cast<QLineEdit *>(focused);
    if (!edit)
        edit = owner->findChild<QLineEdit *>();
    if (!edit)
        return false;
    // After the focus change has settled, which may itself move the cursor.
    QPointer<QLineEdit> guarded(edit);
    QTimer::singleShot(0, edit, [guarded] {
        if (guarded)
            guarded->selectAll();
    });
    return false;
}

bool TouchOskFilter::nativeEventFilter(const QByteArray &, void *, qintptr *) { return false; }
