#include "Point3.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const Point3 &p)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Point3(" << p.x << ", " << p.y << ", " << p.z << ")";
    return debug;
}
