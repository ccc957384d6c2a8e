#include "nesting/optimizer/util/SolutionListener.h"

namespace pellwick::util {

const char *report_kind_tag(ReportKind kind)
{
    switch (kind) {
    case ReportKind::ExplFeasible:
        return "expl_f";
    case ReportKind::ExplInfeasible:
        return "expl_nf";
    case ReportKind::ExplImproving:
        return "expl_i";
    case ReportKind::CmprFeasible:
        return "cmpr";
    case ReportKind::Final:
        return "final";
    }
    return "final";
}

quorrin::util::clock::Instant epoch()
{
    static const quorrin::util::clock::Instant instant = quorrin::util::clock::now();
    return instant;
}

} // namespace pellwick::util
