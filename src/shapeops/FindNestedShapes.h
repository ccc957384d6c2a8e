#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>

#include <optional>

class PathTree;
class Shape;

// Splits closed shapes into areas: each outer outline with the holes
// directly inside it. An island inside a hole is an area of its own whose
// parent is the area of that hole. The results belong to the finder; their
// shape lists refer to the caller's shapes, which stay the caller's.
//
//   FindNestedShapes finder;
//   finder.Execute(shapes, nullptr);
//   finder.OrderResults(toolPos);
//   for (FindNestedShapes::RESULT *area : finder.results) ...
class FindNestedShapes {
public:
    struct RESULT {
        QList<Shape *> shapes; // outer outline first, then its holes
        Rect2 bounds; // union of the shapes' bounds
        int nestedCount = 0; // outer outlines inside its holes, at any depth
        RESULT *parent = nullptr; // the area whose hole holds this one
    };

    FindNestedShapes() = default;
    ~FindNestedShapes();
    FindNestedShapes(const FindNestedShapes &) = delete;
    FindNestedShapes &operator=(const FindNestedShapes &) = delete;

    // Replaces the results with the areas of shapes, fewest nested areas
    // first. A tree already built over exactly these shapes may be given
    // (it stays the caller's); otherwise one is built with hole marks.
    void Execute(const QList<Shape *> &shapes, PathTree *tree);
    // Within each run of equal nestedCount, a nearest walk from start over
    // the bounds centres (y distances weigh 1.25 times).
    void OrderResults(Point2 start);
    // Deletes the results (never the shapes).
    void Release();

    QList<Shape *> source; // the list Execute ran on
    QList<RESULT *> results; // owned
};

// Reorders each run of consecutive items that sameRun(first of run, item)
// groups together by a nearest walk: from reference, the item whose centre
// c minimises dx² + 1.25 dy² comes next (the first minimum wins) and
// reference moves to c. Items without a centre stay where the walk leaves
// them and do not move reference.
template<class T, class SameRun, class Centre>
void NearestCentreWalk(QList<T> &items, Point2 &reference, SameRun sameRun, Centre centre)
{
    qsizetype runStart = 0;
    while (runStart < items.size()) {
        qsizetype runEnd = runStart + 1;
        while (runEnd < items.size() && sameRun(items.at(runStart), items.at(runEnd)))
            ++runEnd;
        for (qsizetype k = runStart; k < runEnd; ++k) {
            float best = 1e29f;
            qsizetype bestIndex = k;
            for (qsizetype j = k; j < runEnd; ++j) {
                const std::optional<Point2> c = centre(items.at(j));
                if (!c)
                    continue;
                const float dx = reference.x - c->x;
                const float dy = reference.y - c->y;
                const float d = dx * dx + 1.25f * dy * dy;
                if (d < best) {
                    best = d;
                    bestIndex = j;
                }
            }
            items.swapItemsAt(k, bestIndex);
            if (const std::optional<Point2> c = centre(items.at(k)))
                reference = *c;
        }
        runStart = runEnd;
    }
}
