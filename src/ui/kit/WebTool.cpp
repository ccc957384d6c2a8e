#include "WebTool.h"

#include "core/Globs.h"
#include "settings/Preferences.h"

#include <QJsonObject>

namespace {

const QString ToolSettingsKey = QStringLiteral("ToolSettings");

} // namespace

WebTool::WebTool(const QString &name, const QUrl &startUrl, const QStringList &allowedDomains,
                 const QString &userAgentSuffix, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_name(name)
    , m_startUrl(startUrl)
    , m_allowedDomains(allowedDomains)
    , m_userAgentSuffix(userAgentSuffix)
{
    setObjectName(QStringLiteral("WebTool"));
    setWindowTitle(name);
    loadSettings();
}

QJsonObject WebTool::settings() const
{
    QJsonObject object;
    object.insert(QStringLiteral("DisclosureHash"), m_disclosureHash);
    object.insert(QStringLiteral("LastURL"), m_lastUrl.toString());
    object.insert(QStringLiteral("AlwaysStartFromHome"), m_alwaysStartFromHome);
    object.insert(QStringLiteral("WinX"), x());
    object.insert(QStringLiteral("WinY"), y());
    object.insert(QStringLiteral("WinW"), width());
    object.insert(QStringLiteral("WinH"), height());
    return object;
}

void WebTool::loadSettings()
{
    const Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    const QJsonObject saved = prefs->UserWebTools.GetJsonObject()
                                  .value(ToolSettingsKey)
                                  .toObject()
                                  .value(m_name)
                                  .toObject();
    m_disclosureHash = saved.value(QStringLiteral("DisclosureHash")).toString();
    m_alwaysStartFromHome = saved.value(QStringLiteral("AlwaysStartFromHome")).toBool();
    const QUrl last(saved.value(QStringLiteral("LastURL")).toString());
    if (last.scheme() == QLatin1String("https") || last.scheme() == QLatin1String("http"))
        m_lastUrl = last;
}

void WebTool::saveSettings()
{
    Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    QJsonObject root = prefs->UserWebTools.GetJsonObject();
    QJsonObject tools = root.value(ToolSettingsKey).toObject();
    tools.insert(m_name, settings());
    root.insert(ToolSettingsKey, tools);
    prefs->UserWebTools.SetJsonObject(root);
}
