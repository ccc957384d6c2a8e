#include "NetworkBeacon.h"

#include "NetworkBeaconEngine.h"
#include "machine/device/ProtocolDescriptor.h"
#include "machine/device/UserDeviceDef.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace Beacon {

NetworkBeacon::NetworkBeacon(const QStringList &patterns, QObject *parent)
    : QObject(parent)
    , m_engine(Engine::acquire())
    , m_patterns(patterns)
{
    static const bool s_registered = [] {
        qRegisterMetaType<Beacon::Endpoint>();
        qRegisterMetaType<Beacon::EndpointEvent>();
        qRegisterMetaType<Beacon::NetworkIssue>();
        return true;
    }();
    Q_UNUSED(s_registered);
    // Attach one pass later, so the caller can connect before the replay.
    QPointer<NetworkBeacon> self(this);
    std::weak_ptr<Engine> engine = m_engine;
    QTimer::singleShot(0, this, [self, engine] {
        if (auto live = engine.lock(); live && self)
            live->attach(self.data());
    });
}

NetworkBeacon::~NetworkBeacon()
{
    if (m_engine)
        m_engine->detach(this);
    m_engine.reset();
}

void NetworkBeacon::rescan()
{
    if (m_engine)
        m_engine->rescan();
}

QList<Endpoint> NetworkBeacon::endpoints() const
{
    return m_engine ? m_engine->endpoints(this) : QList<Endpoint>();
}

std::optional<Endpoint> NetworkBeacon::endpoint(const QString &key) const
{
    return m_engine ? m_engine->endpoint(this, key) : std::nullopt;
}

QList<InterfaceInfo> NetworkBeacon::interfaces() const
{
    return m_engine ? m_engine->interfaces() : QList<InterfaceInfo>();
}

bool NetworkBeacon::deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device) const
{
    return m_engine && m_engine->deviceDefinition(endpoint, device);
}

bool NetworkBeacon::addableDefinition(const Endpoint &endpoint, UserDeviceDef &device,
                                      QString *reason) const
{
    if (!deviceDefinition(endpoint, device)) {
        if (reason)
            *reason = QCoreApplication::translate("Beacon",
                                                  "This machine cannot be set up from "
                                                  "the network.");
        return false;
    }
    if (!ProtocolDescriptor::Find(device.Name)) {
        if (reason)
            *reason = QCoreApplication::translate("Beacon",
                                                  "Machines of the kind \"%1\" are not "
                                                  "supported by this version.")
                          .arg(device.Name);
        return false;
    }
    if (reason)
        reason->clear();
    return true;
}

} // namespace Beacon
