#pragma once

#include "../document/ProjectTestKit.h"

#include "core/Globs.h"
#include "undo/UndoSystem.h"

// A project with an empty undo history before and after each test.
class UndoProjectFixture : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Globs::Undo()->Purge();
    }
    void TearDown() override
    {
        Globs::Undo()->Purge();
        ProjectFixture::TearDown();
    }
    UndoSystem &undo() { return *Globs::Undo(); }
};
