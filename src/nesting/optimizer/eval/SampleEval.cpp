#include "nesting/optimizer/eval/SampleEval.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

namespace pellwick::eval {

std::weak_ordering operator<=>(const SampleEval &a, const SampleEval &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? std::weak_ordering::less : std::weak_ordering::greater;
    if (a.kind == SampleEval::Kind::Invalid)
        return std::weak_ordering::equivalent;
    const std::partial_ordering order = quorrin::util::FPA::compare(a.loss, b.loss);
    if (order == std::partial_ordering::unordered)
        quorrin::util::fatal("sample evaluations with a NaN loss cannot be compared");
    if (order == std::partial_ordering::less)
        return std::weak_ordering::less;
    if (order == std::partial_ordering::greater)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::string SampleEval::text() const
{
    switch (kind) {
    case Kind::Clear:
        return "Clear { loss: " + quorrin::util::float_text(loss) + " }";
    case Kind::Collision:
        return "Collision { loss: " + quorrin::util::float_text(loss) + " }";
    case Kind::Invalid:
        break;
    }
    return "Invalid";
}

} // namespace pellwick::eval
