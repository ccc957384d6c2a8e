#pragma once

#include "core/MinNode.h"

#include <QString>

#include <cstdint>

// The type code of a record class: records of one non-zero code may merge
// with or cancel each other, and tools remove their own records by code.
// 0 marks records that never merge.
enum UndoNodeType : int32_t {
    UndoType_None = 0,
    UndoType_Group = 1,
    UndoType_MoveShapes = 2,
    UndoType_EditVerts = 3,
    UndoType_DeleteShapes = 4,
    UndoType_ChangeTextProperty = 5,
    UndoType_ChangeTextString = 6,
    UndoType_CreateText = 7,
    UndoType_ChangeTextBend = 8,
    UndoType_ChangeRectCornerRadius = 9,
    UndoType_ChangePolygonSides = 10,
    UndoType_GenerateTangentCircle = 11,
    UndoType_ChangeWarpPoints = 12,
    UndoType_ChangeDeformPoints = 13,
    UndoType_ChangeOperationStartDepth = 14,
    UndoType_ChangeOperationFinalDepth = 15,
    UndoType_ChangeCncBaseSetup = 16,
    UndoType_ChangeCncPageOverride = 17,
    UndoType_MovePage = 18,
    UndoType_ImportPages = 19,
    UndoType_NestToPages = 20,
    UndoType_MoveShapesToPage = 21,
    UndoType_ShapeMakerStep = 22,
};

// One undoable edit. A record is applied when it reaches the undo system
// (most apply themselves in their constructor); the system then alternates
// Undo and Redo. Steps cannot fail. A record that takes objects out of the
// document owns them only while they are out, and frees them in its
// destructor only then.
class UndoNode : public MinNode {
public:
    UndoNode() = default;
    ~UndoNode() override = default;

    UndoNode(const UndoNode &) = delete;
    UndoNode &operator=(const UndoNode &) = delete;

    virtual QString GetName() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual UndoNodeType GetType() const { return UndoType_None; }
    virtual bool OnlyMovesVerts() const { return false; }
    // True when this record and previous together leave the document as it
    // was before previous; the undo system then undoes and drops both.
    virtual bool CancelsOut(UndoNode *previous)
    {
        Q_UNUSED(previous);
        return false;
    }
    // True when this record has absorbed previous, so undoing this one alone
    // restores the state from before previous; previous is then deleted.
    virtual bool MergeWith(UndoNode *previous)
    {
        Q_UNUSED(previous);
        return false;
    }
};
