#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"
#include "undo/UndoNode.h"

#include <QList>
#include <QObject>

#include <memory>

class PathShape;

// What the warp and deform tools share: the paths they reshape, the frame
// those paths filled when the tool started, and the pending result (the
// paths' vertices moved to the current control points), which each update
// undoes and builds again. When the tool ends it drops its point records
// from the tops of the history and keeps its result as one step when a point
// record was the newest step, else undoes it.
class PointDeformTool : public QObject {
public:
    PointDeformTool(const QList<PathShape *> &paths, UndoNodeType pointRecordType,
                    const QString &resultName);
    ~PointDeformTool() override;

    const QList<PathShape *> &Paths() const { return m_paths; }
    // World rectangle of the paths at the start.
    const Rect2 &Frame() const { return m_frame; }
    // The pending result, null before the first update.
    const UndoNode *Pending() const { return m_pending.get(); }
    int UpdateCount() const { return m_updates; }

protected:
    // Undoes and drops the pending result, then moves every vertex and
    // control point through MapUnit and keeps that as the new pending result.
    void Rebuild();
    // The world point for a point of the frame at (u, v), each 0 to 1.
    virtual Point2 MapUnit(float u, float v) const = 0;

private:
    QList<PathShape *> m_paths;
    Rect2 m_frame;
    UndoNodeType m_recordType;
    QString m_resultName;
    std::unique_ptr<UndoNode> m_pending;
    int m_updates = 0;
};
