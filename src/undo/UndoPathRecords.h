#pragma once

#include "undo/UndoNode.h"

#include "shapes/PathElements.h"
#include "shapes/QSVector.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QList>
#include <QString>

class PathShape;

namespace UndoPathEdit {
// Adds delta to every primitive's vertex index above `above`: the
// renumbering that inserting or removing vertices after `above` needs.
void ShiftIndicesAbove(PathShape *path, int above, int delta);
} // namespace UndoPathEdit

// Records that change the vertex and primitive lists of one path. Each
// applies itself while it is built; Undo and Redo then move the path between
// the state before and the state after. Whole lists are saved together with
// their share-cache link, so a restored list is the very one that was there.

// Appends a vertex to a line, with a primitive of the given type reaching it.
class UndoAddLinePoint : public UndoNode {
public:
    UndoAddLinePoint(PathShape *path, const VERT &vertex, PRIMTYPE type);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    void Finish();

    PathShape *m_path;
    VERT m_vertex;
    PRIMTYPE m_type;
};

// Closes the open ends of a path: an end within 0.001 of the next
// sub-path's start (else its own start) is merged into it, an end within the
// tolerance is joined by a line. Distances are world distances.
class UndoClosePath : public UndoNode {
public:
    UndoClosePath(PathShape *path, float tolerance);
    QString GetName() const override { return QStringLiteral("Close path"); }
    void Undo() override;
    void Redo() override;

    // Whether the path changed (a merge or at least one closing line).
    bool Changed() const { return m_merged || !m_insertions.isEmpty(); }

    // An end vertex closer than this to the vertex it meets becomes that vertex.
    static constexpr float MergeDistance = 0.001f;

    struct PrimInsertion {
        PRIM prim;
        int32_t index;
    };

private:
    void ApplyMerge();
    void Finish();

    PathShape *m_path;
    float m_tolerance;
    bool m_merged = false;
    int m_mergePrim = -1; // the primitive whose end is merged
    PRIM m_primBefore;
    PRIM m_primJoined;
    int m_removedIndex = -1; // the merged end vertex
    VERT m_removedVertex;
    int m_keptIndex = -1; // the vertex it merges into
    VERT m_keptVertex;
    int32_t m_startBefore = -1;
    QList<PrimInsertion> m_insertions;
};

// Opens a closed path at a vertex, which becomes both its first and last vertex.
class UndoBreakPath : public UndoNode {
public:
    UndoBreakPath(PathShape *path, int vertex);
    QString GetName() const override { return QStringLiteral("Break path"); }
    void Undo() override;
    void Redo() override;

private:
    PathShape *m_path;
    int m_vertex;
    bool m_simpleLoop = false;
    QSVector<VERT> m_oldVerts;
    QSVector<PRIM> m_oldPrims;
};

// Reverses a path's direction; its own inverse.
class UndoReversePath : public UndoNode {
public:
    explicit UndoReversePath(PathShape *path);
    QString GetName() const override;
    void Undo() override { Reverse(); }
    void Redo() override { Reverse(); }

private:
    void Reverse();

    PathShape *m_path;
};

// Inserts a vertex into a primitive at parameter t (0 to 1).
class UndoSplitPrimitive : public UndoNode {
public:
    UndoSplitPrimitive(PathShape *path, int prim, float t);
    QString GetName() const override { return QStringLiteral("Insert shape vertex"); }
    void Undo() override;
    void Redo() override;

    // The index of the inserted vertex.
    int InsertedVertex() const { return m_b; }

private:
    void Finish();

    PathShape *m_path;
    int m_prim;
    float m_t;
    PRIM m_kept;
    int m_a;
    int m_b;
    VERT m_vertA;
    VERT m_vertB;
    int32_t m_startBefore = -1;
};

// Deletes one primitive. A loop opens into a chain starting at the deleted
// primitive's end; the end of a chain loses its free vertex.
class UndoDeletePrim : public UndoNode {
public:
    UndoDeletePrim(PathShape *path, int prim, int startV);
    QString GetName() const override { return QStringLiteral("Delete Line"); }
    void Undo() override;
    void Redo() override;

private:
    void ShiftVerts(int shift);
    void Finish();

    PathShape *m_path;
    int m_prim;
    int m_startV;
    bool m_wasClosed = false;
    bool m_simple = false;
    PRIM m_kept;
    int m_removedVertex = -1;
    VERT m_removedCopy;
    int m_rotation = 0;
    int m_vertexShift = 0;
    QSVector<VERT> m_oldVerts;
    QSVector<PRIM> m_oldPrims;
};

// Deletes one vertex, joining the primitives on either side of it.
class UndoDeleteVertex : public UndoNode {
public:
    UndoDeleteVertex(PathShape *path, int vertex, int startV);
    QString GetName() const override { return QStringLiteral("Delete Vertex"); }
    void Undo() override;
    void Redo() override;

private:
    PathShape *m_path;
    int m_vertex;
    int m_startV;
    int m_inPrim = -1;
    int m_outPrim = -1;
    VERT m_copy;
    QList<PRIM> m_removed;
};

struct PRIM_EDIT {
    PRIM prim;
    int32_t index = 0;
    PathShape *path = nullptr;
};

struct VERT_EDIT {
    VERT vert;
    int32_t index = 0;
    PathShape *path = nullptr;
};

// Exchanges primitives for the values the creator computed.
class UndoEditPrims : public UndoNode {
public:
    explicit UndoEditPrims(const QList<PRIM_EDIT> &edits);
    QString GetName() const override { return QStringLiteral("Edit Prims"); }
    void Undo() override;
    void Redo() override;

private:
    QList<PRIM_EDIT> m_edits;
};

// Exchanges vertices for the values the creator computed. Edits of the same
// vertices that follow each other within MergeWindowMs (monotonic clock) fold
// into one step, so a drag is one entry in the history.
class UndoEditVerts : public UndoNode {
public:
    explicit UndoEditVerts(const QList<VERT_EDIT> &edits);
    QString GetName() const override { return QStringLiteral("Edit Vertices"); }
    UndoNodeType GetType() const override { return UndoType_EditVerts; }
    bool OnlyMovesVerts() const override { return true; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

    static constexpr qint64 MergeWindowMs = 300;

private:
    QList<VERT_EDIT> m_edits;
    qint64 m_stampMs;
};

// Bakes a path's transform into its vertices and tabs; inert on an
// untransformed path.
class UndoBakeTransform : public UndoNode {
public:
    explicit UndoBakeTransform(PathShape *path);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

    bool Baked() const { return m_baked; }

private:
    PathShape *m_path;
    Matrix2 m_xform;
    bool m_baked = false;
    QSVector<VERT> m_oldVerts;
    QList<Point2> m_oldTabs;
};
