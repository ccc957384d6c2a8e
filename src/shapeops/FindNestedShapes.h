#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QList>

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
