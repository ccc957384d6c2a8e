#pragma once

#include "BuildType.h"

#include <QMap>
#include <QString>

// Constants shared by every compilation unit.

// The build-type names, ordered by name; the version parser joins them with
// "|" into its pattern and maps a matched name back to its number.
inline const QMap<QString, AppBuildVars::BuildType> &BuildTypeNames()
{
    static const QMap<QString, AppBuildVars::BuildType> names {
        { QStringLiteral("Dev"), AppBuildVars::Dev },
        { QStringLiteral("Nightly"), AppBuildVars::Nightly },
        { QStringLiteral("Alpha"), AppBuildVars::Alpha },
        { QStringLiteral("Beta"), AppBuildVars::Beta },
        { QStringLiteral("RC"), AppBuildVars::RC },
        { QStringLiteral("Release"), AppBuildVars::Release },
    };
    return names;
}

// Tool-bar handles (12 x 24 px horizontal, 24 x 12 px vertical) and the
// gradient dock titles.
inline constexpr char ToolbarHandleStyleSheet[]
    = "QToolBar::handle:horizontal { image: url(:/res/icons/icoToolbarHandle_Horizontal_128.png); "
      "width: 12px; height: 24px; }\n"
      "QToolBar::handle:vertical { image: url(:/res/icons/icoToolbarHandle_Vertical_128.png); "
      "width: 24px; height: 12px; }\n"
      "QDockWidget { color: white; }\n"
      "QDockWidget::title { \n"
      "border: 1px rgb(59, 35, 94);\n"
      "text-align: left; \n"
      "background:  qlineargradient(x1:0, y1:0, x2:1, y2:0, stop: 0 rgb(0, 0, 0), stop: 0.33 "
      "rgb(59, 35, 94), stop: 0.66 rgb(117, 77, 159), stop: 1 rgb(206, 157, 201) ); \n"
      "padding-left: 2px; \n"
      "}\n";

// %1 the general font size, %2 the menu font size, both in pixels.
inline constexpr char FontSizeStyleSheet[] = "QWidget { font-size: %1px; }\n"
                                             "QStatusBar { font-size: %1px; }\n"
                                             "QMenu { font-size: %2px; }\n"
                                             "QToolTip { font-size: %1px; }\n";
