#include "Rect2.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const Rect2 &r)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Rect2(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
    return debug;
}
