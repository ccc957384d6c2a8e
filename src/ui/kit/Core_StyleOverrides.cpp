#include "Core_StyleOverrides.h"

#include <QIcon>

const QString Core_StyleOverrides::ICON_PATH_QTOOLBAREXTENSION_HORIZONTAL
    = QStringLiteral(":/res/icons/icoToolbarExtHorizontal_128.png");
const QString Core_StyleOverrides::ICON_PATH_QTOOLBAREXTENSION_VERTICAL
    = QStringLiteral(":/res/icons/icoToolbarExtVertical_128.png");

Core_StyleOverrides::Core_StyleOverrides(QStyle *base)
    : QProxyStyle(base)
{
}

QIcon Core_StyleOverrides::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                        const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return QIcon(ICON_PATH_QTOOLBAREXTENSION_HORIZONTAL);
    if (standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(ICON_PATH_QTOOLBAREXTENSION_VERTICAL);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
