#pragma once

#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/collision/util/Clock.h"

#include <cstdint>

namespace pellwick::util {

enum class ReportKind : std::uint8_t {
    ExplFeasible = 0,
    ExplInfeasible = 1,
    ExplImproving = 2,
    CmprFeasible = 3,
    Final = 4,
};

// "expl_f", "expl_nf", "expl_i", "cmpr", "final"
const char *report_kind_tag(ReportKind kind);

// Receives the solutions of a run, on the thread that runs it.
class SolutionListener {
public:
    virtual ~SolutionListener() = default;
    virtual void report(ReportKind kind, const quorrin::probs::spp::entities::SPSolution &solution,
                        const quorrin::probs::spp::entities::SPInstance &instance)
        = 0;
};

class NullListener : public SolutionListener {
public:
    void report(ReportKind, const quorrin::probs::spp::entities::SPSolution &,
                const quorrin::probs::spp::entities::SPInstance &) override
    {
    }
};

// The process-wide instant run times are counted from, taken on first use.
quorrin::util::clock::Instant epoch();

} // namespace pellwick::util
