#include "ui/mainwindow/MainWindow.h"

#include "../document/ProjectTestKit.h"
#include "ScreensFolder.h"

#include "core/Engine.h"
#include "ui/mainwindow/EditWindow.h"

#include <QImage>
#include <QTest>

#include <memory>

// The design canvas in the tour: an empty page, shapes with a selection, and
// a zoom close enough for the grid's subdivisions.
namespace {

class TourCanvasTest : public ProjectTestKit::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        ENG.workspace.SetWorkpieceSize(Point2(400, 300));
        ENG.workspace.ShowWorkpieceView();
        m_window = std::make_unique<MainWindow>();
        m_window->resize(1400, 900);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->Canvas()->ZoomToPage();
    }
    void TearDown() override
    {
        m_window.reset();
        ProjectFixture::TearDown();
    }

    void shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage image = m_window->grab().toImage();
        const QString file
            = OstraneTest::ScreensFolder(QStringLiteral("tour")) + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(TourCanvasTest, EmptyPageShapesAndAZoom)
{
    shoot(QStringLiteral("canvas-01-empty-page.png"));

    layer(0)->color = QColor(220, 40, 40);
    layer(1)->color = QColor(40, 90, 220);
    layer(30)->color = QColor(30, 150, 60);
    Shape *a = addRect(40, 40, 120, 80, 0);
    addRect(200, 60, 150, 150, 1);
    addRect(60, 170, 90, 60, 30);
    m_window->ReplaceSelection({ a });
    shoot(QStringLiteral("canvas-02-shapes-selection.png"));

    EditWindow *canvas = m_window->Canvas();
    canvas->ZoomTo(Point2(30, 30), Point2(70, 60));
    shoot(QStringLiteral("canvas-03-zoom-subdivisions.png"));
    EXPECT_GT(canvas->Zoom(), 5);
}

} // namespace
