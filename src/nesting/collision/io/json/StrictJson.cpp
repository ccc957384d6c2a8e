#include "nesting/collision/io/json/StrictJson.h"

#include <nlohmann/json.hpp>

#include <iterator>

namespace quorrin::io::json {

namespace {

// Counts the bytes the JSON lexer has consumed, so every event knows where
// reading stands.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CountingIterator(const char *at, const char *base, std::size_t *consumed)
        : m_at(at)
        , m_base(base)
        , m_consumed(consumed)
    {
    }
    reference operator*() const { return *m_at; }
    CountingIterator &operator++()
    {
        ++m_at;
        *m_consumed = std::size_t(m_at - m_base);
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const CountingIterator &a, const CountingIterator &b)
    {
        return a.m_at == b.m_at;
    }
    friend bool operator!=(const CountingIterator &a, const CountingIterator &b)
    {
        return a.m_at != b.m_at;
    }

private:
    const char *m_at;
    const char *m_base;
    std::size_t *m_consumed;
};

// Builds the Value tree from the parser's events. The parser itself keeps its
// state on the heap, so deep input cannot exhaust the stack; past the depth
// limit only a counter runs. Children wait on one pending stack and move into
// their container when it closes, so every array is allocated once, at its
// final size.
class TreeBuilder {
public:
    using json = nlohmann::json;

    explicit TreeBuilder(const std::size_t *consumed)
        : m_consumed(consumed)
    {
        m_pending.reserve(256);
    }

    bool null() { return scalar(Value {}); }
    bool boolean(bool b)
    {
        Value v;
        v.kind = Value::Kind::Boolean;
        v.boolean = b;
        return scalar(std::move(v));
    }
    bool number_integer(json::number_integer_t n)
    {
        Value v;
        v.kind = Value::Kind::Signed;
        v.signed_value = n;
        return scalar(std::move(v));
    }
    bool number_unsigned(json::number_unsigned_t n)
    {
        Value v;
        v.kind = Value::Kind::Unsigned;
        v.unsigned_value = n;
        return scalar(std::move(v));
    }
    bool number_float(json::number_float_t d, const json::string_t &literal)
    {
        Value v;
        v.kind = Value::Kind::Float;
        v.float_value = d;
        v.text = literal;
        return scalar(std::move(v));
    }
    bool string(json::string_t &s)
    {
        Value v;
        v.kind = Value::Kind::String;
        v.text = std::move(s);
        return scalar(std::move(v));
    }
    bool binary(json::binary_t &) { return false; }
    bool start_object(std::size_t) { return open(Value::Kind::Object); }
    bool start_array(std::size_t) { return open(Value::Kind::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t &k)
    {
        if (m_skipDepth == 0)
            m_keys.push_back({ std::move(k), *m_consumed });
        return true;
    }
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &ex)
    {
        m_error = ParseError { ex.what(), position };
        return false;
    }

    Value take() { return m_pending.empty() ? Value {} : std::move(m_pending.front()); }
    const ParseError &error() const { return m_error; }

private:
    struct Frame {
        std::size_t container; // index in m_pending
        std::size_t firstKey; // index in m_keys
    };
    struct PendingKey {
        std::string key;
        std::size_t end;
    };

    bool scalar(Value v)
    {
        if (m_skipDepth > 0)
            return true;
        v.end = *m_consumed;
        m_pending.push_back(std::move(v));
        return true;
    }

    bool open(Value::Kind kind)
    {
        if (m_skipDepth > 0) {
            ++m_skipDepth;
            return true;
        }
        Value v;
        v.end = *m_consumed;
        if (m_frames.size() >= MaxNestingDepth) {
            v.kind = Value::Kind::TooDeep;
            m_pending.push_back(std::move(v));
            m_skipDepth = 1;
            return true;
        }
        v.kind = kind;
        m_pending.push_back(std::move(v));
        m_frames.push_back({ m_pending.size() - 1, m_keys.size() });
        return true;
    }

    bool close()
    {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return true;
        }
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        const std::size_t first = frame.container + 1;
        const std::size_t count = m_pending.size() - first;
        Value &container = m_pending[frame.container];
        if (container.kind == Value::Kind::Array) {
            container.array.reserve(count);
            for (std::size_t i = first; i < m_pending.size(); ++i)
                container.array.push_back(std::move(m_pending[i]));
        } else {
            container.object.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                PendingKey &key = m_keys[frame.firstKey + i];
                container.object.push_back(
                    Value::Entry { std::move(key.key), key.end, std::move(m_pending[first + i]) });
            }
            m_keys.resize(frame.firstKey);
        }
        container.end = *m_consumed;
        m_pending.resize(first);
        return true;
    }

    const std::size_t *m_consumed;
    std::vector<Value> m_pending;
    std::vector<Frame> m_frames;
    std::vector<PendingKey> m_keys;
    std::size_t m_skipDepth = 0;
    ParseError m_error;
};

} // namespace

std::string Value::describe() const
{
    switch (kind) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return boolean ? "boolean true" : "boolean false";
    case Kind::Unsigned:
        return "integer " + std::to_string(unsigned_value);
    case Kind::Signed:
        return "integer " + std::to_string(signed_value);
    case Kind::Float:
        return "floating point " + text;
    case Kind::String:
        return "string \"" + text + "\"";
    case Kind::Array:
        return "array";
    case Kind::Object:
        return "object";
    case Kind::TooDeep:
        return "nesting deeper than " + std::to_string(MaxNestingDepth) + " levels";
    }
    return "value";
}

bool Value::contains_too_deep() const
{
    if (kind == Kind::TooDeep)
        return true;
    for (const Value &element : array) {
        if (element.contains_too_deep())
            return true;
    }
    for (const Entry &entry : object) {
        if (entry.value.contains_too_deep())
            return true;
    }
    return false;
}

std::string position_text(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

util::Result<Value> parse(std::string_view text)
{
    auto failure = [&](const std::string &message, std::size_t offset) {
        return util::Error(message + " at " + position_text(text, offset));
    };
    if (text.size() > MaxDocumentBytes)
        return util::Error("document of " + std::to_string(text.size())
                           + " bytes is larger than the limit of "
                           + std::to_string(MaxDocumentBytes) + " bytes");
    // The library would skip a byte-order mark, and stop at a NUL.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        return failure("byte-order mark before the JSON value", 0);
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return failure("NUL byte in the document", nul);

    std::size_t consumed = 0;
    TreeBuilder builder(&consumed);
    const char *begin = text.data();
    const bool ok
        = nlohmann::json::sax_parse(CountingIterator(begin, begin, &consumed),
                                    CountingIterator(begin + text.size(), begin, &consumed),
                                    &builder, nlohmann::json::input_format_t::json, true);
    if (!ok) {
        std::string message = builder.error().message;
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (const std::size_t close = message.find("] ");
            message.rfind("[json.", 0) == 0 && close != std::string::npos)
            message = message.substr(close + 2);
        return util::Error(message);
    }
    return builder.take();
}

} // namespace quorrin::io::json
