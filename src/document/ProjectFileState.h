#pragma once

#include "shapes/MeshFace.h"
#include "shapes/PathElements.h"

#include "core/Point3.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class PathShape;
class Shape;

// One mesh as a project file carries it, shared by the shapes that name its number.
struct ProjMeshData {
    QList<Point3> vertices;
    QList<Face> faces;
};

// The working tables of one project write or read: numbers given to shapes,
// shared lists, meshes and images, and what the document being read says
// about itself. They live from the start of a write or read to its end.
struct ProjectFileState {
    // Groups nest; a hostile file must not exhaust the stack.
    static constexpr int MaxNesting = 200;
    // Shapes one read may create, nested ones included: about 400 bytes
    // each, so a file of millions of rectangles ends in a refusal, not in
    // an exhausted memory. Tests lower it through shapeLimit.
    static constexpr int MaxShapes = 2'000'000;
    static inline int shapeLimit = MaxShapes;

    // Writing.
    QHash<const Shape *, int> opIndex;
    int opCounter = 0;
    QMap<QByteArray, int> vertShareIds; // digest -> share number, -1 unshared
    QMap<QByteArray, int> primShareIds;
    // Each path's share numbers (vertices, primitives) for the write in
    // progress, so its lists are digested once per write.
    QHash<const Shape *, std::pair<int, int>> pathShareIds;
    QSet<int> writtenVertIds;
    QSet<int> writtenPrimIds;
    QSet<QString> writtenDepthHashes;
    QHash<QByteArray, int> meshIds; // MD5 of the block -> number

    // Reading.
    int readFormatVersion = 1;
    bool readHasMirror = false; // the document carries "MirrorX" or "MirrorY"
    bool readOwnLine = false; // written by this application line
    bool readUserFile = false; // a file the user opened (not a paste or drop)
    QString readFolder; // the folder of that file
    bool cacheWasOn = true; // the image-cache preference before the read
    int readDepth = 0;
    int loadCounter = 0;
    bool shapeLimitReached = false; // the read stopped at shapeLimit
    QMap<int, Shape *> readOpIndex;
    QHash<int, QList<VERT>> readVertLists;
    QHash<int, QList<PRIM>> readPrimLists;
    QHash<int, QSharedPointer<ProjMeshData>> meshCache;
    QHash<QString, QImage> depthImages; // "DepthBaseHash" -> image
    QList<Shape *> textBackups; // texts whose backup outline is shown
    double readScale = 0.0;
};
