// One form holding every widget of the kit's numeric entry and form
// controls, saved as a picture in the light and the dark theme so a
// reviewer can look at them (build folder, "screens/kit/").
#include "app/CZSpinBox.h"
#include "ScreensFolder.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/dialogs/ClickableLabel.h"
#include "ui/kit/ExpressionSpinBox.h"
#include "ui/kit/MinMaxSlider.h"
#include "ui/kit/ProjectProgressButton.h"
#include "ui/kit/QDragTreeWidget.h"
#include "ui/kit/QDynamicComboBox.h"
#include "ui/kit/QExpandingFrame.h"
#include "ui/kit/QKeySequenceEditCustom.h"
#include "ui/kit/QNumEdit.h"
#include "ui/kit/QXYControl.h"
#include "ui/kit/RangeSlider.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/kit/SpinBoxAdornment.h"
#include "ui/kit/ToggleButtonGroup.h"
#include "ui/widgets/QNumEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

QString screensFolder() { return OstraneTest::ScreensFolder(QStringLiteral("kit")); }

// The form, built as a settings page would be.
struct Gallery {
    Gallery()
    {
        window.setWindowTitle(QStringLiteral("Numeric entry and form widgets"));
        auto *grid = new QGridLayout(&window);
        int row = 0;
        auto add = [&](const QString &caption, QWidget *field) {
            grid->addWidget(new QLabel(caption, &window), row, 0);
            grid->addWidget(field, row, 1);
            ++row;
        };

        auto *depth = new QNumEntry(&window);
        depth->setSuffix(QStringLiteral(" mm"));
        depth->setMinMax(0, 100000, 0.1f, 2, QNumEntry::Millimetres);
        depth->setValue(1234.5f);
        add(QStringLiteral("Depth:"), depth);
        auto *width = new QNumEntry(&window);
        const QString inches = QStringLiteral(" in");
        width->setUnits(QNumEntry::Inches, &inches);
        width->setValue(10.0f, QNumEntry::Millimetres);
        add(QStringLiteral("Width:"), width);
        auto *percent = new QNumEntry(&window);
        percent->setPercentTextAllowed(true);
        percent->setPercentScale(0.06);
        percent->setValue(50.0f, QNumEntry::Percent);
        add(QStringLiteral("Pass depth:"), percent);

        auto *xy = new QXYControl(&window, nullptr);
        xy->setText(QStringLiteral("X"), QStringLiteral("Y"));
        xy->setUnits(QNumEntry::Millimetres);
        xy->setValue(12.5f, 40.0f, QNumEntry::Millimetres);
        add(QStringLiteral("Position:"), xy);
        auto *numEdit = new QNumEdit(&window, nullptr);
        numEdit->setText(QStringLiteral("Scale"));
        numEdit->setValue(1.5f);
        add(QStringLiteral("Labelled edit:"), numEdit);

        auto *smart = new SmartDoubleSpinBox(&window);
        smart->setRange(0, 99999);
        smart->setDecimals(1);
        smart->setValue(12345.5);
        add(QStringLiteral("Smart spin box:"), smart);
        auto *expression = new ExpressionSpinBox(&window);
        expression->setRange(0, 10000);
        expression->setValue(1500);
        auto *adornment
            = new SpinBoxAdornment(expression, window.style()->standardIcon(QStyle::SP_MediaPlay));
        adornment->setUnits({ QStringLiteral("mm/min"), QStringLiteral("in/min") }, 0);
        add(QStringLiteral("Feed:"), expression);
        auto *plain = new CZSpinBox(&window);
        plain->setValue(3.25);
        add(QStringLiteral("Spin box:"), plain);

        auto *range = new RangeSlider(&window);
        range->setRange(0, 400);
        range->setRanges({ { 0, 99 }, { 100, 249 }, { 250, 400 } });
        range->setValue(120);
        add(QStringLiteral("Job progress:"), range);
        auto *minMax = new MinMaxSlider(&window);
        minMax->setRange(0, 255);
        minMax->setShowHandles(true);
        minMax->setValues(60, 190);
        add(QStringLiteral("Thresholds:"), minMax);

        auto *combo = new QDynamicComboBox(&window);
        combo->addItem(QStringLiteral("/dev/ttyUSB0"));
        add(QStringLiteral("Port:"), combo);
        auto *toggles
            = new ToggleButtonGroup({ window.style()->standardIcon(QStyle::SP_ArrowLeft),
                                      window.style()->standardIcon(QStyle::SP_ArrowUp),
                                      window.style()->standardIcon(QStyle::SP_ArrowRight) },
                                    &window);
        toggles->SetChecked(1);
        add(QStringLiteral("Alignment:"), toggles);
        add(QStringLiteral("Hot key:"),
            new QKeySequenceEditCustom(QKeySequence(QStringLiteral("Ctrl+Shift+S")), &window));
        auto *clickable = new ClickableLabel(&window);
        clickable->setText(QStringLiteral("Click to edit"));
        add(QStringLiteral("Clickable:"), clickable);

        auto *frame = new QExpandingFrame(&window, true);
        frame->setText(QStringLiteral("Options"));
        frame->addWidget(new QLabel(QStringLiteral("Ramp in over 2 mm")));
        grid->addWidget(frame, row++, 0, 1, 2);
        auto *tree = new QDragTreeWidget(&window);
        tree->setHeaderLabel(QStringLiteral("Operations"));
        for (const char *name : { "Profile", "Pocket", "Drill" })
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(name))));
        tree->setMaximumHeight(90);
        grid->addWidget(tree, row++, 0, 1, 2);
        save = new QToolButton(&window);
        save->setText(QStringLiteral("Save"));
        save->setToolButtonStyle(Qt::ToolButtonTextOnly);
        save->setMinimumWidth(120);
        add(QStringLiteral("Saving:"), save);
    }

    QWidget window;
    QToolButton *save = nullptr;
};

class WidgetGalleryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_palette = QApplication::palette();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The application's theme is left as it was; only the palette and the
    // icon colours were borrowed.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        QApplication::setPalette(m_palette);
        if (Globs::Theme()->isApplied())
            Globs::Theme()->applyTheme();
    }

    QImage shoot(Core_Theme::ColorScheme scheme, const QString &name)
    {
        Core_Theme theme(scheme);
        theme.applyTheme();
        Gallery gallery;
        gallery.window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&gallery.window));
        ProjectProgressButton progress(gallery.save, theme.color(QPalette::Mid, QPalette::Active));
        progress.SetRemaining(0.4);
        const QImage image = gallery.window.grab().toImage();
        const QString file = screensFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        return image;
    }

private:
    QPalette m_palette;
};

TEST_F(WidgetGalleryTest, SavesTheFormLightAndDark)
{
    const QImage light = shoot(Core_Theme::Light, QStringLiteral("widgets-light.png"));
    const QImage dark = shoot(Core_Theme::Dark, QStringLiteral("widgets-dark.png"));
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    // The window's corner shows the theme's window colour.
    EXPECT_GT(light.pixelColor(2, 2).lightness(), dark.pixelColor(2, 2).lightness());
}

} // namespace
