#pragma once

#include "undo/UndoNode.h"

#include "document/Project.h"
#include "operations/cncToolDef.h"

#include <QList>

#include <memory>

class CutSetting;
class UserDeviceDef;
class Cut_Cnc;
class Shape;

// Records of the CNC operations: adding (plain or into a chain), deleting,
// replacing the settings, the shapes cut, one field, the depths, the order
// of the list and of a chain, and a page's setup override. Operations belong
// to the operations manager; a record owns one only while it is out of it.

// Adds an operation (at index, or at the end when negative) linked to shapes.
class UndoAddCutOperation : public UndoNode {
public:
    UndoAddCutOperation(CutSetting *op, const QList<Shape *> &shapes, int index);
    ~UndoAddCutOperation() override;
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    CutSetting *m_op;
    QList<Shape *> m_shapes;
    int m_index;
    bool m_ownsOp = false;
};

// Adds an operation into the chain of a primary, where the kinds' link rules
// place it, and next to its neighbour in the list.
class UndoAddLinkedCutOperation : public UndoNode {
public:
    UndoAddLinkedCutOperation(CutSetting *op, CutSetting *primary, bool makePrimary,
                              const QList<Shape *> &shapes);
    ~UndoAddLinkedCutOperation() override;
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    CutSetting *m_op;
    CutSetting *m_primary;
    QList<Shape *> m_shapes;
    bool m_makePrimary;
    bool m_oldPrimaryFlag;
    bool m_ownsOp = false;
};

// Deletes an operation; undo puts it back at its list slot, on its shapes
// and into its chain.
class UndoDeleteCutOperation : public UndoNode {
public:
    explicit UndoDeleteCutOperation(CutSetting *op);
    ~UndoDeleteCutOperation() override;
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    CutSetting *m_op;
    int m_index = -1;
    QList<Shape *> m_shapes;
    CutSetting *m_primary = nullptr;
    bool m_primaryWasPrevious = false;
    bool m_wasPrimary = false;
    // The chain without the operation, in order, when it was the primary.
    QList<CutSetting *> m_chain;
    CutSetting *m_prev;
    CutSetting *m_next;
    bool m_ownsOp = false;
};

// Gives a live operation the values of an edited copy (of the same kind);
// the live operation keeps its place, links and shapes.
class UndoReplaceCutSetting_CNC : public UndoNode {
public:
    // Takes over edited.
    UndoReplaceCutSetting_CNC(CutSetting *live, CutSetting *edited);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;
    void ReplaceWith(const CutSetting *values);

private:
    CutSetting *m_live;
    std::unique_ptr<CutSetting> m_backup;
    std::unique_ptr<CutSetting> m_edited;
};

// Replaces the shapes an operation cuts.
class UndoChangeCutOperationShapes : public UndoNode {
public:
    UndoChangeCutOperationShapes(CutSetting *op, const QList<Shape *> &shapes);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    void apply(const QList<Shape *> &shapes);

    CutSetting *m_op;
    QList<Shape *> m_new;
    QList<Shape *> m_old;
};

// One field of operations: the output flag or tabs enabled of one, or the
// tool of several.
class UndoChangeCutSetting_cnc : public UndoNode {
public:
    enum CS_PROP : int32_t { Output = 3, TabsEnabled = 6, Tool = 10 };

    UndoChangeCutSetting_cnc(CutSetting *op, CS_PROP field, bool value);
    UndoChangeCutSetting_cnc(const QList<CutSetting *> &ops, CS_PROP field, const cncToolDef &tool);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

    void ApplyValue(bool value);
    void ApplyValue(const cncToolDef &tool);
    void RestoreOldValues();

private:
    CutSetting *m_op = nullptr;
    CS_PROP m_field;
    QList<CutSetting *> m_ops;
    bool m_old = false;
    bool m_new = false;
    QList<cncToolDef> m_oldTools;
    cncToolDef m_newTool;
};

// A depth and its share of the stock, changed together. A series of edits
// of one operation merges into one step.
class UndoChangeOperationDepth : public UndoNode {
public:
    enum Which { Start, Final };
    UndoChangeOperationDepth(Which which, Cut_Cnc *op, float depth, float percent);
    QString GetName() const override;
    UndoNodeType GetType() const override;
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

private:
    void apply(float depth, float percent);

    Which m_which;
    Cut_Cnc *m_op;
    float m_newDepth, m_oldDepth;
    float m_newPercent, m_oldPercent;
};

class UndoChangeOperationStartDepth : public UndoChangeOperationDepth {
public:
    UndoChangeOperationStartDepth(Cut_Cnc *op, float depth, float percent)
        : UndoChangeOperationDepth(Start, op, depth, percent)
    {
    }
};

class UndoChangeOperationFinalDepth : public UndoChangeOperationDepth {
public:
    UndoChangeOperationFinalDepth(Cut_Cnc *op, float depth, float percent)
        : UndoChangeOperationDepth(Final, op, depth, percent)
    {
    }
};

// Moves one operation in the list.
class UndoChangeOperationOrder : public UndoNode {
public:
    UndoChangeOperationOrder(int from, int to);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    int m_from, m_to;
};

// Relinks a chain in another order and writes it into the list slots the
// chain occupies.
class UndoReorderLinkedOps : public UndoNode {
public:
    UndoReorderLinkedOps(const QList<int> &positions, const QList<CutSetting *> &oldOrder,
                         const QList<CutSetting *> &newOrder);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;
    void ApplyOrder(const QList<CutSetting *> &order);

private:
    QList<int> m_positions;
    QList<CutSetting *> m_old;
    QList<CutSetting *> m_new;
};

// The project's CNC setup and a device's stored defaults, as the setup
// dialog left them; applied already when built. Devices are kept by GUID
// and looked up, so a device removed meanwhile is skipped.
class UndoChangeCncBaseSetup : public UndoNode {
public:
    UndoChangeCncBaseSetup(const CNCProjectSetup &undoSetup, const CNCProjectSetup &redoSetup,
                           const UserDeviceDef *undoDevice, const CNCProjectSetup &undoDeviceSetup,
                           const UserDeviceDef *redoDevice, const CNCProjectSetup &redoDeviceSetup);
    QString GetName() const override { return QStringLiteral("Project Setup"); }
    UndoNodeType GetType() const override { return UndoType_ChangeCncBaseSetup; }
    void Undo() override;
    void Redo() override;
    void Apply(const CNCProjectSetup &setup, const QString &deviceGuid,
               const CNCProjectSetup &deviceSetup);

private:
    CNCProjectSetup m_undoSetup, m_redoSetup;
    QString m_undoDevice, m_redoDevice;
    CNCProjectSetup m_undoDeviceSetup, m_redoDeviceSetup;
};

// A page's setup override as the setup dialog left it; applied already when built.
class UndoChangeCncPageOverride : public UndoNode {
public:
    UndoChangeCncPageOverride(int page, bool oldHas, const Project::PageSettings &oldSettings,
                              bool newHas, const Project::PageSettings &newSettings);
    QString GetName() const override;
    UndoNodeType GetType() const override { return UndoType_ChangeCncPageOverride; }
    void Undo() override;
    void Redo() override;
    void Apply(bool has, const Project::PageSettings &settings);

private:
    int m_page;
    bool m_oldHas;
    Project::PageSettings m_old;
    bool m_newHas;
    Project::PageSettings m_new;
};
