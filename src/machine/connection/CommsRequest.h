#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace czmq {

// One request of a framed request/reply protocol. Moved, never shared.
struct CommsRequest {
    QByteArray data; // sent as is
    qint64 timeoutMs = -1; // wait for the reply; -1 waits without limit
    int retries = 0; // resends after a timeout
    quint64 id = 0; // 0: untracked
    quint16 expectedCode = 0; // 0: no reply awaited
};

// A parsed reply: the delegate's own half and the reply code, and the payload.
struct CommsResponse {
    quint16 own = 0;
    quint16 code = 0;
    QByteArray payload;

    quint32 header() const { return (quint32(own) << 16) | code; }
    void setHeader(quint32 header)
    {
        own = quint16(header >> 16);
        code = quint16(header & 0xFFFF);
    }
};

} // namespace czmq
