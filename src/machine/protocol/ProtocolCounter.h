#pragma once

#include <atomic>
#include <memory>

// A lock-free counter that never goes below 0; copies share the value.
class ProtocolCounter {
public:
    void Increment() { m_value->fetch_add(1); }
    // Decrements when above 0; false (and 0 kept) otherwise.
    bool Decrement();
    bool IncrementWasZero() { return m_value->fetch_add(1) == 0; }
    // True only when this call brought the value to 0.
    bool DecrementIsZero();
    bool IsZero() const { return m_value->load() == 0; }

private:
    std::shared_ptr<std::atomic<int>> m_value = std::make_shared<std::atomic<int>>(0);
};
