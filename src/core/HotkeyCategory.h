#pragma once

// One group of user-definable shortcuts: the actions of one top-level menu,
// of one toolbar, or of everything else (the unnamed category).

#include <QMap>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

class HotkeyCategory {
public:
    // The object name of the outermost menu or of the toolbar; empty for
    // the unnamed category.
    QString name;
    // The menu or toolbar that created the category; null for the unnamed one.
    QPointer<QWidget> widget;
    // By object name; actions are never owned.
    QMap<QString, QAction *> actions;
};
