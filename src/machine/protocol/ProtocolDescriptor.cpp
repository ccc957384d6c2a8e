#include "ProtocolDescriptor.h"

#include "core/MinList.h"

#include <utility>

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

ProtocolDescriptor::~ProtocolDescriptor()
{
    // A descriptor that dies before the process ends (a test's, say) must not
    // stay behind as a dangling entry.
    MinList &list = GetList();
    if (list.IsInList(this))
        list.RemNode(this);
}

void ProtocolDescriptor::SetDescriptor(const QString &name, const QString &iconPath,
                                       Factory factory)
{
    this->name = name;
    this->iconPath = iconPath;
    this->factory = std::move(factory);
    Register(this);
}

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
