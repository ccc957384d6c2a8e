// The widget walk of HotkeyManager: menus and toolbars of the main window.

#include "core/HotkeyManager.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace {

bool hotkeyIsExactly(const QObject *object, const QMetaObject &meta)
{
    return object && object->metaObject() == &meta;
}

bool hotkeyIsMenuCategory(const QObject *object)
{
    return hotkeyIsExactly(object, QMenu::staticMetaObject)
        && object->objectName() != QLatin1String("menuBar");
}

} // namespace

void HotkeyManager::FindActionsIn(QWidget *widget, int depth)
{
    if (!widget)
        return;
    QString categoryName;
    if (hotkeyIsMenuCategory(widget)) {
        categoryName = widget->objectName();
        // A submenu files its actions under its top-level menu.
        for (QObject *up = widget->parent(); hotkeyIsMenuCategory(up); up = up->parent())
            categoryName = up->objectName();
    }
    if (hotkeyIsExactly(widget, QToolBar::staticMetaObject)) {
        categoryName = widget->objectName();
        if (categoryName == QLatin1String("tbArrangement"))
            return;
    }

    HotkeyCategory *category = categories.value(categoryName);
    if (!category) {
        category = new HotkeyCategory;
        category->name = categoryName;
        category->widget = categoryName.isEmpty() ? nullptr : widget;
        categories.insert(categoryName, category);
    }

    const QList<QAction *> actions = widget->actions();
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        if (categoryName.isEmpty() && knownActions.contains(action))
            continue;
        if (isExcluded(name))
            continue;
        if (category->actions.contains(name))
            continue;
        category->actions.insert(name, action);
        knownActions.insert(action);
        actionsByName.insert(name, action);
        if (!action->shortcut().isEmpty())
            actionsByShortcut.insert(action->shortcut(), action);
    }

    const QObjectList children = widget->children();
    for (QObject *child : children) {
        if (child->isWidgetType())
            FindActionsIn(static_cast<QWidget *>(child), depth + 1);
    }
}
