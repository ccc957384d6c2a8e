#include "Cuboid3.h"

#include <QDebug>

QDebug operator<<(QDebug debug, const Cuboid3 &c)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "Cuboid3(" << c.x << ", " << c.y << ", " << c.z << ", " << c.w << " x "
                    << c.h << " x " << c.d << ")";
    return debug;
}
