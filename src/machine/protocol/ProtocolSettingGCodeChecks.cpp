#include "ProtocolSettingGCodeChecks.h"

#include "GCodeBlockManager.h"
#include "Protocol.h"
#include "UserGCodeBlockManager.h"
#include "machine/device/UserDeviceDef.h"

#include <memory>

void ProtocolSettingGCodeChecks::addSettingToGCBlockLink(QLatin1StringView setting,
                                                         const QString &block)
{
    if (setting.isEmpty() || block.isEmpty())
        return;
    QStringList &list = m_links[setting];
    if (!list.contains(block))
        list.append(block);
}

void ProtocolSettingGCodeChecks::addSettingToGCBlockLink(QLatin1StringView setting,
                                                         const QStringList &blocks)
{
    if (setting.isEmpty() || blocks.isEmpty())
        return;
    auto found = m_links.find(setting);
    if (found == m_links.end()) {
        m_links.insert(setting, blocks);
        return;
    }
    for (const QString &block : blocks)
        if (!block.isEmpty() && !found->contains(block))
            found->append(block);
}

QList<QLatin1StringView> ProtocolSettingGCodeChecks::protocolSettingKeys(const QString &block) const
{
    QList<QLatin1StringView> keys;
    if (block.isEmpty())
        return keys;
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
        if (it->contains(block))
            keys.append(it.key());
    return keys;
}

QStringList ProtocolSettingGCodeChecks::gcodeBlockKeys(QLatin1StringView setting) const
{
    return setting.isEmpty() ? QStringList() : m_links.value(setting);
}

bool ProtocolSettingGCodeChecks::settingsValid()
{
    m_invalid.clear();
    m_blocks.clear();
    m_blockTitles.clear();
    m_displayNames.clear();
    if (!m_device || m_links.isEmpty())
        return false;
    std::unique_ptr<Protocol> protocol(Protocol::Create(m_device));
    if (!protocol || !(protocol->IsGCodeProtocol() || protocol->IsGCodeCustom()))
        return false;
    protocol->SetDevicePointer(m_device);

    GCodeBlockManager engine;
    UserGCodeBlockManager flavours(&engine);
    QString flavorKey = QStringLiteral("grbl");
    m_device->Get(QLatin1StringView("GCodeFlavor"), flavorKey);
    flavours.SetFlavor(UserGCodeBlockManager::StringToFlavor(flavorKey));
    m_device->Get(QLatin1StringView("GCodeBlocks"), flavours.userBlocks);
    flavours.LoadDefaultGCode();
    flavours.ReconcileGCodeBlocks(false);
    m_blocks = engine.blocks;
    for (auto it = engine.blockInfo.cbegin(); it != engine.blockInfo.cend(); ++it)
        m_blockTitles.insert(it.key(), it->first);

    const QList<ProtocolSettings::SettingEntry> entries = protocol->GetProtocolSettings();
    for (const ProtocolSettings::SettingEntry &entry : entries) {
        const auto link = m_links.constFind(entry.key);
        if (link != m_links.cend())
            m_displayNames.insert(link.key(), entry.label);
    }

    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it) {
        bool enabled = false;
        m_device->Get(it.key(), enabled);
        if (!enabled)
            continue;
        QStringList missing;
        for (const QString &block : *it)
            if (!engine.HasNonEmptyBlock(block))
                missing.append(block);
        if (!missing.isEmpty())
            m_invalid.insert(it.key(), missing);
    }
    return m_invalid.isEmpty();
}

QStringList ProtocolSettingGCodeChecks::getInvalidGCBlockKeys(QLatin1StringView setting) const
{
    return setting.isEmpty() ? QStringList() : m_invalid.value(setting);
}

QStringList ProtocolSettingGCodeChecks::getInvalidSettingDisplayNames() const
{
    QStringList names;
    for (auto it = m_displayNames.cbegin(); it != m_displayNames.cend(); ++it)
        if (m_invalid.contains(it.key()))
            names.append(it.value());
    return names;
}

QStringList
ProtocolSettingGCodeChecks::getInvalidGCBlockDisplayNames(QLatin1StringView setting) const
{
    QStringList names;
    if (m_blocks.isEmpty())
        return names;
    for (const QString &block : m_invalid.value(setting))
        names.append(m_blockTitles.value(block));
    return names;
}

QString ProtocolSettingGCodeChecks::getProtocolSettingDisplayName(QLatin1StringView setting) const
{
    return m_displayNames.value(setting);
}

QString ProtocolSettingGCodeChecks::getGCodeBlockDisplayName(const QString &block) const
{
    return m_blockTitles.value(block);
}
