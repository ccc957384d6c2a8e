#pragma once

#include "core/Point2.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

class DXFSpline;
class PathShape;
class QIODevice;
class QTextStream;
class Shape;

// One LAYER table entry of a DXF file; the writer keeps one per palette
// layer it exports.
struct DXFLayerInfo {
    QString handle; // code 5
    QString name; // code 2
    QColor colour; // invalid when the file gave none usable
    int32_t colourIndex = 0; // code 62
    uint32_t trueColour = 0; // code 420
    int32_t flags = 0; // code 70
    bool on = true; // a negative colour index turns the layer off
    bool hasTrueColour = false;
};

// One VERTEX of a POLYLINE, as the reader collects it and the writer emits it.
struct DXF_POLY_VERT {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0; // tan(included angle / 4) of the arc to the next vertex
    int32_t flags = 0;
    int32_t readMask = 0; // 1, 2, 4: codes 10, 20, 42 were read
    int32_t faceMask = 0; // bit k: code 71 + k was read
    int32_t faceCount = 0;
    int32_t faceIndex[4] = { 0, 0, 0, 0 };
};

// The unit of drawing coordinates (millimetres per unit in DXFUnitScale).
// Code 3 is the micron, paired with "$INSUNITS" 13.
enum DXF_UNITS : int32_t {
    DXF_MM = 0,
    DXF_CM = 1,
    DXF_M = 2,
    DXF_MICRON = 3,
    DXF_INCH = 4,
    DXF_FOOT = 5,
    DXF_KM = 6,
};
float DXFUnitScale(int units);
// "$INSUNITS" written for a unit code, and the unit code read for one (-1: none).
int DXFInsUnitsForUnits(int units);
int DXFUnitsForInsUnits(int insUnits);

// Writes shapes as an ASCII DXF drawing in one of two forms: legacy
// ("AC1009": HEADER, the LAYER table, ENTITIES with POLYLINE outlines) or
// modern ("AC1021": full tables, BLOCKS, ENTITIES with LWPOLYLINE, SPLINE,
// CIRCLE and ELLIPSE, OBJECTS). Every leaf shape is written once, in document
// order, on the palette layer of its nearest ancestor that has one; each
// palette index used gets one LAYER entry. Coordinates are written in the
// unit of GetUnitScale (millimetres per unit), mirrored like the workspace.
class DXFWriter {
public:
    DXFWriter() = default;
    virtual ~DXFWriter() = default;

    // False on a device or stream error (the file is then incomplete).
    virtual bool WriteDxf(QList<Shape *> &shapes, QIODevice *device);
    virtual void SetUnits(DXF_UNITS units) = 0;
    virtual float GetUnitScale() const = 0;

    // The legacy form is chosen by the export filter text holding these words.
    static bool IsLegacyDxfExport(const QString &filterText);
    static void WriteDxfProperty(QTextStream &stream, int code, const QVariant &value);

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int32_t nextHandle = 144; // last handle given out

protected:
    struct LeafRecord {
        Shape *shape = nullptr;
        int layerIndex = 0; // palette index of the nearest layer
        QColor colour;
    };
    struct LayerRecord {
        int layerIndex = 0;
        QString name; // "Layer_%0"
        int colourIndex = 7;
        QString handle;
    };

    void BuildLayerInfo(Shape *shape, const Shape *layerOwner);
    bool WriteHeader(QIODevice *device);
    bool WriteTables(QIODevice *device);
    bool WriteBlocks(QIODevice *device);
    bool WriteShapeEntities(QIODevice *device);
    bool WriteObjectsAndTerminateFile(QIODevice *device);

    bool WriteShapeEntity(Shape *shape, const LeafRecord &record, QTextStream &stream);
    void WriteShapeEntityBase(const LeafRecord &record, QTextStream &stream);
    bool WritePolyline(Shape *shape, const LeafRecord &record, QTextStream &stream);
    bool WritePolylineWithArcs(Shape *shape, const LeafRecord &record, QTextStream &stream);
    void WritePolyline(const LeafRecord &record, QList<DXF_POLY_VERT> vertices, bool closed,
                       QTextStream &stream);
    bool WriteShapesNative(Shape *shape, const LeafRecord &record, QTextStream &stream);
    bool WriteLWPolyline(PathShape &part, const LeafRecord &record, QTextStream &stream);
    bool WriteSpline(const DXFSpline &spline, const LeafRecord &record, QTextStream &stream);

    QString NextHandle();
    QString LayerName(const LeafRecord &record) const;
    void WriteDxfVertex(QTextStream &stream, const QString &layerName, const Point2 &point,
                        double bulge);
    Point2 Mirrored(const Point2 &p) const
    {
        return Point2(p.x * scaleX + offsetX, p.y * scaleY + offsetY);
    }
    bool Legacy() const { return m_legacy; }

    QList<LeafRecord> m_leaves; // document order
    QList<LayerRecord> m_layers; // one per palette index, first use order
    bool m_legacy = false;
    bool m_exportArcs = true;
    float m_outputTolerance = 0.05f;
};
