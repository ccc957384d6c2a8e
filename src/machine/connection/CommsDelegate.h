#pragma once

#include "CommsRequest.h"

#include <QList>
#include <QObject>

namespace czmq {

// The wire format of one protocol: cuts received bytes into responses and
// judges them. Lives on the dispatcher's thread of calls (not its QThread
// affinity): parse, notify and verdict run on the dispatcher thread.
class CommsDelegate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Appends every complete response in bytes (keeping partial frames).
    virtual void parse(const QByteArray &bytes, QList<CommsResponse> &responses) = 0;
    // Sees every parsed response before it is matched.
    virtual void notify(const CommsResponse &response) = 0;
    // 0 accepts; the tracked status becomes verdict + 1.
    virtual quint8 verdict(const CommsResponse &response)
    {
        Q_UNUSED(response);
        return 0;
    }
};

} // namespace czmq
