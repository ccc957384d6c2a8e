#pragma once

// A world for undo record tests: an open project (through the project test
// kit), a published main selection, a recorder of notifications, a fresh
// global undo history, and a snapshot of everything a record may touch so
// that undo can be compared with the state before the edit.

#include "DocumentSnapshot.h"
#include "ToolEventRecorder.h"
#include "../document/ProjectTestKit.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "document/Selection.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"
#include "undo/UndoSystem.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace UndoTestWorld {

class World : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectTestKit::ProjectFixture::SetUp();
        selection = std::make_unique<Selection>(Selection::Main);
        Core_MainSelection::Publish(selection.get());
        events = std::make_unique<ToolEventRecorder>();
        Globs::Undo()->Purge();
    }

    void TearDown() override
    {
        // Records are freed while the project still exists.
        Globs::Undo()->Purge();
        selection->Clear();
        Core_MainSelection::Withdraw(selection.get());
        selection.reset();
        events.reset();
        ProjectTestKit::ProjectFixture::TearDown();
    }

    UndoSystem &undo() { return *Globs::Undo(); }

    QList<Shape *> pageShapes(int page = -1) const
    {
        QList<Shape *> shapes;
        const MinList *list = project->PageShapes(page < 0 ? project->CurrentPage() : page);
        for (MinNode *node = list ? list->head : nullptr; node; node = node->next)
            shapes.append(static_cast<Shape *>(node));
        return shapes;
    }

    // Everything a record may change, as text (tests/support DocumentSnapshot).
    QString snapshot() { return DocumentSnapshot::Take(*project, selection->Shapes()); }

    std::unique_ptr<Selection> selection;
    std::unique_ptr<ToolEventRecorder> events;
};

} // namespace UndoTestWorld
