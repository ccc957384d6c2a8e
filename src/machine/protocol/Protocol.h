#pragma once

#include <QObject>
#include <QString>

#include <optional>

class ProtocolDescriptor;
class SettingsObject;
class UserDeviceDef;

// The abstract machine protocol: one object drives the selected machine.
// Protocols are found and created by name through the descriptors that
// register themselves (ProtocolDescriptor).
class Protocol : public QObject {
    Q_OBJECT

public:
    Protocol() = default;
    ~Protocol() override = default;

    // The registered descriptor of exactly this name (case matters), null
    // when none is registered.
    static ProtocolDescriptor *GetDesc(const QString &name);

    // A new protocol object for the name, owned by the caller; null when the
    // name is not registered.
    static Protocol *Create(const QString &name, const std::optional<QString> &flavour);
    static Protocol *Create(const QString &name);
    // The protocol of the device, with its "GCodeFlavor" setting as flavour;
    // null for a null device.
    static Protocol *Create(UserDeviceDef *device);

    // Tells the protocol which definition it serves; null when none (the
    // definitions were replaced). The base only keeps the settings pointer.
    virtual void SetDevicePointer(UserDeviceDef *device);

    // The free-form settings of the device served, not owned; null until a
    // device is set.
    SettingsObject *settings = nullptr;
};
