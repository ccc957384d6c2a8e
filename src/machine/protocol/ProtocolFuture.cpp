#include "ProtocolFuture.h"

#include <chrono>

std::shared_future<bool> ProtocolFuture::Promise()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_promise) {
        m_promise = std::make_shared<std::promise<bool>>();
        m_future = m_promise->get_future().share();
    }
    return m_future;
}

bool ProtocolFuture::WaitFor(int ms) { return WaitFor(Promise(), ms); }

bool ProtocolFuture::WaitFor(std::shared_future<bool> future, int ms)
{
    if (!future.valid())
        return false;
    if (future.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready)
        return false;
    try {
        return future.get();
    } catch (...) {
        return false;
    }
}

bool ProtocolFuture::IsWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return bool(m_promise);
}

void ProtocolFuture::Resolve(bool value)
{
    std::shared_ptr<std::promise<bool>> promise;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        promise = std::move(m_promise);
        m_promise.reset();
    }
    if (!promise)
        return;
    try {
        promise->set_value(value);
    } catch (const std::future_error &) {
        // Already satisfied: resolving twice is harmless.
    }
}
