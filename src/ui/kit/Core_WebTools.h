#pragma once

#include "ui/kit/WebTool.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QAction;

// The registry of web tools and the launch of their windows. The loader
// fills the registry and connects each tool's menu action to Launch(); a
// launch creates the tool's window through the host (the main window) on
// first use, asks the user once to accept the notice about services run by
// others, and shows the window.
//
// Only an https start address is launched (http only on this computer), and
// "AllowAll" lifts the domain list only for tools the user added locally: a
// downloaded list never opens a browser window on a local file or on every
// site.
namespace Core_WebTools {

struct ToolEntry {
    QString name;
    QUrl url; // "URL"
    QStringList allowedDomains; // "AllowedDomains"
    QString userAgentSuffix; // "UserAgentSuffix"
    QString icon; // "Icon": a PNG in Base64
    bool allowAll = false; // "AllowAll"
    QString category; // "Category"
    QString loaderValue; // kept for the loader
    bool userAdded = false; // from the user's own list, not a downloaded one
    QPointer<WebTool> window; // null until the first launch and after it closes
    QAction *action = nullptr; // owned by the entry
};

// Name (case-sensitive) to entry; the registry owns the entries.
using ToolMap = QMap<QString, ToolEntry *>;
ToolMap &Tools();

// A copy, member by member (the window and action pointers included).
ToolEntry *CopyEntry(const ToolEntry &entry);
// Deletes the entry's window (if any) and its action, then the entry.
void DeleteEntry(ToolEntry *entry);
// Removes every entry of the registry.
void Clear();

// The icon of a tool from its list text: null for an empty text, otherwise a
// Base64 PNG (a null picture when it is not one).
QIcon IconFromList(const QString &iconText);

// The notice shown before a tool first opens, and its key: the MD5 digest of
// the text in UTF-8, in standard Base64.
QString NoticeText();
QString NoticeKey();

// https with a host, or http to this computer (localhost, loopback address).
bool IsAllowedStartUrl(const QUrl &url);
// The domains the window gets: none (any) only for a user's own allow-all tool.
QStringList EffectiveDomains(const ToolEntry &entry);

// Creates and shows web tool windows; the main window is the host.
class Host {
public:
    virtual ~Host();
    // A window for the tool, parented to the host, not shown.
    virtual WebTool *createWebTool(const QString &name, const QUrl &url,
                                   const QList<QString> &allowedDomains,
                                   const QString &userAgentSuffix, const QIcon &icon, bool allowAll)
        = 0;
    virtual void showWebTool(WebTool *window) = 0;
};
// Null goes back to the main window (when it is a host). Returns the host it
// replaces; the host is not owned.
Host *SetHost(Host *host);

// Opens the tool of that name, asking for the notice first when its key
// differs from the one the window accepted. Unknown names do nothing.
void Launch(const QString &name);

} // namespace Core_WebTools
