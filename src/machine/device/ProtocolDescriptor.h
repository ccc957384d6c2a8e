#pragma once

#include "core/MinNode.h"
#include "core/Point2.h"
#include "ConnectionType.h"

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class MinList;
class Protocol;

// The registry entry of one protocol family: its name (the protocol name
// that device definitions store), its icon and the factory that makes the
// protocol object. A descriptor is a static object that registers itself
// while it is constructed, before main runs; it leaves the registry again
// when it is destroyed. It lives with the device records, so what devices of
// a family store and offer is known without the protocols themselves.
class ProtocolDescriptor : public MinNode {
public:
    // Takes the flavour name the device asks for, if any; the caller owns
    // the protocol it returns.
    using Factory = std::function<Protocol *(const std::optional<QString> &flavour)>;
    using PlainFactory = Protocol *(*)();

    // A named preset work-area size.
    struct SizeVariant {
        SizeVariant(const QString &name, Point2 size)
            : name(name)
            , size(size)
        {
        }
        QString name;
        Point2 size;
    };

    ProtocolDescriptor(const QString &name, const QString &iconPath, PlainFactory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, Factory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, ConnectionType type,
                       PlainFactory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath, ConnectionType first,
                       ConnectionType second, PlainFactory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath,
                       const QList<ConnectionType> &types, PlainFactory factory);
    ProtocolDescriptor(const QString &name, const QString &iconPath,
                       const QList<ConnectionType> &types, Factory factory);
    ~ProtocolDescriptor() override;

    ProtocolDescriptor(const ProtocolDescriptor &) = delete;
    ProtocolDescriptor &operator=(const ProtocolDescriptor &) = delete;

    // Sets the fields and appends the descriptor to the registry. The
    // constructors call it; a descriptor must not be registered twice.
    void SetDescriptor(const QString &name, const QString &iconPath, Factory factory);
    void SetDescriptor(const QString &name, const QString &iconPath,
                       const QList<ConnectionType> &types, Factory factory);

    // The icon loaded from iconPath once per descriptor (an empty icon when
    // it does not load, cached as well).
    QIcon GetIcon() const;
    bool checkIsLabs() const { return labs; }
    // Test seam: how many times an icon was loaded from its path.
    static int IconLoadCount();

    // Appends a descriptor built elsewhere to the registry.
    static void Register(ProtocolDescriptor *descriptor);
    // The registry in registration order. It never owns its descriptors.
    static MinList &GetList();
    // The first registered descriptor, null when none is.
    static ProtocolDescriptor *First();
    // The first descriptor registered under the protocol name, null when none is.
    static ProtocolDescriptor *Find(const QString &name);

    QString name;
    QString iconPath;
    // Connection types a device of this protocol may use, in the order offered.
    QList<ConnectionType> connectionTypes;
    Point2 defaultSize; // work area of a new device whose own size is zero
    Point2 defaultFinish; // "UserFinishX"/"UserFinishY" of a new device
    QList<SizeVariant> sizeVariants;
    bool fixedOrientation = false;
    bool originSelectable = true;
    bool defaultMirrorX = false;
    bool defaultMirrorY = false;
    bool fixedSize = false;
    bool homeOnStartupSelectable = false;
    bool defaultHomeOnStartup = true;
    bool enableZSelectable = true;
    bool defaultEnableZ = false;
    bool galvo = false; // devices of this protocol also store "Depth"
    bool labs = false; // experimental
    Factory factory;
};
