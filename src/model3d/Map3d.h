#pragma once

#include "core/Point3.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QtGlobal>

#include <array>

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

    // One thread-milling surface: profiles of three points joined by quads;
    // quads from firstQuad up to endQuad are shown.
    struct ThreadSurface {
        QList<Point3> points;
        QList<Point3> normals;
        QList<std::array<int, 4>> quads;
        int firstQuad = 0;
        int endQuad = 0;
        int firstPassOffset = 0;
        int firstPassProfiles = 0;
        QColor colour = Qt::white;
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
    QList<ThreadSurface> threads;
    int startedThreads = 0;
};
