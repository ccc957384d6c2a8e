#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// The window of one web tool: the page it starts from, the domains it may
// visit and the key of the service notice its user accepted. The browser
// inside is added by the host that creates the window; this base keeps the
// tool's settings.
class WebTool : public QWidget {
    Q_OBJECT

public:
    // An empty domain list lets the tool go anywhere its browser allows.
    WebTool(const QString &name, const QUrl &startUrl, const QStringList &allowedDomains,
            const QString &userAgentSuffix, QWidget *parent);

    QString name() const { return m_name; }
    QUrl startUrl() const { return m_startUrl; }
    QStringList allowedDomains() const { return m_allowedDomains; }
    QString userAgentSuffix() const { return m_userAgentSuffix; }

    // The key of the service notice the user accepted ("DisclosureHash").
    QString disclosureHash() const { return m_disclosureHash; }
    void setDisclosureHash(const QString &key) { m_disclosureHash = key; }

    // The window's settings as saved for the tool: "DisclosureHash",
    // "LastURL", "AlwaysStartFromHome", "WinX", "WinY", "WinW", "WinH".
    QJsonObject settings() const;
    // Keeps the settings in the preferences' user web tools, under
    // "ToolSettings" and the tool's name; the preferences' owner writes them.
    virtual void saveSettings();

protected:
    QUrl m_lastUrl;
    bool m_alwaysStartFromHome = false;

private:
    void loadSettings();

    QString m_name;
    QUrl m_startUrl;
    QStringList m_allowedDomains;
    QString m_userAgentSuffix;
    QString m_disclosureHash;
};
