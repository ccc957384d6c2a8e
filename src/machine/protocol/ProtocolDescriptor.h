#pragma once

#include "core/MinNode.h"

#include <QString>

#include <functional>
#include <optional>

class MinList;
class Protocol;

// The registry entry of one protocol family: its name (the protocol name
// that device definitions store), its icon and the factory that makes the
// protocol object. A descriptor is a static object that registers itself
// while it is constructed, before main runs; it leaves the registry again
// when it is destroyed.
class ProtocolDescriptor : public MinNode {
public:
    // Takes the flavour name the device asks for, if any; the caller owns
    // the protocol it returns.
    using Factory = std::function<Protocol *(const std::optional<QString> &flavour)>;
    using PlainFactory = Protocol *(*)();

    ProtocolDescriptor(const QString &name, const QString &iconPath, PlainFactory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, Factory factory);
    ~ProtocolDescriptor() override;

    ProtocolDescriptor(const ProtocolDescriptor &) = delete;
    ProtocolDescriptor &operator=(const ProtocolDescriptor &) = delete;

    // Sets the fields and appends the descriptor to the registry. The
    // constructors call it; a descriptor must not be registered twice.
    void SetDescriptor(const QString &name, const QString &iconPath, Factory factory);

    // Appends a descriptor built elsewhere to the registry.
    static void Register(ProtocolDescriptor *descriptor);
    // The registry in registration order. It never owns its descriptors.
    static MinList &GetList();
    // The first registered descriptor, null when none is.
    static ProtocolDescriptor *First();

    QString name;
    QString iconPath;
    Factory factory;
};
