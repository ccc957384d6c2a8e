#pragma once

#include "nesting/collision/util/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorrin::io::json {

// A JSON value as read, for record mapping: integers apart from floats, the
// raw text of floats, object entries in file order with duplicates kept (the
// records decide which keys count), and the byte offset where reading of
// each value and key ended, for error positions.
struct Value {
    enum class Kind : std::uint8_t {
        Null,
        Boolean,
        Unsigned, // a non-negative integer literal
        Signed, // a negative integer literal
        Float, // a literal with fraction or exponent, or an integer too large
        String,
        Array,
        Object,
        TooDeep, // a container past the nesting limit, not kept
    };
    struct Entry;

    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0.0;
    std::string text; // String: the decoded text; Float: the literal
    std::vector<Value> array;
    std::vector<Entry> object;
    std::size_t end = 0;

    // A short description for messages: "integer -1", "floating point 2.0", "array".
    std::string describe() const;
    bool contains_too_deep() const;
};

struct Value::Entry {
    std::string key;
    std::size_t key_end = 0;
    Value value;
};

// Arrays and objects may nest this deep; one more level is refused where it
// is read into a record.
constexpr std::size_t MaxNestingDepth = 127;

// Files above this size are refused before they are read.
constexpr std::size_t MaxDocumentBytes = 256u * 1024u * 1024u;

// A reading error with the byte offset where reading stopped.
struct ParseError {
    std::string message;
    std::size_t offset = 0;
};

// "line 3, column 14" for a byte offset into `text` (both counted from 1).
std::string position_text(std::string_view text, std::size_t offset);

// Parses one JSON document strictly: a byte-order mark, a NUL byte, content
// after the value and invalid syntax are errors. Containers deeper than
// MaxNestingDepth become TooDeep placeholders (their content is scanned
// without recursion and dropped), so the caller decides whether that depth
// matters.
util::Result<Value> parse(std::string_view text);

} // namespace quorrin::io::json
