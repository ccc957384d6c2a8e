#include "core/Check.h"

#include <QDebug>

namespace Core_Check {

void Failed(const char *condition, const char *file, int line)
{
    qWarning("check failed: %s (%s:%d)", condition, file, line);
}

} // namespace Core_Check
