#pragma once

// A world for project tests: preferences, the 32 palette layers, the
// operations manager emptied, and one open project.

#include "../support/TestSupport.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/MinList.h"
#include "document/LoadingErrors.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <memory>
#include <vector>

namespace ProjectTestKit {

inline PathShape *RectPath(float x, float y, float w, float h)
{
    auto *path = new PathShape;
    path->verts.append(VERT(x, y));
    path->verts.append(VERT(x + w, y));
    path->verts.append(VERT(x + w, y + h));
    path->verts.append(VERT(x, y + h));
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

class ProjectFixture : public OstraneTest::TempFolderTest {
public:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_savedPrefs = ENG.prefs;
        m_prefs = std::make_unique<Preferences>();
        ENG.prefs = m_prefs.get();
        m_savedLayers = ENG.layers;
        ENG.layers.clear();
        for (int i = 0; i < Layer::Count; ++i) {
            m_layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            ENG.layers.append(m_layers.back().get());
        }
        m_savedProject = ENG.project;
        project = std::make_unique<Project>();
        ENG.project = project.get();
        project->MakeBitmapCacheCurrent(true);
        g_LoadingErrors.clear();
    }

    void TearDown() override
    {
        project.reset();
        ENG.project = m_savedProject;
        ENG.operations->Reset();
        ENG.layers = m_savedLayers;
        m_layers.clear();
        ENG.prefs = m_savedPrefs;
        m_prefs.reset();
        g_LoadingErrors.clear();
        OstraneTest::TempFolderTest::TearDown();
    }

    Layer *layer(int i) { return m_layers.at(size_t(i)).get(); }
    // The live preferences: a main window the test builds publishes its own.
    Preferences &prefs() { return ENG.prefs ? *ENG.prefs : *m_prefs; }

    // A rectangle on the current page, on layer `layerIndex`.
    PathShape *addRect(float x, float y, float w, float h, int layerIndex = 0)
    {
        PathShape *path = RectPath(x, y, w, h);
        path->SetLayer(layer(layerIndex));
        project->AddShape(path, true);
        return path;
    }

    // A fresh operation (a plain setting unless one is given) in the
    // manager, linked to the shapes.
    CutSetting *addOperation(const QList<Shape *> &shapes, CutSetting *op = nullptr)
    {
        if (!op)
            op = new CutSetting;
        ENG.operations->AddOperation(op);
        if (!shapes.isEmpty())
            ENG.operations->Link(shapes, op);
        return op;
    }

    std::unique_ptr<Project> project;

private:
    std::unique_ptr<Preferences> m_prefs;
    Preferences *m_savedPrefs = nullptr;
    QList<Layer *> m_savedLayers;
    std::vector<std::unique_ptr<Layer>> m_layers;
    Project *m_savedProject = nullptr;
};

} // namespace ProjectTestKit
