#include "DRect2.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const DRect2 &r)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "DRect2(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return debug;
}
