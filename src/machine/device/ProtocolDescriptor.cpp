#include "ProtocolDescriptor.h"

#include "core/MinList.h"
#include "imaging/BoundedImageReader.h"

#include <QHash>
#include <QPixmap>

#include <utility>

namespace {

QHash<const ProtocolDescriptor *, QIcon> &protocolIconCache()
{
    // Never destroyed: icons must not be released after the application
    // object (and the image plug-ins) are gone at exit.
    static auto *s_cache = new QHash<const ProtocolDescriptor *, QIcon>;
    return *s_cache;
}

int s_protocolIconLoads = 0;

} // namespace

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       PlainFactory factory)
{
    SetDescriptor(name, iconPath, [factory](const std::optional<QString> &) -> Protocol * {
        return factory ? factory() : nullptr;
    });
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       Factory factory)
{
    SetDescriptor(name, iconPath, std::move(factory));
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       ConnectionType type, PlainFactory factory)
    : ProtocolDescriptor(name, iconPath, QList<ConnectionType> { type }, factory)
{
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       ConnectionType first, ConnectionType second,
                                       PlainFactory factory)
    : ProtocolDescriptor(name, iconPath, QList<ConnectionType> { first, second }, factory)
{
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       const QList<ConnectionType> &types, PlainFactory factory)
{
    SetDescriptor(name, iconPath, types, [factory](const std::optional<QString> &) -> Protocol * {
        return factory ? factory() : nullptr;
    });
}

ProtocolDescriptor::ProtocolDescriptor(const QString &name, const QString &iconPath,
                                       const QList<ConnectionType> &types, Factory factory)
{
    SetDescriptor(name, iconPath, types, std::move(factory));
}

ProtocolDescriptor::~ProtocolDescriptor()
{
    // A descriptor that dies before the process ends (a test's, say) must not
    // stay behind as a dangling entry.
    MinList &list = GetList();
    if (list.IsInList(this))
        list.RemNode(this);
    protocolIconCache().remove(this);
}

void ProtocolDescriptor::SetDescriptor(const QString &name, const QString &iconPath,
                                       Factory factory)
{
    SetDescriptor(name, iconPath, {}, std::move(factory));
}

void ProtocolDescriptor::SetDescriptor(const QString &name, const QString &iconPath,
                                       const QList<ConnectionType> &types, Factory factory)
{
    this->name = name;
    this->iconPath = iconPath;
    connectionTypes = types;
    defaultSize = Point2(0, 0);
    defaultFinish = Point2(0, 0);
    sizeVariants.clear();
    fixedOrientation = false;
    originSelectable = true;
    defaultMirrorX = false;
    defaultMirrorY = false;
    fixedSize = false;
    homeOnStartupSelectable = false;
    defaultHomeOnStartup = true;
    enableZSelectable = true;
    defaultEnableZ = false;
    galvo = false;
    labs = false;
    // Every descriptor carries a factory, so Create never calls an empty one.
    this->factory = factory ? std::move(factory)
                            : [](const std::optional<QString> &) -> Protocol * { return nullptr; };
    Register(this);
}

QIcon ProtocolDescriptor::GetIcon() const
{
    QHash<const ProtocolDescriptor *, QIcon> &cache = protocolIconCache();
    auto it = cache.constFind(this);
    if (it != cache.constEnd())
        return it.value();
    ++s_protocolIconLoads;
    QIcon icon;
    const QImage image = BoundedImageReader::FromFile(iconPath, BoundedImageReader::IconMaxPixels);
    if (!image.isNull())
        icon = QIcon(QPixmap::fromImage(image));
    cache.insert(this, icon);
    return icon;
}

int ProtocolDescriptor::IconLoadCount() { return s_protocolIconLoads; }

void ProtocolDescriptor::Register(ProtocolDescriptor *descriptor)
{
    if (!descriptor)
        return;
    MinList &list = GetList();
    list.AddNode(list.tail, descriptor);
}

MinList &ProtocolDescriptor::GetList()
{
    // Created on first use, so descriptors in any file can register from
    // their static initialisers whatever the order of initialisation.
    static MinList s_registry;
    s_registry.ownsNodes = false;
    return s_registry;
}

ProtocolDescriptor *ProtocolDescriptor::First()
{
    return static_cast<ProtocolDescriptor *>(GetList().head);
}

ProtocolDescriptor *ProtocolDescriptor::Find(const QString &name)
{
    for (MinNode *node = GetList().head; node; node = node->next) {
        auto *descriptor = static_cast<ProtocolDescriptor *>(node);
        if (descriptor->name == name)
            return descriptor;
    }
    return nullptr;
}
