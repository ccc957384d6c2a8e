#include "ShapeMakerTool.h"

#include "undo/UndoSystem.h"
#include "ui/tools/UndoToolRecords.h"

ShapeMakerTool *ShapeMakerTool::pActive = nullptr;
int ShapeMakerTool::lastSession = 0;

ShapeMakerTool::ShapeMakerTool(const AreaOwners &initial)
    : m_run(++lastSession)
    , m_owners(initial)
    , m_saved { initial }
{
    pActive = this;
}

ShapeMakerTool::~ShapeMakerTool()
{
    if (pActive == this)
        pActive = nullptr;
}

void ShapeMakerTool::RestoreStep(int run, int step)
{
    ShapeMakerTool *tool = pActive;
    if (!tool || tool->m_run != run || step < 0 || step >= tool->m_saved.size())
        return;
    tool->m_step = step;
    tool->m_owners = tool->m_saved[step];
}

int ShapeMakerTool::CommitStep(const AreaOwners &owners)
{
    m_saved.resize(m_step + 1);
    m_saved.append(owners);
    m_owners = owners;
    return ++m_step;
}

namespace {

bool shapeMakerOwnStep(const MinList &list, int run)
{
    const auto *head = static_cast<const UndoNode *>(list.head);
    return head && head->GetType() == UndoType_ShapeMakerStep
        && static_cast<const UndoShapeMakerStep *>(head)->Run() == run;
}

} // namespace

bool ShapeMakerTool::AllowsUndo(const UndoSystem &undo) const
{
    return shapeMakerOwnStep(undo.UndoList(), m_run);
}

bool ShapeMakerTool::AllowsRedo(const UndoSystem &undo) const
{
    return shapeMakerOwnStep(undo.RedoList(), m_run);
}
