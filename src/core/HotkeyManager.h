#pragma once

// Makes the shortcuts of the main window's actions user-definable: collects
// every named action into categories (one per top-level menu and toolbar,
// plus one unnamed), remembers each action's built-in shortcut as its
// default, applies the user's overrides from "/hotkeys.json", and keeps tool
// tips in step with the shortcuts. GUI thread only.

#include "HotkeyCategory.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class QAction;
class QWidget;

class HotkeyManager {
public:
    HotkeyManager() = default;
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager &) = delete;
    HotkeyManager &operator=(const HotkeyManager &) = delete;

    // Called once by the main window's constructor, after every menu,
    // toolbar and action exists. The no-argument form uses Globs::MainWidget
    // and the settings folder.
    void DoStartup();
    void DoStartup(QWidget *mainWindow, const QString &settingsFolder);

    // Files the actions of widget and its children under their menu or
    // toolbar (ui/kit/HotkeyActionScan.cpp: the one part that needs widgets).
    void FindActionsIn(QWidget *widget, int depth);
    void PopulateActionList();
    void PopulateActionList(QWidget *mainWindow);
    // Forgets the scanned actions and categories; the name sets and the
    // defaults stay.
    void Release();

    // The bindings file: only the differences from the defaults, as action
    // object name -> portable key-sequence text ("" for a removed default).
    bool LoadFrom(const QString &path);
    bool SaveTo(const QString &path);

    void ResetToDefault();
    void ReplaceActionHotkey(QAction *action, const QKeySequence &sequence);
    bool IsDefaultHotkey(QAction *action, const QKeySequence &sequence) const;

    QAction *GetActionByName(const QString &name) const;
    QAction *GetActionByShortcut(const QKeySequence &sequence) const;
    QList<QAction *> GetActionsContaining(const QString &text) const;

    void UpdateActionTooltip(QAction *action);
    void UpdateActionTooltips();

    QString GenerateDisplayName(const QAction *action) const;
    // Replaces "{ctrl}", "{shift}" and "{alt}" by the platform's modifier
    // texts; "{shortcut}" is left alone.
    static QString FillModifierTokens(QString text);

    bool isExcluded(const QString &objectName) const;

    QSet<QString> excludedActionNames;
    QSet<QString> dashedViewActionNames;
    QMap<QString, HotkeyCategory *> categories; // owned
    QMap<QString, QAction *> actionsByName;
    QMap<QKeySequence, QAction *> actionsByShortcut;
    QMap<QAction *, QKeySequence> defaultHotkeys;
    QSet<QAction *> knownActions;
    QMap<QAction *, QString> tooltipTemplates;

private:
    // Takes the action's entry for `sequence` out of the shortcut map; when
    // another managed action still carries that sequence, the map names it.
    void forgetShortcut(QAction *action, const QKeySequence &sequence);
};
