#include "Core_WebTools.h"

#include "core/Globs.h"
#include "ui/kit/Core_Message.h"

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QPixmap>

namespace Core_WebTools {

namespace {

Host *s_host = nullptr;

Host *currentHost()
{
    if (s_host)
        return s_host;
    return dynamic_cast<Host *>(Globs::MainWidget());
}

QString tr(const char *text) { return QCoreApplication::translate("Core_WebTools", text); }

} // namespace

Host::~Host() = default;

Host *SetHost(Host *host)
{
    Host *previous = s_host;
    s_host = host;
    return previous;
}

ToolMap &Tools()
{
    static ToolMap tools;
    return tools;
}

ToolEntry *CopyEntry(const ToolEntry &entry) { return new ToolEntry(entry); }

void DeleteEntry(ToolEntry *entry)
{
    if (!entry)
        return;
    delete entry->window.data();
    delete entry->action;
    delete entry;
}

void Clear()
{
    ToolMap &tools = Tools();
    const QList<ToolEntry *> entries = tools.values();
    tools.clear();
    for (ToolEntry *entry : entries)
        DeleteEntry(entry);
}

QIcon IconFromList(const QString &iconText)
{
    if (iconText.isEmpty())
        return QIcon();
    const QByteArray png = QByteArray::fromBase64(iconText.toLatin1());
    QPixmap picture;
    picture.loadFromData(png, "PNG");
    return QIcon(picture);
}

QString NoticeText()
{
    // Kept untranslated: its key must be the same in every language.
    return QStringLiteral(
        "This feature may provide access to or display third-party websites or services "
        "operated independently from Corvane. Corvane does not control and is not "
        "responsible for the availability, content, functionality, security, privacy "
        "practices, transactions or any operations of such third-party websites.<br/><br/>"
        "Your interaction with such services may be subject to separate third-party terms "
        "and privacy policies, and you are responsible for reviewing and complying with "
        "such terms.<br/><br/>By continuing, you acknowledge that (a) this feature is "
        "governed by the third party's applicable terms and privacy policy; and (b) "
        "Corvane is not responsible for any loss, damage, data breach, interruption, or "
        "other issue arising from your use of the third-party website or services.");
}

QString NoticeKey()
{
    return QString::fromLatin1(
        QCryptographicHash::hash(NoticeText().toUtf8(), QCryptographicHash::Md5).toBase64());
}

bool IsAllowedStartUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QStringList EffectiveDomains(const ToolEntry &entry)
{
    if (entry.allowAll && entry.userAdded)
        return QStringList();
    return entry.allowedDomains;
}

void Launch(const QString &name)
{
    ToolEntry *entry = Tools().value(name, nullptr);
    if (!entry)
        return;
    if (!IsAllowedStartUrl(entry->url)) {
        Core_Message::ShowError(
            tr("Web Tool"),
            tr("The web tool \"%1\" cannot open \"%2\": only https addresses, or http on this "
               "computer, are opened.")
                .arg(Core_Message::Escaped(name), Core_Message::Escaped(entry->url.toString())));
        return;
    }
    Host *host = currentHost();
    if (!host) {
        qWarning("Web tool \"%s\" not opened: no window can host it.", qPrintable(name));
        return;
    }
    if (!entry->window) {
        const bool allowAll = entry->allowAll && entry->userAdded;
        entry->window
            = host->createWebTool(name, entry->url, EffectiveDomains(*entry),
                                  entry->userAgentSuffix, IconFromList(entry->icon), allowAll);
        if (!entry->window)
            return;
    }
    const QString key = NoticeKey();
    if (entry->window->disclosureHash() != key) {
        const bool agreed = Core_Message::ShowWarnTwoChoices(tr("Third-Party Service Notice"),
                                                             NoticeText(), tr("Agree && Continue"),
                                                             tr("Reject"), true, nullptr);
        // The window stays made but hidden; the next launch asks again.
        if (!agreed || !entry->window)
            return;
    }
    host->showWebTool(entry->window);
    entry->window->setDisclosureHash(key);
    entry->window->saveSettings();
}

} // namespace Core_WebTools
