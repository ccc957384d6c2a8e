#include "core/Core_Keys.h"
#include "ui/widgets/GraphicsViewZoom.h"

#include "TestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>

namespace {

Qt::KeyboardModifiers s_zoomTestModifiers = Qt::NoModifier;

Qt::KeyboardModifiers zoomTestModifiers() { return s_zoomTestModifiers; }

} // namespace

class GraphicsViewZoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        Core_Keys::SetKeyboardModifiersSource(zoomTestModifiers);
        s_zoomTestModifiers = Qt::ControlModifier;
        m_scene.setSceneRect(-5000, -5000, 10000, 10000);
        m_view.setScene(&m_scene);
        m_view.resize(400, 300);
        m_view.show();
        ASSERT_TRUE(OstraneTest::waitUntil([this] { return m_view.viewport()->width() > 200; }));
        m_view.centerOn(0, 0);
    }
    void TearDown() override { Core_Keys::SetKeyboardModifiersSource(nullptr); }

    bool moveTo(const QPoint &pixel)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel),
                         m_view.viewport()->mapToGlobal(QPointF(pixel)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        return m_zoom->eventFilter(m_view.viewport(), &move);
    }
    bool wheel(int delta)
    {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, s_zoomTestModifiers, Qt::NoScrollPhase, false);
        return m_zoom->eventFilter(m_view.viewport(), &event);
    }
    double scale() const { return m_view.transform().m11(); }

    QGraphicsScene m_scene;
    QGraphicsView m_view;
    GraphicsViewZoom *m_zoom = new GraphicsViewZoom(&m_view, Qt::ControlModifier, 1.0015);
};

TEST_F(GraphicsViewZoomTest, WheelZoomKeepsTheScenePointUnderTheCursor)
{
    QSignalSpy zoomed(m_zoom, &GraphicsViewZoom::zoomed);
    const QPoint cursor(100, 80);
    EXPECT_FALSE(moveTo(cursor)) << "moves go on to the view";
    const QPointF underCursor = m_view.mapToScene(cursor);

    EXPECT_TRUE(wheel(120)) << "the wheel event is consumed";
    EXPECT_NEAR(scale(), std::pow(1.0015, 120), 1e-9);
    EXPECT_LE((QPointF(m_view.mapFromScene(underCursor)) - QPointF(cursor)).manhattanLength(), 2.0);
    EXPECT_EQ(zoomed.size(), 1);

    // Jitter of 5 pixels or less keeps the earlier target point.
    EXPECT_FALSE(moveTo(cursor + QPoint(5, -5)));
    EXPECT_TRUE(wheel(240));
    EXPECT_LE((QPointF(m_view.mapFromScene(underCursor)) - QPointF(cursor)).manhattanLength(), 2.0);

    // Backward steps undo forward ones.
    EXPECT_TRUE(wheel(-240));
    EXPECT_TRUE(wheel(-120));
    EXPECT_NEAR(scale(), 1.0, 1e-9);

    // A purely horizontal wheel scales by 1 but still recentres and signals.
    EXPECT_TRUE(wheel(0));
    EXPECT_NEAR(scale(), 1.0, 1e-12);
    EXPECT_EQ(zoomed.size(), 5);
}

TEST_F(GraphicsViewZoomTest, OnlyTheExactModifierCombinationZooms)
{
    QSignalSpy zoomed(m_zoom, &GraphicsViewZoom::zoomed);
    s_zoomTestModifiers = Qt::ControlModifier | Qt::ShiftModifier;
    EXPECT_FALSE(wheel(120));
    m_zoom->setModifiers(Qt::NoModifier);
    s_zoomTestModifiers = Qt::ShiftModifier;
    EXPECT_FALSE(wheel(120));
    s_zoomTestModifiers = Qt::NoModifier;
    EXPECT_TRUE(wheel(120));
    EXPECT_EQ(zoomed.size(), 1);
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(m_zoom->eventFilter(m_view.viewport(), &other));
}

// The viewport outlives the view's own destructor and still gets events while
// the base classes tear down; the filter must neither act on nor cast the
// half-destroyed view.
TEST(GraphicsViewZoomTeardownTest, ViewDestroyedWhileShownIsLeftAlone)
{
    Core_Keys::SetKeyboardModifiersSource(zoomTestModifiers);
    s_zoomTestModifiers = Qt::ControlModifier;
    auto *view = new QGraphicsView;
    auto *zoom = new GraphicsViewZoom(view);
    QSignalSpy zoomed(zoom, &GraphicsViewZoom::zoomed);
    view->resize(200, 100);
    view->show();
    QWidget *viewport = view->viewport();
    QPointer<GraphicsViewZoom> zoomAlive(zoom);
    QObject::connect(viewport, &QObject::destroyed, [&] {
        // Still a child of the dying view at this point.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        if (zoomAlive)
            zoomAlive->eventFilter(viewport, &event);
    });
    delete view;
    EXPECT_TRUE(zoomed.isEmpty());
    Core_Keys::SetKeyboardModifiersSource(nullptr);
}
