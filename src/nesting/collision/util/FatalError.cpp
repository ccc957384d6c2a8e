#include "nesting/collision/util/FatalError.h"

namespace quorrin::util {

void fatal(const std::string &message) { throw FatalError(message); }

} // namespace quorrin::util
