#include "ui/mainwindow/MainWindow.h"
#include "ScreensFolder.h"

#include "TestSupport.h"
#include "core/Globs.h"
#include "core/UnitConv.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <memory>

// The tour: the real main window driven through the user's main paths, one
// picture per step under <build>/screens/tour for a reviewer to look at.
namespace {

QString tourFolder() { return OstraneTest::ScreensFolder(QStringLiteral("tour")); }

class TourTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        TempFolderTest::TearDown();
    }

    // The window with its open pop-up painted where the user sees it.
    QImage shoot(const QString &name, QWidget *popup = nullptr)
    {
        QImage image = m_window->grab().toImage();
        if (popup) {
            QPainter painter(&image);
            painter.drawPixmap(m_window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                               popup->grab());
        }
        const QString file = tourFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(TourTest, FirstShowThenEveryMenuOpen)
{
    const QImage first = shoot(QStringLiteral("01-first-show.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), m_window->size() * m_window->devicePixelRatio());

    QMenuBar *bar = m_window->menuBar();
    int step = 2;
    for (QAction *entry : bar->actions()) {
        QMenu *menu = entry->menu();
        ASSERT_NE(menu, nullptr);
        QString title = menu->title().remove(QLatin1Char('&'));
        SCOPED_TRACE(title.toStdString());
        // Opened as the user does: a click on its title.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(entry).center());
        // The profile menu shows its entries once the profiles are read.
        const QList<QAction *> entries = menu->actions();
        if (std::any_of(entries.begin(), entries.end(),
                        [](const QAction *action) { return action->isVisible(); })) {
            EXPECT_TRUE(OstraneTest::waitUntil([&] { return menu->isVisible(); }));
            EXPECT_GT(menu->height(), 20);
        }
        shoot(QStringLiteral("%1-menu-%2.png")
                  .arg(step++, 2, 10, QLatin1Char('0'))
                  .arg(title.replace(QLatin1Char(' '), QLatin1Char('-'))),
              menu->isVisible() ? menu : nullptr);
        menu->close();
        EXPECT_TRUE(OstraneTest::waitUntil([&] { return !menu->isVisible(); }));
    }
    EXPECT_EQ(step, 2 + 11);

    // The design units in inches, as the unit switch shows them.
    const UNITS before = Globs::DesignUnits()->type;
    Globs::DesignUnits()->type = UNITS_IN_MIN;
    m_window->UpdateUIUnits();
    auto *inches = m_window->findChild<QRadioButton *>(QStringLiteral("unitsInButton"));
    ASSERT_NE(inches, nullptr);
    EXPECT_TRUE(inches->isChecked());
    shoot(QStringLiteral("%1-units-in-inches.png").arg(step, 2, 10, QLatin1Char('0')));
    Globs::DesignUnits()->type = before;
    m_window->UpdateUIUnits();
}

} // namespace
