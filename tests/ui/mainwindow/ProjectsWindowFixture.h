#pragma once

// A world for the main window's project commands: a temporary home and
// settings folder, live preferences, the 32 palette layers, the scripted
// responder for every box, prompt, dialog and file chooser, and the real
// window with its own new project.

#include "ui/mainwindow/MainWindow.h"

#include "MessageResponder.h"
#include "PlatformFolderTest.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/MinList.h"
#include "document/LoadingErrors.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "undo/UndoSystem.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

namespace OstraneTest {

// A closed rectangle path, millimetres.
inline PathShape *WindowRectPath(float x, float y, float w, float h)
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

inline QString SvgDataFile(const char *name)
{
    return QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../data/svg/") + QLatin1String(name);
}

class ProjectsWindowTest : public PlatformFolderTest {
protected:
    void SetUp() override
    {
        PlatformFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        const QString settings = Globs::GetSettingsFolder();
        QDir().mkpath(settings);
        QFile prefsFile(settings + QStringLiteral("/prefs.ini"));
        if (prefsFile.open(QIODevice::WriteOnly))
            prefsFile.write("{}");
        prefsFile.close();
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
        ENG.project = nullptr;
        m_savedWorkpiece = ENG.workspace.WorkpieceSize();
        ENG.workspace.SetWorkpieceSize(Point2(300.0f, 200.0f));
        g_LoadingErrors.clear();
        Globs::Undo()->Purge();
        MainWindow::deferredOpenFilename.clear();
        responder = std::make_unique<MessageResponder>();
        window = std::make_unique<MainWindow>();
    }

    void TearDown() override
    {
        window.reset();
        responder.reset();
        Globs::Undo()->Purge();
        ENG.project = m_savedProject;
        ENG.operations->Reset();
        ENG.workspace.SetWorkpieceSize(m_savedWorkpiece);
        ENG.layers = m_savedLayers;
        m_layers.clear();
        ENG.prefs = m_savedPrefs;
        m_prefs.reset();
        g_LoadingErrors.clear();
        PlatformFolderTest::TearDown();
    }

    Project *project() const { return ENG.project; }
    // The live preferences: the window publishes its own.
    Preferences &prefs() { return ENG.prefs ? *ENG.prefs : *m_prefs; }
    // The live layers: the window builds its own palette layers.
    Layer *layer(int i)
    {
        return i < ENG.layers.size() ? ENG.layers.at(i) : m_layers.at(size_t(i)).get();
    }

    PathShape *addRect(float x, float y, float w, float h)
    {
        PathShape *path = WindowRectPath(x, y, w, h);
        path->SetLayer(layer(0));
        project()->AddShape(path, true);
        project()->modified = true;
        return path;
    }

    // Saves the open project under the name, answering the chooser.
    QString saveAs(const QString &name)
    {
        const QString file = path(name);
        responder->AnswerFile(QStringLiteral("Save Project"), file);
        EXPECT_TRUE(window->SaveProject(true, false));
        return file;
    }

    QList<Shape *> pageShapes(int page = -1) const
    {
        QList<Shape *> shapes;
        const MinList *list = project()->PageShapes(page < 0 ? project()->CurrentPage() : page);
        for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
            shapes.append(static_cast<Shape *>(n));
        return shapes;
    }

    // The union of the current page's shapes' bounds.
    Rect2 pageBounds() const
    {
        const QList<Shape *> shapes = pageShapes();
        Rect2 all = shapes.isEmpty() ? Rect2() : *shapes.first()->GetBounds();
        for (Shape *shape : shapes)
            all.Include(*shape->GetBounds());
        return all;
    }

    // The new-project setup that an empty replacement project shows.
    void expectSetupDialog()
    {
        responder->AnswerDialog(QStringLiteral("Project Setup"),
                                [](QDialog &dialog) { dialog.reject(); });
    }

    std::unique_ptr<MessageResponder> responder;
    std::unique_ptr<MainWindow> window;

private:
    Preferences *m_savedPrefs = nullptr;
    std::unique_ptr<Preferences> m_prefs;
    QList<Layer *> m_savedLayers;
    std::vector<std::unique_ptr<Layer>> m_layers;
    Project *m_savedProject = nullptr;
    Point2 m_savedWorkpiece;
};

} // namespace OstraneTest
