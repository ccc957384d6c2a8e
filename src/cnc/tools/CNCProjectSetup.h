#pragma once

#include "core/Point2.h"

#include <QString>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;
class UserDeviceDef;

// The CNC setup of a project: stock size and thickness, where the project
// origin and Z zero lie, and the clearance heights. Toolpath generation reads
// it; the project keeps it in step with the current page. Lengths are
// millimetres.
class CNCProjectSetup {
public:
    CNCProjectSetup();

    // Takes the device's stored project defaults ("Project_SafeZ", ...);
    // keys the device lacks keep the current values.
    void ReadFrom(const UserDeviceDef *device);
    // Stores the values as the device's project defaults, the keys ReadFrom reads.
    void WriteTo(UserDeviceDef *device) const;
    // Recomputes the heights relative to the machine's Z zero.
    void UpdateComputedValues();
    // Design coordinates of the project origin on the stock.
    void GetCoordForProjectOrigin(Point2 &out) const;

    // Content of the "CNCProjectSetup" element: one value element per field.
    void WriteTo(QXmlStreamWriter &writer) const;
    // Reads the children of the element the reader stands on, up to its end.
    bool ReadFrom(QXmlStreamReader &reader);

    bool operator==(const CNCProjectSetup &other) const;

    float safeZ = 20.0f; // "SafeZ"
    float retractZ = 5.0f; // "RetractZ"
    bool useRetractZ = true; // "UseRetractZ"
    float pocketLift = 5.0f; // "PocketLift"
    float maxDepth = 10.0f; // "MaxDepth": stock thickness
    float stockWidth = 100.0f; // "StockWidth"
    float stockHeight = 100.0f; // "StockHeight"
    int32_t projectOrigin = 0; // "ProjectOrigin": 0 lower left, 1 lower right, 2 centre,
                               // 3 upper left, 4 upper right
    int32_t projUnits = 1; // "ProjUnits"
    int32_t zZero = 0; // "Z_Zero": 0 stock top, 1 machine bed
    QString lastPreviewTexture = QStringLiteral("WoodBirchPeeled.jpg"); // "LastPreviewTexture"
    int32_t simQuality = 1; // "SimQuality"

    // Computed by UpdateComputedValues: heights measured from Z zero.
    float stockTopZ = 0.0f;
    float stockBottomZ = -10.0f;
    float safeHeightZ = 20.0f;
    float retractHeightZ = 5.0f;
};
