#pragma once

#include "Beacon.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class UserDeviceDef;

namespace Beacon {

// The handle through which the user interface finds network machines. Any
// number may exist; they share one engine, which runs the union of the
// profiles they ask for (glob patterns over the registered names, all of
// them when none are given). Signals arrive on the GUI thread.
//
//   auto *beacon = new Beacon::NetworkBeacon({}, this);
//   connect(beacon, &Beacon::NetworkBeacon::endpointEvent, this, &Wizard::onEndpoint);
//
// Existing endpoints are replayed as Found one event-loop pass after
// construction, so connecting right after `new` misses nothing.
class NetworkBeacon : public QObject {
    Q_OBJECT

public:
    class Engine;

    explicit NetworkBeacon(const QStringList &patterns = {}, QObject *parent = nullptr);
    ~NetworkBeacon() override;

    const QStringList &patterns() const { return m_patterns; }

    // Sends every probe of every profile of the engine now.
    void rescan();
    // This client's endpoints in key order; empty until attached.
    QList<Endpoint> endpoints() const;
    std::optional<Endpoint> endpoint(const QString &key) const;
    QList<InterfaceInfo> interfaces() const;
    // The definition callable of the endpoint's profile; false when the
    // profile is gone or has none.
    bool deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device) const;
    // deviceDefinition, and the definition names a registered protocol.
    // Otherwise false with the reason, in a sentence the user can read.
    bool addableDefinition(const Endpoint &endpoint, UserDeviceDef &device, QString *reason) const;

signals:
    void endpointEvent(const Beacon::Endpoint &endpoint, Beacon::EndpointEvent event);
    void interfacesChanged();
    void networkIssue(const QString &profileId, Beacon::NetworkIssue issue, const QString &detail);

private:
    std::shared_ptr<Engine> m_engine;
    QStringList m_patterns;
};

} // namespace Beacon
