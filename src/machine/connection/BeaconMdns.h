#pragma once

#include "Beacon.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A small multicast DNS client for the discovery engine: builds queries,
// decodes the answers of a service browse into one flat JSON object, and
// assembles a browse profile. It has no sockets of its own.
namespace Beacon::mdns {

using Question = std::pair<QStringList, quint16>; // labels, query type

QStringList labels(const QString &name);
// One query message; labels are cut to 63 bytes, names never compressed,
// every question asks for a unicast answer (class 0x8001).
QByteArray buildQuery(const QList<Question> &questions);
// {"instance","service","ttl","host","port","txt","a"} of the instance the
// answer names; undefined when it is not a usable answer for the service.
QJsonValue decodeReply(const QByteArray &message, const QString &service);
Profile browseProfile(const QString &service, const QString &family);

namespace detail {
bool readName(const QByteArray &message, int &offset, QString &name);
bool sameName(QString a, QString b);
} // namespace detail

} // namespace Beacon::mdns
