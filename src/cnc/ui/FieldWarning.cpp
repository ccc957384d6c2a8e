#include "cnc/ui/FieldWarning.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_DpiUtils.h"
#include "ui/kit/LuminanceInvertPixmap.h"

#include <QPixmap>

QPixmap *FieldWarning::s_warnMap = nullptr;
QPixmap *FieldWarning::s_errMap = nullptr;
QPixmap *FieldWarning::s_noWarnMap = nullptr;
int FieldWarning::s_initCount = 0;

namespace {

constexpr int WarningIconSize = 16;

QPixmap scaledWarningIcon(const QString &path, double ratio)
{
    QPixmap source(path);
    if (source.isNull())
        return source;
    const QSize physical
        = Core_DpiUtils::toPhysical(QSize(WarningIconSize, WarningIconSize), ratio);
    QPixmap out = source.scaled(physical, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}

} // namespace

FieldWarning::FieldWarning(QWidget *parent)
    : FieldWarning(QString(), parent)
{
}

FieldWarning::FieldWarning(const QString &message, QWidget *parent)
    : QLabel(parent)
    , m_message(message)
{
    InitializeImages();
    setWarningVisible(false);
}

FieldWarning::~FieldWarning() { ReleaseImages(); }

void FieldWarning::setWarningType(bool critical) { m_critical = critical; }

void FieldWarning::setMessage(const QString &text)
{
    m_message = text;
    if (m_state == ShowingIcon)
        setToolTip(text);
}

void FieldWarning::setWarningVisible(bool on)
{
    if (on) {
        setPixmap(m_critical ? *s_errMap : *s_warnMap);
        setToolTip(m_message);
        m_state = ShowingIcon;
        return;
    }
    if (m_state == ShowingNothing)
        return;
    setPixmap(*s_noWarnMap);
    setToolTip(QString());
    m_state = ShowingNothing;
}

void FieldWarning::InitializeImages()
{
    if (s_initCount++ > 0)
        return;
    const double ratio = devicePixelRatioF();
    s_warnMap = new QPixmap(
        scaledWarningIcon(QStringLiteral(":/res/icons/icoAlertWarning64.png"), ratio));
    s_errMap = new QPixmap(
        scaledWarningIcon(QStringLiteral(":/res/icons/icoAlertCritical64.png"), ratio));
    // The critical icon is dark on light; on a dark scheme it would vanish.
    if (Globs::Theme() && Globs::Theme()->schemeType() == Core_Theme::Dark && !s_errMap->isNull())
        *s_errMap = LuminanceInvertPixmap::invertLuminanceCopy(*s_errMap);
    s_noWarnMap = new QPixmap(WarningIconSize, WarningIconSize);
    s_noWarnMap->fill(QColor(255, 255, 255, 0));
}

void FieldWarning::ReleaseImages()
{
    if (--s_initCount > 0)
        return;
    delete s_warnMap;
    delete s_errMap;
    delete s_noWarnMap;
    s_warnMap = s_errMap = s_noWarnMap = nullptr;
}
