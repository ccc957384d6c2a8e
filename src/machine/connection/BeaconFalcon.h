#pragma once

#include "Beacon.h"

#include <QString>

// Creality Falcon lasers: found passively from the JSON announcements they
// send to UDP port 12345.
namespace Beacon::falcon {

Profile profile();

// The display name and work area (mm) of a model code; unknown codes get a
// generic name with the code and 400 x 300.
struct FalconModel {
    QString displayName;
    double width = 400;
    double height = 300;
};
FalconModel model(const QString &code);

} // namespace Beacon::falcon
