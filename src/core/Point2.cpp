#include "Point2.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const Point2 &p)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Point2(" << p.x << ", " << p.y << ")";
    return debug;
}
