#pragma once

#include "core/Point3.h"

#include <QImage>
#include <QList>
#include <QtGlobal>

class cncToolDef;

// What the software 3D view draws: the stock's height grid (not owned: the
// simulation owns it and refills it in place), the toolpath polyline with
// the drawn range, the tool marker and the thread bookkeeping. Millimetres;
// z of path vertices grows downwards from just above the stock top.
class Map3d {
public:
    struct PathVertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        quint32 colour = 0; // ARGB
    };

    void SetVolume(const Point3 &size) { volume = size; }
    // A shaded top view of the grid at the given size, with the path range
    // and the tool marker; transparent where the stock is cut through.
    QImage RenderTopView(const QSize &size) const;

    const quint16 *depths = nullptr;
    const quint8 *cellStates = nullptr;
    int cellsX = 0;
    int cellsY = 0;
    Point3 volume;
    bool showPaintColors = false;
    bool showPaths = false;
    QList<PathVertex> pathLines;
    PathVertex partial[2];
    bool partialValid = false;
    int firstVertex = 0;
    int endVertex = 0;
    const cncToolDef *tool = nullptr;
    Point3 toolPosition;
    quint32 toolColour = 0xff000000u;
    int startedThreads = 0;
};
