#include "DPoint2.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const DPoint2 &p)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "DPoint2(" << p.x << ", " << p.y << ")";
    return debug;
}
