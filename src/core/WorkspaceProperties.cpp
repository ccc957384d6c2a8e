#include "WorkspaceProperties.h"

#include "LaserEvent.h"

#include <cmath>

namespace {

void workspaceSendEvent(LE_Type code)
{
    LaserEvent event(code);
    SendLaserEvent(&event);
}

} // namespace

void WorkspaceProperties::ShowWorkpieceView()
{
    m_machineViewShown = false;
    m_viewOrigin = QPointF(0, 0);
    m_currentSize = m_workpieceSize;
    workspaceSendEvent(LE_ZOOM_TO_PAGE);
}

void WorkspaceProperties::ShowMachineView()
{
    m_machineViewShown = true;
    m_viewOrigin = m_workspaceOffset;
    m_currentSize = m_machineSize;
    workspaceSendEvent(LE_ZOOM_TO_PAGE);
}

void WorkspaceProperties::SetWorkpieceSize(Point2 size)
{
    m_workpieceSize = size;
    if (m_machineViewShown)
        workspaceSendEvent(LE_WORKSPACE_CHANGED);
    else
        ShowWorkpieceView();
}

void WorkspaceProperties::SetMachineSize(Point2 size)
{
    m_machineSize = size;
    if (m_machineViewShown)
        ShowMachineView();
    else
        workspaceSendEvent(LE_WORKSPACE_CHANGED);
}

void WorkspaceProperties::SetWorkspaceOffset(QPointF offset)
{
    // QPointF's == is the toolkit's fuzzy comparison.
    if (offset == m_workspaceOffset)
        return;
    const QPointF change = offset - m_workspaceOffset;
    m_workspaceOffset = offset;
    if (!m_machineViewShown)
        return;
    m_viewOrigin = offset;
    if (m_panDesignView)
        m_panDesignView(Point2(float(std::trunc(change.x())), float(std::trunc(change.y()))));
    workspaceSendEvent(LE_WORKSPACE_CHANGED);
}
