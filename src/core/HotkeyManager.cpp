#include "HotkeyManager.h"

#include "Core_Keys.h"
#include "Globs.h"
#include "SafeFileWriter.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A bindings file is a few kilobytes; anything far larger is not one.
constexpr qint64 HotkeyFileMaxBytes = 4 * 1024 * 1024;

const QString &hotkeyTestFirePrefix()
{
    static const QString prefix = QStringLiteral("actionTest_Fire_");
    return prefix;
}

} // namespace

HotkeyManager::~HotkeyManager() { Release(); }

void HotkeyManager::DoStartup() { DoStartup(Globs::MainWidget(), Globs::GetSettingsFolder()); }

void HotkeyManager::DoStartup(QWidget *mainWindow, const QString &settingsFolder)
{
    excludedActionNames.insert(QStringLiteral("actionView_Style"));
    excludedActionNames.insert(QStringLiteral("actionCapture_Camera_Image"));
    excludedActionNames.insert(QStringLiteral("actionCamera_Chooser"));
    excludedActionNames.insert(QStringLiteral("actionSave_Background_Capture"));
    excludedActionNames.insert(QStringLiteral("actionSave_Processed_Bitmap"));
    dashedViewActionNames.insert(QStringLiteral("actionView_Filled_Coarse"));
    dashedViewActionNames.insert(QStringLiteral("actionView_Filled_Smooth"));
    dashedViewActionNames.insert(QStringLiteral("actionView_Wireframe_Coarse"));
    dashedViewActionNames.insert(QStringLiteral("actionView_Wireframe_Smooth"));

    Release();
    if (mainWindow)
        FindActionsIn(mainWindow, 0);

    // Every action built with a shortcut keeps it as its default, also when
    // another action carries the same one; otherwise a reset would strip it.
    defaultHotkeys.clear();
    for (QAction *action : std::as_const(knownActions)) {
        if (!action->shortcut().isEmpty())
            defaultHotkeys.insert(action, action->shortcut());
    }

    LoadFrom(settingsFolder + QStringLiteral("/hotkeys.json"));
    UpdateActionTooltips();
}

bool HotkeyManager::isExcluded(const QString &objectName) const
{
    return excludedActionNames.contains(objectName)
        || objectName.startsWith(hotkeyTestFirePrefix());
}

void HotkeyManager::PopulateActionList() { PopulateActionList(Globs::MainWidget()); }

void HotkeyManager::PopulateActionList(QWidget *mainWindow)
{
    Release();
    if (mainWindow)
        FindActionsIn(mainWindow, 0);
}

void HotkeyManager::Release()
{
    qDeleteAll(categories);
    categories.clear();
    knownActions.clear();
    actionsByName.clear();
    actionsByShortcut.clear();
    tooltipTemplates.clear();
}

bool HotkeyManager::LoadFrom(const QString &path)
{
    SafeFileWriter::RecoverInterrupted(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > HotkeyFileMaxBytes) {
        qDebug() << "Hot-key file too large:" << path;
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << error.errorString();
        return false;
    }
    const QJsonObject root = document.object(); // empty unless the root is an object
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        QAction *action = actionsByName.value(it.key());
        if (!action) {
            qDebug() << "Action not found:" << it.key();
            continue;
        }
        const QKeySequence sequence
            = QKeySequence::fromString(it.value().toString(), QKeySequence::PortableText);
        ReplaceActionHotkey(action, sequence);
    }
    return true;
}

bool HotkeyManager::SaveTo(const QString &path)
{
    QJsonObject root;
    for (QAction *action : std::as_const(knownActions)) {
        const QKeySequence current = action->shortcut();
        if (!IsDefaultHotkey(action, current))
            root.insert(action->objectName(), current.toString(QKeySequence::PortableText));
    }
    QString errorMessage;
    if (!SafeFileWriter::Write(path, QJsonDocument(root).toJson(QJsonDocument::Indented),
                               &errorMessage)) {
        qDebug() << errorMessage;
        return false;
    }
    return true;
}

void HotkeyManager::ResetToDefault()
{
    const QList<QAction *> actions = knownActions.values();
    for (QAction *action : actions) {
        const QKeySequence current = action->shortcut();
        const auto found = defaultHotkeys.constFind(action);
        const bool hasDefault = found != defaultHotkeys.constEnd();
        if (current.isEmpty()) {
            if (hasDefault)
                ReplaceActionHotkey(action, found.value());
        } else if (!hasDefault) {
            ReplaceActionHotkey(action, QKeySequence());
        } else if (found.value() != current) {
            ReplaceActionHotkey(action, found.value());
        }
    }
}

void HotkeyManager::forgetShortcut(QAction *action, const QKeySequence &sequence)
{
    const auto entry = actionsByShortcut.find(sequence);
    if (entry == actionsByShortcut.end() || entry.value() != action)
        return; // the map names another action that still carries it
    actionsByShortcut.erase(entry);
    for (QAction *other : std::as_const(knownActions)) {
        if (other != action && other->shortcut() == sequence) {
            actionsByShortcut.insert(sequence, other);
            break;
        }
    }
}

void HotkeyManager::ReplaceActionHotkey(QAction *action, const QKeySequence &sequence)
{
    if (!action)
        return;
    const QKeySequence current = action->shortcut();
    action->setShortcut(sequence);
    if (!current.isEmpty())
        forgetShortcut(action, current);
    if (!sequence.isEmpty())
        actionsByShortcut.insert(sequence, action);
    UpdateActionTooltip(action);
}

bool HotkeyManager::IsDefaultHotkey(QAction *action, const QKeySequence &sequence) const
{
    const auto found = defaultHotkeys.constFind(action);
    if (sequence.isEmpty())
        return found == defaultHotkeys.constEnd();
    return found != defaultHotkeys.constEnd() && found.value() == sequence;
}

QAction *HotkeyManager::GetActionByName(const QString &name) const
{
    return actionsByName.value(name);
}

QAction *HotkeyManager::GetActionByShortcut(const QKeySequence &sequence) const
{
    if (sequence.isEmpty())
        return nullptr;
    return actionsByShortcut.value(sequence);
}

QList<QAction *> HotkeyManager::GetActionsContaining(const QString &text) const
{
    QList<QAction *> found;
    for (QAction *action : std::as_const(knownActions)) {
        if (action->text().contains(text, Qt::CaseInsensitive)
            || action->objectName().contains(text, Qt::CaseInsensitive))
            found.append(action);
    }
    return found;
}

void HotkeyManager::UpdateActionTooltip(QAction *action)
{
    if (!action)
        return;
    auto entry = tooltipTemplates.find(action);
    if (entry == tooltipTemplates.end())
        entry = tooltipTemplates.insert(action, action->toolTip());
    const QString tooltipTemplate = entry.value();
    if (tooltipTemplate.isEmpty())
        return;

    const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
    QString text = tooltipTemplate;
    text.replace(QLatin1String("{shortcut}"), shortcut);
    text = FillModifierTokens(text);
    if (text != tooltipTemplate) {
        action->setToolTip(text);
        return;
    }
    if (tooltipTemplate.startsWith(QLatin1Char('<')) || tooltipTemplate.contains(QLatin1Char('\n')))
        return;
    if (!shortcut.isEmpty())
        action->setToolTip(tooltipTemplate + QLatin1String(" (") + shortcut + QLatin1Char(')'));
    else
        action->setToolTip(tooltipTemplate);
}

void HotkeyManager::UpdateActionTooltips()
{
    const QList<QAction *> actions = knownActions.values();
    for (QAction *action : actions)
        UpdateActionTooltip(action);
}

QString HotkeyManager::GenerateDisplayName(const QAction *action) const
{
    if (!action)
        return QString();
    QString name = action->text();
    name.remove(QLatin1Char('&'));
    const QString objectName = action->objectName();
    if (dashedViewActionNames.contains(objectName)
        && objectName.startsWith(QLatin1String("actionView_")))
        name.remove(QLatin1String("-  "));
    return name;
}

QString HotkeyManager::FillModifierTokens(QString text)
{
    text.replace(QLatin1String("{ctrl}"), Core_Keys::ModifierText(Qt::ControlModifier));
    text.replace(QLatin1String("{shift}"), Core_Keys::ModifierText(Qt::ShiftModifier));
    text.replace(QLatin1String("{alt}"), Core_Keys::ModifierText(Qt::AltModifier));
    return text;
}
