#include "BeaconMdns.h"

#include <QJsonObject>
#include <QtEndian>

namespace Beacon::mdns {

namespace {

constexpr quint16 MdnsTypeA = 1;
constexpr quint16 MdnsTypePtr = 12;
constexpr quint16 MdnsTypeTxt = 16;
constexpr quint16 MdnsTypeSrv = 33;
constexpr int MdnsMaxPointers = 16;
constexpr qint64 MdnsFollowUpGapMs = 1500;

struct MdnsRecord {
    QString owner;
    quint16 type = 0;
    quint32 ttl = 0;
    int dataOffset = 0;
    int dataLength = 0;
};

quint16 mdnsRead16(const QByteArray &m, int offset)
{
    return qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(m.constData()) + offset);
}

QString mdnsChopDot(QString name)
{
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

QJsonObject mdnsTxt(const QByteArray &m, int offset, int length)
{
    QJsonObject txt;
    int p = offset;
    const int end = offset + length;
    while (p < end) {
        const int l = quint8(m.at(p));
        const int take = std::min(l, end - p - 1);
        const QString text = QString::fromUtf8(m.constData() + p + 1, take);
        if (!text.isEmpty()) {
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            if (eq < 0)
                txt.insert(text, QString());
            else
                txt.insert(text.left(eq), text.mid(eq + 1));
        }
        p += l + 1;
    }
    return txt;
}

} // namespace

QStringList labels(const QString &name) { return name.split(QLatin1Char('.'), Qt::SkipEmptyParts); }

QByteArray buildQuery(const QList<Question> &questions)
{
    QByteArray m(12, '\0');
    qToBigEndian<quint16>(quint16(questions.size()), m.data() + 4);
    for (const Question &question : questions) {
        for (const QString &label : question.first) {
            const QByteArray bytes = label.toUtf8().left(63);
            m.append(char(bytes.size()));
            m.append(bytes);
        }
        m.append('\0');
        char tail[4];
        qToBigEndian<quint16>(question.second, tail);
        qToBigEndian<quint16>(0x8001, tail + 2);
        m.append(tail, 4);
    }
    return m;
}

namespace detail {

bool readName(const QByteArray &message, int &offset, QString &name)
{
    const int size = int(message.size());
    if (offset < 0 || offset >= size)
        return false;
    QStringList parts;
    int p = offset;
    int pointers = 0;
    while (true) {
        const int b = quint8(message.at(p));
        if (b == 0) {
            if (pointers == 0)
                offset = p + 1;
            name = parts.join(QLatin1Char('.'));
            return true;
        }
        if (b < 0xC0) {
            if (p + 1 + b > size)
                return false;
            parts.append(QString::fromUtf8(message.constData() + p + 1, b));
            p += 1 + b;
            if (p >= size)
                return false;
            continue;
        }
        if (p + 1 >= size || pointers >= MdnsMaxPointers)
            return false;
        if (pointers == 0)
            offset = p + 2;
        ++pointers;
        p = ((b & 0x3F) << 8) | quint8(message.at(p + 1));
        if (p >= size)
            return false;
    }
}

bool sameName(QString a, QString b)
{
    return mdnsChopDot(a).compare(mdnsChopDot(b), Qt::CaseInsensitive) == 0;
}

} // namespace detail

QJsonValue decodeReply(const QByteArray &m, const QString &service)
{
    const QJsonValue undefined(QJsonValue::Undefined);
    const int size = int(m.size());
    if (size < 12 || !(quint8(m.at(2)) & 0x80))
        return undefined;
    const int questions = mdnsRead16(m, 4);
    const int records = mdnsRead16(m, 6) + mdnsRead16(m, 8) + mdnsRead16(m, 10);
    int offset = 12;
    for (int i = 0; i < questions; ++i) {
        QString name;
        if (!detail::readName(m, offset, name) || size - offset < 4)
            return undefined;
        offset += 4;
    }
    QList<MdnsRecord> all;
    for (int i = 0; i < records; ++i) {
        MdnsRecord r;
        if (!detail::readName(m, offset, r.owner) || size - offset < 10)
            return undefined;
        r.type = mdnsRead16(m, offset);
        r.ttl
            = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(m.constData()) + offset + 4);
        r.dataLength = mdnsRead16(m, offset + 8);
        r.dataOffset = offset + 10;
        if (r.dataOffset + r.dataLength > size)
            return undefined;
        offset = r.dataOffset + r.dataLength;
        all.append(r);
    }

    const QString servicePlain = mdnsChopDot(service);
    const QString suffix = QLatin1Char('.') + servicePlain;
    QString fullName;
    quint32 ttl = 0;
    bool named = false;
    for (const MdnsRecord &r : std::as_const(all)) {
        if (r.type != MdnsTypePtr || !detail::sameName(r.owner, servicePlain))
            continue;
        int at = r.dataOffset;
        QString target;
        if (detail::readName(m, at, target)) {
            fullName = target;
            ttl = r.ttl;
            named = true;
            break;
        }
    }
    if (!named) {
        for (const MdnsRecord &r : std::as_const(all)) {
            if ((r.type == MdnsTypeSrv || r.type == MdnsTypeTxt)
                && mdnsChopDot(r.owner).endsWith(suffix, Qt::CaseInsensitive)) {
                fullName = r.owner;
                ttl = r.ttl;
                named = true;
                break;
            }
        }
    }
    if (!named)
        return undefined;
    fullName = mdnsChopDot(fullName);
    QString instance = fullName;
    if (instance.endsWith(suffix, Qt::CaseInsensitive))
        instance.chop(suffix.size());

    QJsonObject result;
    result.insert(QStringLiteral("instance"), instance);
    result.insert(QStringLiteral("service"), servicePlain);
    result.insert(QStringLiteral("ttl"), double(ttl));
    for (const MdnsRecord &r : std::as_const(all)) {
        if (!detail::sameName(r.owner, fullName))
            continue;
        if (r.type == MdnsTypeSrv && r.dataLength > 6) {
            int at = r.dataOffset + 6;
            QString host;
            if (detail::readName(m, at, host)) {
                result.insert(QStringLiteral("host"), host);
                result.insert(QStringLiteral("port"), mdnsRead16(m, r.dataOffset + 4));
            }
        } else if (r.type == MdnsTypeTxt) {
            result.insert(QStringLiteral("txt"), mdnsTxt(m, r.dataOffset, r.dataLength));
        }
    }
    if (result.contains(QStringLiteral("host"))) {
        const QString host = result.value(QStringLiteral("host")).toString();
        for (const MdnsRecord &r : std::as_const(all)) {
            if (r.type != MdnsTypeA || r.dataLength != 4 || !detail::sameName(r.owner, host))
                continue;
            const auto *b = reinterpret_cast<const uchar *>(m.constData()) + r.dataOffset;
            result.insert(QStringLiteral("a"),
                          QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]));
        }
    }
    return result;
}

Profile browseProfile(const QString &service, const QString &family)
{
    Profile p;
    p.family = family;
    Probe probe;
    probe.name = QStringLiteral("mdns");
    probe.mode = ProbeMode::Multicast;
    probe.targets = { { QHostAddress(QStringLiteral("224.0.0.251")), 5353 } };
    probe.hopLimit = 255;
    probe.delays = { 0, 250 };
    probe.intervalMs = 2000;
    const QStringList serviceLabels = labels(service);
    probe.payload = [serviceLabels](const ProbeContext &) {
        return buildQuery({ { serviceLabels, MdnsTypePtr } });
    };
    p.probes = { probe };
    p.decode = [service](const QByteArray &message) { return decodeReply(message, service); };
    p.match = { { { QStringLiteral("instance"), QStringLiteral("*") } } };
    p.fields = {
        { QStringLiteral("address"), QStringLiteral("a") },
        { QStringLiteral("instance"), QStringLiteral("instance") },
        { QStringLiteral("name"), QStringLiteral("instance") },
        { QStringLiteral("service"), QStringLiteral("service") },
        { QStringLiteral("port"), QStringLiteral("port") },
        { QStringLiteral("host"), QStringLiteral("host") },
        { QStringLiteral("a"), QStringLiteral("a") },
        { QStringLiteral("txt"), QStringLiteral("txt") },
    };
    p.session = [serviceLabels](Session &session, const PacketEvent &event) {
        if (event.kind != int(EndpointEvent::Found) && event.kind != int(EndpointEvent::Updated))
            return;
        const Endpoint e = session.currentEndpoint();
        const bool hasTxt = e.properties.contains(QStringLiteral("txt"));
        if (e.port != 0 && hasTxt)
            return;
        const qint64 asked = session.data().value(QStringLiteral("askedMs")).toLongLong();
        if (e.lastSeenMs - asked < MdnsFollowUpGapMs)
            return;
        session.data().insert(QStringLiteral("askedMs"), e.lastSeenMs);
        QStringList name { e.properties.value(QStringLiteral("instance")).toString() };
        name.append(serviceLabels);
        QList<Question> questions;
        if (e.port == 0)
            questions.append({ name, MdnsTypeSrv });
        if (!hasTxt)
            questions.append({ name, MdnsTypeTxt });
        session.send(5353, buildQuery(questions), 0);
    };
    p.staleAfterMs = 6000;
    p.expireAfterMs = 18000;
    return p;
}

} // namespace Beacon::mdns
