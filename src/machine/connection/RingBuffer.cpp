#include "RingBuffer.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

RingBuffer::~RingBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    delete[] m_storage;
    m_storage = nullptr;
    m_capacity = 0;
    m_readPos = m_writePos = 0;
    m_count = 0;
}

void RingBuffer::SetSize(int capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    delete[] m_storage;
    m_storage = nullptr;
    m_readPos = m_writePos = 0;
    m_count = 0;
    m_capacity = std::max(capacity, 0);
    if (m_capacity > 0)
        m_storage = new char[size_t(m_capacity)];
}

int RingBuffer::Write(const char *data, int length)
{
    if (length <= 0 || !data)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int count = m_count.load(std::memory_order_relaxed);
    const int total = std::min(m_capacity - count, length);
    int left = total;
    while (left > 0) {
        const int piece = std::min(m_capacity - m_writePos, left);
        std::memcpy(m_storage + m_writePos, data, size_t(piece));
        data += piece;
        left -= piece;
        m_writePos += piece;
        if (m_writePos == m_capacity)
            m_writePos = 0;
    }
    m_count.store(count + total, std::memory_order_release);
    if (total > 0) {
        ++m_generation;
        m_changed.notify_all();
    }
    return total;
}

std::uint64_t RingBuffer::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

bool RingBuffer::WaitUntilChanged(std::uint64_t seen,
                                  std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_until(lock, deadline, [&] { return m_generation != seen; });
}

void RingBuffer::Wake()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_wakes.fetch_add(1, std::memory_order_release);
    m_changed.notify_all();
}

void RingBuffer::copyOut(char *out, int n)
{
    int left = n;
    while (left > 0) {
        const int piece = std::min(m_capacity - m_readPos, left);
        std::memcpy(out, m_storage + m_readPos, size_t(piece));
        out += piece;
        left -= piece;
        m_readPos += piece;
        if (m_readPos == m_capacity)
            m_readPos = 0;
    }
    m_count.store(m_count.load(std::memory_order_relaxed) - n, std::memory_order_release);
}

int RingBuffer::Read(char *out, int length)
{
    if (length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int n = std::min(m_count.load(std::memory_order_relaxed), length);
    copyOut(out, n);
    return n;
}

int RingBuffer::ReadLine(char *out, int length)
{
    if (length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int m = std::min(m_count.load(std::memory_order_relaxed), length);
    auto at = [this](int i) { return m_storage[(m_readPos + i) % m_capacity]; };
    auto isTerminator = [](char c) { return c == '\r' || c == '\n'; };
    int i = 0;
    while (i < m && !isTerminator(at(i)))
        ++i;
    if (i == m)
        return 0;
    while (i < m && isTerminator(at(i)))
        ++i;
    // One lock for scan and copy: nothing scanned can change in between,
    // whoever else touches the ring.
    copyOut(out, i);
    return i;
}

int RingBuffer::Peek(char *out, int length) const
{
    if (length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int n = std::min(m_count.load(std::memory_order_relaxed), length);
    int position = m_readPos;
    int left = n;
    while (left > 0) {
        const int piece = std::min(m_capacity - position, left);
        std::memcpy(out, m_storage + position, size_t(piece));
        out += piece;
        left -= piece;
        position = (position + piece) % m_capacity;
    }
    return n;
}

int RingBuffer::Discard(int n)
{
    if (n <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    const int count = m_count.load(std::memory_order_relaxed);
    n = std::min(count, n);
    m_readPos = (m_readPos + n) % m_capacity;
    m_count.store(count - n, std::memory_order_release);
    return n;
}

void RingBuffer::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readPos = m_writePos = 0;
    m_count = 0;
}

qint64 RingSendAll(RingBuffer &ring, const char *data, int length)
{
    qint64 stored = 0;
    while (stored < length) {
        const int n = ring.Write(data + stored, int(length - stored));
        if (n <= 0)
            break;
        stored += n;
    }
    return stored;
}

bool RingReceiveAll(RingBuffer &ring, QByteArray &out)
{
    const int count = ring.Count();
    if (count <= 0)
        return false;
    const qsizetype start = out.size();
    out.resize(start + count);
    const int n = ring.Read(out.data() + start, count);
    out.truncate(start + n);
    return n > 0;
}

bool TakeRingLine(RingBuffer &ring, QByteArray &out)
{
    out.clear();
    const int count = ring.Count();
    if (count <= 0)
        return false;
    out.resize(count);
    int length = ring.ReadLine(out.data(), count);
    if (length == 0 && ring.IsFull()) {
        length = ring.Read(out.data(), count);
        qDebug() << "Receive buffer filled without a line end;" << length
                 << "bytes passed on as one line";
    }
    out.truncate(length);
    return length > 0;
}

bool WaitRingLine(RingBuffer &ring, QByteArray &out, int timeoutMs, bool returnOnWake)
{
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const std::uint64_t wakes = ring.Wakes();
    for (;;) {
        const std::uint64_t seen = ring.Generation();
        if (TakeRingLine(ring, out))
            return true;
        if (returnOnWake && ring.Wakes() != wakes)
            return false;
        // The ring is looked at once more after the deadline: a thread that
        // oversleeps on a busy machine still takes the line that came.
        if (!ring.WaitUntilChanged(seen, deadline))
            return TakeRingLine(ring, out);
    }
}
