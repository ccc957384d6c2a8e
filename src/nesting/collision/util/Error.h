#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorrin::util {

// A failure the caller can act on: a message and, outermost first, the
// context it was seen in. The text joins them with ": ".
class Error {
public:
    explicit Error(std::string message)
        : m_chain { std::move(message) }
    {
    }

    // Wraps the error in one more layer of context, which is printed first.
    Error &context(std::string outer)
    {
        m_chain.insert(m_chain.begin(), std::move(outer));
        return *this;
    }

    std::string text() const
    {
        std::string out;
        for (const std::string &part : m_chain) {
            if (!out.empty())
                out += ": ";
            out += part;
        }
        return out;
    }

    // The innermost message, without any context.
    const std::string &root_cause() const { return m_chain.back(); }
    const std::vector<std::string> &chain() const { return m_chain; }

private:
    std::vector<std::string> m_chain;
};

// A value or the error that prevented it.
template<typename T> class Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() { return std::get<0>(m_state); }
    const T &value() const { return std::get<0>(m_state); }
    T take() { return std::move(std::get<0>(m_state)); }
    const Error &error() const { return std::get<1>(m_state); }
    Error take_error() { return std::move(std::get<1>(m_state)); }

private:
    std::variant<T, Error> m_state;
};

} // namespace quorrin::util
