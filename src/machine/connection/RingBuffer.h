#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A fixed-capacity byte ring shared by one producer and one consumer thread
// (an I/O thread and the caller of a transport). Storage is allocated once
// by SetSize; reading, writing and line scanning allocate nothing.
class RingBuffer {
public:
    RingBuffer() = default;
    explicit RingBuffer(int capacity) { SetSize(capacity); }
    ~RingBuffer();
    RingBuffer(const RingBuffer &) = delete;
    RingBuffer &operator=(const RingBuffer &) = delete;

    // Discards the content and allocates capacity bytes (none for 0).
    void SetSize(int capacity);
    // Stores as much of data as fits and answers how much that was.
    int Write(const char *data, int length);
    // Removes up to length of the oldest bytes into out.
    int Read(char *out, int length);
    // Removes one line, its whole run of CR and LF bytes included, when a
    // terminator lies within the first length bytes; else 0 and nothing is
    // removed. out must hold length bytes and is not zero-terminated.
    int ReadLine(char *out, int length);
    // Copies up to length of the oldest bytes without removing them, so an
    // I/O thread can take out only what its device accepted (Discard).
    int Peek(char *out, int length) const;
    // Removes up to n of the oldest bytes; answers how many.
    int Discard(int n);
    // Empties the ring; storage and capacity stay.
    void Clear();

    // Safe to read from either thread; the count can only grow under the
    // consumer's feet.
    int Count() const { return m_count.load(std::memory_order_acquire); }
    int Capacity() const { return m_capacity; }
    int Free() const { return m_capacity - Count(); }
    bool IsFull() const { return Count() >= m_capacity; }

    // A consumer blocks instead of polling: the generation moves with every
    // write and every Wake, and WaitUntilChanged sleeps until it does.
    std::uint64_t Generation() const;
    std::uint64_t Wakes() const { return m_wakes.load(std::memory_order_acquire); }
    // True when the generation moved away from seen before the deadline.
    bool WaitUntilChanged(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const;
    // Ends a consumer's wait early without data (a real-time byte to send).
    void Wake();

private:
    // Copies n bytes out under the held lock, in at most two pieces.
    void copyOut(char *out, int n);

    mutable std::mutex m_mutex;
    char *m_storage = nullptr;
    int m_capacity = 0;
    int m_readPos = 0;
    int m_writePos = 0;
    std::atomic<int> m_count { 0 };
    std::uint64_t m_generation = 0; // under m_mutex
    std::atomic<std::uint64_t> m_wakes { 0 };
    mutable std::condition_variable m_changed;
};

// What the ring-buffered transports do with their rings, in one place.
// Stores as much of data as the ring takes; never waits.
qint64 RingSendAll(RingBuffer &ring, const char *data, int length);
// Appends everything buffered to out; true when anything was appended.
bool RingReceiveAll(RingBuffer &ring, QByteArray &out);
// Takes one line out of a receive ring: with its CR/LF run, or, when the
// ring filled up without any line end, everything as one line, so a noisy
// peer cannot stall the link.
bool TakeRingLine(RingBuffer &ring, QByteArray &out);
// Waits up to timeoutMs for a complete line and takes it. With
// returnOnWake a Wake of the ring ends the wait early (false).
bool WaitRingLine(RingBuffer &ring, QByteArray &out, int timeoutMs, bool returnOnWake);
