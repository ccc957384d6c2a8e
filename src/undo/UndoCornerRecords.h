#pragma once

#include "undo/UndoNode.h"

#include "shapes/PathElements.h"
#include "shapes/QSVector.h"

#include "core/Point2.h"

#include <QList>
#include <QString>

class PathShape;

// Records that splice a corner computed by a corner tool into a path. The
// arcs come as cubic pieces of four points (start, two controls, end) in the
// path's own coordinates; each piece's start repeats the previous end.
//
// The vertex that the neighbouring primitives keep meeting (the corner
// moved to the relief's or arc's end) keeps the control point its
// neighbour uses, so a curved neighbour keeps its shape.

// A dog-bone relief at the corner between the incoming primitive A and the
// outgoing primitive B: the point on A's edge, the arc pieces, the point on
// B's edge (2 + 4·k points).
class UndoDogboneCorner : public UndoNode {
public:
    UndoDogboneCorner(PathShape *path, int incoming, int outgoing, const QList<Point2> &points);
    QString GetName() const override { return QStringLiteral("Dogbone corner"); }
    void Undo() override;
    void Redo() override;

    // False when the path is not one chain of primitives in list order and
    // the primitives are not consecutive: nothing was changed.
    bool Applied() const { return m_applied; }

private:
    void Finish();

    PathShape *m_path;
    int m_a;
    int m_b;
    QList<Point2> m_points;
    bool m_consecutive;
    bool m_applied = true;
    int m_corner = -1;
    int m_grown = 0;
    PRIM m_primA;
    PRIM m_primB;
    VERT m_cornerVertex;
    QSVector<VERT> m_vertsBefore;
    QSVector<PRIM> m_primsBefore;
    QSVector<VERT> m_vertsAfter;
    QSVector<PRIM> m_primsAfter;
};

// A T-bone relief at the start (side 0) or end (side 1) of a line primitive:
// the arc pieces, and optionally an extra point on the primitive's own edge.
class UndoTboneCorner : public UndoNode {
public:
    UndoTboneCorner(PathShape *path, int prim, int side, const QList<Point2> &arc,
                    bool withExtraPoint, const Point2 &extraPoint);
    QString GetName() const override { return QStringLiteral("T-bone corner"); }
    void Undo() override;
    void Redo() override;

    bool Applied() const { return m_applied; }

private:
    PathShape *m_path;
    bool m_applied = false;
    QSVector<VERT> m_vertsBefore;
    QSVector<PRIM> m_primsBefore;
    QSVector<VERT> m_vertsAfter;
    QSVector<PRIM> m_primsAfter;
};

// Rounds the corner at the end of the incoming primitive A with arc pieces
// (4 points each); the outgoing primitive keeps its type.
class UndoFilletCorner : public UndoNode {
public:
    UndoFilletCorner(PathShape *path, int incoming, const QList<Point2> &points);
    QString GetName() const override { return QStringLiteral("Radius corner"); }
    void Undo() override;
    void Redo() override;

private:
    PathShape *m_path;
    int m_a;
    int m_b;
    QList<Point2> m_points;
    int m_corner;
    int m_pieces;
    PRIM m_primA;
    PRIM m_primB;
    VERT m_cornerVertex;
};

// Restores a sharp corner between the primitives before and after a rounded,
// dog-bone or T-bone corner, at the intersection of their lines (world
// coordinates); parallel edges leave the path as it is.
class UndoRemoveFillet : public UndoNode {
public:
    UndoRemoveFillet(PathShape *path, int before, int after);
    QString GetName() const override { return QStringLiteral("Remove Radiused Corner"); }
    void Undo() override;
    void Redo() override;

    bool Changed() const { return m_changed; }

private:
    PathShape *m_path;
    bool m_changed = false;
    QSVector<VERT> m_vertsBefore;
    QSVector<PRIM> m_primsBefore;
    QSVector<VERT> m_vertsAfter;
    QSVector<PRIM> m_primsAfter;
};
