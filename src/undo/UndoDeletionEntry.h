#pragma once

#include "undo/UndoShapeLinks.h"

#include <QList>
#include <QPair>

class ArrayShape;
class CutSetting;
class GroupShape;
class Project;
class Shape;

// What a deletion must remember of one shape to put it back exactly: its
// place, its operation links, its owner or attachment, its virtual array (and
// whether the array left with its last source) and its selection.
struct UndoDeletionEntry {
    Shape *shape = nullptr;
    Shape *predecessor = nullptr;
    int page = -1;
    GroupShape *parent = nullptr;
    // A child whose group was in the document when it left: its use counts fell.
    bool counted = false;
    Shape *owner = nullptr;
    Shape *attachment = nullptr;
    // The operation links of the shape, or of every shape inside a group
    // (groups themselves carry none).
    UndoShapeLinks::SavedLinks links;
    ArrayShape *array = nullptr;
    int arrayIndex = -1; // the shape's place among the array's sources
    bool arrayRemoved = false;
    Shape *arrayPredecessor = nullptr;
    int arrayPage = -1;
    bool arraySelected = false;
    bool selected = false;
    QList<Shape *> sources; // of a deleted virtual array
    QList<QList<CutSetting *>> sourceOperations;

    // Notes the links as they are now.
    static UndoDeletionEntry Make(Shape *shape);

    // Breaks the owner and attachment links and takes the shape out of its
    // array (the array leaves the document with its last source; pageForArray
    // -1 means whichever page holds it). A deleted virtual array lets go of
    // its sources.
    void BreakLinks(Project *project, int pageForArray);
    // Links every saved shape to its saved operations again.
    void Relink() const;

    // The reverse of BreakLinks, after the shape is back in the document.
    void RestoreLinks(Project *project);
};

// Frees what deletion records own while their shapes are out: every object
// once, even when an array is both deleted and removed with its last source.
void UndoDeleteOwned(const QList<UndoDeletionEntry> &entries, const QList<Shape *> &extra);

// An operation that loses its last shape drops its priority: a deletion keeps
// every counted operation's priority so that undo gives it back.
using UndoOperationPriorities = QList<QPair<CutSetting *, int>>;
UndoOperationPriorities UndoSaveOperationPriorities();
void UndoRestoreOperationPriorities(const UndoOperationPriorities &saved);
