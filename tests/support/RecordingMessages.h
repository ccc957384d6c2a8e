#pragma once

// A protocol message sink that keeps every message with its code, safe to
// call from the stream thread while the test reads.

#include "machine/protocol/ProtocolMsgCallback.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <utility>

namespace OstraneTest {

class RecordingMessages : public ProtocolMsgCallback {
public:
    using ProtocolMsgCallback::ProtocolMessage;
    using Entry = std::pair<int, QString>;

    void ProtocolMessage(int code, const QString &text) override
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append({ code, text });
    }

    QList<Entry> entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }

    // Messages of a code, in order.
    QStringList texts(int code) const
    {
        QStringList out;
        for (const Entry &entry : entries())
            if (entry.first == code)
                out.append(entry.second);
        return out;
    }

    int count(int code, const QString &text) const
    {
        int n = 0;
        for (const Entry &entry : entries())
            n += entry.first == code && entry.second == text;
        return n;
    }

    // Index of the first message from index from on with this code and
    // text; -1 when there is none.
    int indexOf(int code, const QString &text, int from = 0) const
    {
        const QList<Entry> all = entries();
        for (int i = from; i < all.size(); ++i)
            if (all[i].first == code && all[i].second == text)
                return i;
        return -1;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

} // namespace OstraneTest
