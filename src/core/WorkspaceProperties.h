#pragma once

// The workpiece and machine sizes and which of the two the design workspace
// shows. Used on the GUI thread only.

#include "Point2.h"

#include <QPointF>

#include <functional>

class WorkspaceProperties {
public:
    // Pans the design view by a distance in page millimetres.
    using DesignViewPanner = std::function<void(const Point2 &pageDistance)>;

    WorkspaceProperties() = default;

    void SetWorkpieceSize(Point2 size);
    void SetMachineSize(Point2 size);
    void ShowWorkpieceView();
    void ShowMachineView();
    // Moves the workpiece view's origin within the machine view; in the
    // machine view the design view follows by whole millimetres.
    void SetWorkspaceOffset(QPointF offset);

    // The design view installs its panner when it is published and clears it
    // when it goes; without one, offset changes pan nothing.
    void SetDesignViewPanner(DesignViewPanner panner) { m_panDesignView = std::move(panner); }

    QPointF ViewOrigin() const { return m_viewOrigin; }
    Point2 CurrentSize() const { return m_currentSize; }
    bool IsMachineViewShown() const { return m_machineViewShown; }
    Point2 MachineSize() const { return m_machineSize; }
    Point2 WorkpieceSize() const { return m_workpieceSize; }
    QPointF WorkspaceOffset() const { return m_workspaceOffset; }

private:
    QPointF m_viewOrigin;
    Point2 m_currentSize;
    bool m_machineViewShown = false;
    Point2 m_machineSize;
    Point2 m_workpieceSize;
    QPointF m_workspaceOffset;
    DesignViewPanner m_panDesignView;
};
