#pragma once

#include <QList>

class UndoSystem;

// The shape-maker tool's own state across committed steps: which enclosed
// area belongs to which shape (an index per area, -1 for none), saved after
// every step so that undo and redo can put it back. Each tool takes a new
// run number, so the step records of an earlier run leave it alone. The
// design view's part of the tool (picking areas, building the shapes) is
// not here.
class ShapeMakerTool {
public:
    using AreaOwners = QList<int>;

    explicit ShapeMakerTool(const AreaOwners &initial = AreaOwners());
    ~ShapeMakerTool();

    ShapeMakerTool(const ShapeMakerTool &) = delete;
    ShapeMakerTool &operator=(const ShapeMakerTool &) = delete;

    // The tool in use, null when none.
    static ShapeMakerTool *pActive;
    // The run number the last tool took; a new tool takes one more.
    static int lastSession;
    // Makes the active tool of that run put back the state saved for step;
    // another run, or a step it has not saved, changes nothing.
    static void RestoreStep(int run, int step);

    // Saves the state after a committed step and returns the new step count.
    // Steps undone before are forgotten.
    int CommitStep(const AreaOwners &owners);
    // While the tool is active, undo and redo stay within its own steps.
    bool AllowsUndo(const UndoSystem &undo) const;
    bool AllowsRedo(const UndoSystem &undo) const;

    int Run() const { return m_run; }
    int Step() const { return m_step; }
    const AreaOwners &Owners() const { return m_owners; }

private:
    int m_run;
    int m_step = 0;
    AreaOwners m_owners;
    QList<AreaOwners> m_saved; // by step; step 0 is the state before any commit
};
