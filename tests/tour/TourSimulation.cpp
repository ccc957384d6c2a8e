#include "ui/preview/SimulationWidget.h"
#include "../document/ProjectTestKit.h"
#include "MessageResponder.h"
#include "ScreensFolder.h"

#include "TestSupport.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "model3d/Map3dWidget.h"
#include "settings/Preferences.h"
#include "toolpath/CutBuilder.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <memory>

// The simulation of a sample job, half-way and finished, beside its 3D view,
// as the job preview shows them.
namespace {

class TourSimulation : public ProjectTestKit::ProjectFixture {
protected:
    void TearDown() override
    {
        m_host.reset();
        m_builder.reset();
        ProjectTestKit::ProjectFixture::TearDown();
    }

    void shoot(const QString &name)
    {
        const QString file
            = OstraneTest::ScreensFolder(QStringLiteral("tour")) + QLatin1Char('/') + name;
        EXPECT_TRUE(m_host->grab().toImage().save(file)) << file.toStdString();
    }

    OstraneTest::MessageResponder m_messages; // fails the test on any box
    std::unique_ptr<CutBuilder> m_builder;
    std::unique_ptr<QWidget> m_host;
};

// Material removed, in cell height steps.
qint64 Removed(const DepthBuffer &stock)
{
    qint64 removed = 0;
    const qsizetype n = qsizetype(stock.cellsX) * stock.cellsY;
    for (qsizetype k = 0; k < n; ++k)
        removed += 0xFFFF - stock.depths[k];
    return removed;
}

} // namespace

TEST_F(TourSimulation, PocketIslandHalfWayAndFinished)
{
    const QString sample = QDir(QStringLiteral(OSTRANE_TEST_DATA_DIR))
                               .filePath(QStringLiteral("e2e/pocket-island.rane"));
    QString error;
    ASSERT_TRUE(project->OpenFile(sample, &error)) << error.toStdString();
    prefs().ReduceMotion = true; // each picture shows its whole target

    m_builder = std::make_unique<CutBuilder>();
    Point2 start(0.0f, 0.0f);
    m_builder->Generate(ENG.operations.get(), start, project->cncSetup, {});
    ASSERT_FALSE(m_builder->aborted);

    m_host = std::make_unique<QWidget>();
    m_host->resize(960, 480);
    auto *layout = new QHBoxLayout(m_host.get());
    auto *map3d = new Map3dWidget(m_host.get());
    auto *view = new SimulationWidget(m_host.get());
    layout->addWidget(view, 1);
    layout->addWidget(map3d, 1);
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    view->SetCuts(*m_builder, start, true);

    view->SetDrawStep(view->lastStep / 2);
    view->repaint();
    const qint64 halfWay = Removed(view->stock);
    shoot(QStringLiteral("sim-01-pocket-island-half-way.png"));

    view->SetDrawStep(view->lastStep);
    view->repaint();
    EXPECT_TRUE(view->finished);
    EXPECT_GT(halfWay, 0);
    EXPECT_GT(Removed(view->stock), halfWay);
    shoot(QStringLiteral("sim-02-pocket-island-finished.png"));
}
