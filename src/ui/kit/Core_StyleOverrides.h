#pragma once

#include <QProxyStyle>

// The application style: the base style with our own tool-bar extension
// icons; everything else is the base style's.
class Core_StyleOverrides : public QProxyStyle {
    Q_OBJECT

public:
    static const QString ICON_PATH_QTOOLBAREXTENSION_HORIZONTAL;
    static const QString ICON_PATH_QTOOLBAREXTENSION_VERTICAL;

    // Takes ownership of base, as QProxyStyle does; null means the default.
    explicit Core_StyleOverrides(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
