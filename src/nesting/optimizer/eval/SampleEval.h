#pragma once

#include "nesting/collision/util/FPA.h"

#include <compare>
#include <optional>
#include <string>

namespace pellwick::eval {

// The evaluation of one candidate placement. Ordered Clear < Collision <
// Invalid, then by loss with the engine's tolerant comparison; lower is better.
struct SampleEval {
    enum class Kind : unsigned char { Clear = 0, Collision = 1, Invalid = 2 };
    Kind kind = Kind::Invalid;
    float loss = 0.0f;

    static SampleEval clear(float loss) { return { Kind::Clear, loss }; }
    static SampleEval collision(float loss) { return { Kind::Collision, loss }; }
    static SampleEval invalid() { return { Kind::Invalid, 0.0f }; }

    // A NaN loss has no order: the run stops.
    friend std::weak_ordering operator<=>(const SampleEval &a, const SampleEval &b);
    friend bool operator==(const SampleEval &a, const SampleEval &b)
    {
        return (a <=> b) == std::weak_ordering::equivalent;
    }
    std::string text() const;
};

} // namespace pellwick::eval
