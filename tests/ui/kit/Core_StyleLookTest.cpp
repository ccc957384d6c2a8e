// The built-in style files over their themes: they load with the features
// and themes they promise, every placeholder and picture they name exists,
// the toolkit parses the sheets, and a sample form is drawn in both styles,
// light and dark, into PNGs under the build folder for a reviewer to see.
#include "ui/kit/Core_Style.h"

#include "CapturedLog.h"
#include "TestSupport.h"
#include "core/Core_Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct BuiltInStyle {
    const char *file;
    const char *name;
    const char *shortName;
    bool polish;
    const char *light;
    const char *dark;
};

const BuiltInStyle kStyles[] = {
    { ":/res/styles/Clean.vsstyle", "Modern Style", "modern", false,
      ":/res/themes/clean_light.json", ":/res/themes/clean_dark.json" },
    { ":/res/styles/Accessible.vsstyle", "Accessible Style", "accessible", true,
      ":/res/themes/accessible_light.json", ":/res/themes/accessible_dark.json" },
};

QString shotFolder()
{
    const QByteArray build = qgetenv("OSTRANE_BUILD_DIR");
    const QString base = build.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(build);
    const QString folder = base + QStringLiteral("/style-shots");
    QDir().mkpath(folder);
    return folder;
}

// Every url(...) of a sheet.
QStringList urlsOf(const QString &sheet)
{
    static const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    QStringList out;
    for (const QRegularExpressionMatch &m : url.globalMatch(sheet))
        out << m.captured(1).trimmed();
    out.removeDuplicates();
    return out;
}

// A settings-like form with most kinds of control, one of each state.
struct SampleForm {
    SampleForm()
    {
        auto *layout = new QVBoxLayout(&window);
        auto *tabs = new QTabWidget;
        auto *page = new QWidget;
        tabs->addTab(page, QStringLiteral("Machine"));
        tabs->addTab(new QWidget, QStringLiteral("Laser"));
        tabs->addTab(new QWidget, QStringLiteral("Camera"));
        auto *pageLayout = new QHBoxLayout(page);

        auto *group = new QGroupBox(QStringLiteral("Spindle"));
        auto *form = new QFormLayout(group);
        auto *name = new QLineEdit(QStringLiteral("Router 3020"));
        form->addRow(QStringLiteral("Name"), name);
        auto *speed = new QDoubleSpinBox;
        speed->setRange(0, 24000);
        speed->setValue(12000);
        form->addRow(QStringLiteral("Speed"), speed);
        auto *plain = new QDoubleSpinBox;
        plain->setButtonSymbols(QAbstractSpinBox::NoButtons);
        plain->setValue(2.5);
        form->addRow(QStringLiteral("Pause"), plain);
        auto *flavour = new QComboBox;
        flavour->addItems({ QStringLiteral("GRBL"), QStringLiteral("Marlin") });
        form->addRow(QStringLiteral("Flavour"), flavour);
        auto *disabled = new QLineEdit(QStringLiteral("not editable"));
        disabled->setEnabled(false);
        form->addRow(QStringLiteral("Port"), disabled);
        pageLayout->addWidget(group);

        auto *options = new QGroupBox(QStringLiteral("Options"));
        auto *optionsLayout = new QVBoxLayout(options);
        auto *on = new QCheckBox(QStringLiteral("Home on connect"));
        on->setChecked(true);
        optionsLayout->addWidget(on);
        optionsLayout->addWidget(new QCheckBox(QStringLiteral("Air assist")));
        auto *off = new QCheckBox(QStringLiteral("Rotary (disabled)"));
        off->setEnabled(false);
        optionsLayout->addWidget(off);
        auto *metric = new QRadioButton(QStringLiteral("Millimetres"));
        metric->setChecked(true);
        optionsLayout->addWidget(metric);
        optionsLayout->addWidget(new QRadioButton(QStringLiteral("Inches")));
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setValue(60);
        optionsLayout->addWidget(slider);
        auto *progress = new QProgressBar;
        progress->setValue(42);
        optionsLayout->addWidget(progress);
        pageLayout->addWidget(options);

        auto *list = new QListWidget;
        list->addItems({ QStringLiteral("Profile A"), QStringLiteral("Profile B"),
                         QStringLiteral("Profile C") });
        list->setCurrentRow(1);
        list->setMaximumHeight(70);
        layout->addWidget(tabs);
        layout->addWidget(list);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(QStringLiteral("Cancel"));
        buttons->addWidget(cancel);
        auto *off2 = new QPushButton(QStringLiteral("Disabled"));
        off2->setEnabled(false);
        buttons->addWidget(off2);
        create = new QPushButton(QStringLiteral("Create"));
        create->setObjectName(QStringLiteral("pbCreate"));
        buttons->addWidget(create);
        layout->addLayout(buttons);
        window.resize(640, 420);
    }
    QWidget window;
    QPushButton *create = nullptr;
};

class CoreStyleLookTest : public OstraneTest::TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        // The widget pictures are themed vector icons drawn by our icon
        // engine plug-in, which the build puts beside the tests.
        const QByteArray build = qgetenv("OSTRANE_BUILD_DIR");
        if (!build.isEmpty())
            QCoreApplication::addLibraryPath(QString::fromLocal8Bit(build) + "/plugins");
    }
    void TearDown() override
    {
        m_style.clearStyleSheet();
        TempFolderTest::TearDown();
    }
    Core_Style m_style;
};

TEST_F(CoreStyleLookTest, BuiltInStylesLoadWithTheirFeaturesAndThemes)
{
    for (const BuiltInStyle &s : kStyles) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(Core_Style::loadStyleSheetName(s.file), s.name);
        ASSERT_TRUE(m_style.loadStyleSheet(s.file));
        EXPECT_EQ(m_style.styleName(), s.name);
        EXPECT_EQ(m_style.ThemePathLight(), s.light);
        EXPECT_EQ(m_style.ThemePathDark(), s.dark);
        EXPECT_TRUE(QFile::exists(m_style.ThemePathLight()));
        EXPECT_TRUE(QFile::exists(m_style.ThemePathDark()));
        for (const char *feature :
             { Core_Style::FeatureDockTabsOnTop, Core_Style::FeatureTabsReplaceDockTitles,
               Core_Style::FeatureDockTabIcons, Core_Style::FeatureSoftLayerPalette,
               Core_Style::FeatureToastNotifications, Core_Style::FeatureDragTabsToFloat,
               Core_Style::FeatureThemedFloatingDockTitles, Core_Style::FeatureFieldLabelsRight,
               Core_Style::FeatureTabCloseFirst, Core_Style::FeatureBrandMenuTriangles })
            EXPECT_TRUE(m_style.hasFeature(feature)) << feature;
        EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureDockTabsOnSide));
        EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureFieldLabelsLeft));
        EXPECT_EQ(m_style.hasFeature("GradientDockTabs"), !s.polish);
        EXPECT_EQ(m_style.hasFeature(Core_Style::FeatureEnableEventPolish), s.polish);
        EXPECT_EQ(m_style.hasEventPolishFilter(), s.polish);
    }
    // Accessible, then Modern: the filter comes and goes.
    ASSERT_TRUE(m_style.loadStyleSheet(kStyles[1].file));
    EXPECT_TRUE(m_style.hasEventPolishFilter());
    ASSERT_TRUE(m_style.loadStyleSheet(kStyles[0].file));
    EXPECT_FALSE(m_style.hasEventPolishFilter());
}

TEST_F(CoreStyleLookTest, EveryPictureTheSheetsNameExists)
{
    QStringList sheets { Core_Style::_global_style_classic };
    for (const BuiltInStyle &s : kStyles) {
        QFile file(s.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << s.file;
        sheets << QString::fromUtf8(file.readAll());
    }
    int checked = 0;
    for (const QString &sheet : sheets) {
        for (const QString &url : urlsOf(sheet)) {
            EXPECT_TRUE(QFile::exists(url)) << url.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/icons/icoToolbarExtHorizontal_128.png")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/icons/icoToolbarExtVertical_128.png")));
}

TEST_F(CoreStyleLookTest, SampleFormInBothStylesLightAndDark)
{
    const QString folder = shotFolder();
    int shots = 0;
    for (const BuiltInStyle &s : kStyles) {
        for (const bool dark : { false, true }) {
            SCOPED_TRACE(testing::Message() << s.name << (dark ? " dark" : " light"));
            m_style.setTheme(nullptr); // the previous round's theme is gone
            ASSERT_TRUE(m_style.loadStyleSheet(s.file));
            Core_Theme theme(dark ? m_style.ThemePathDark() : m_style.ThemePathLight());
            ASSERT_TRUE(theme.isLoaded());
            ASSERT_EQ(theme.schemeType() == Core_Theme::Dark, dark);
            m_style.setTheme(&theme);
            const QString sheet = m_style.getStyleSheet();
            ASSERT_NE(sheet, Core_Style::_global_style_classic);
            EXPECT_FALSE(sheet.contains(QLatin1Char('$')))
                << sheet.mid(sheet.indexOf(QLatin1Char('$')) - 40, 80).toStdString();

            // Applied, so the icon engine draws the widget pictures in its colours.
            const QPalette appPalette = QGuiApplication::palette();
            theme.applyTheme();
            CapturedLog log;
            SampleForm form;
            form.window.setPalette(theme.palette());
            form.window.setStyleSheet(sheet);
            form.window.ensurePolished();
            const QImage image = form.window.grab().toImage();
            ASSERT_FALSE(image.isNull());
            for (const QString &line : log.lines())
                EXPECT_FALSE(line.contains(QStringLiteral("parse"), Qt::CaseInsensitive))
                    << line.toStdString();

            // The default button is drawn in the brand colour.
            const QRect create = form.create->geometry();
            QColor brand;
            ASSERT_TRUE(theme.color(QStringLiteral("BrandColorBase"), brand));
            const QColor seen = image.pixelColor(create.left() + 5, create.center().y());
            EXPECT_EQ(seen.rgb(), brand.rgb()) << seen.name().toStdString();

            const QString file = QStringLiteral("%1/%2-%3.png")
                                     .arg(folder, QLatin1String(s.shortName),
                                          QLatin1String(dark ? "dark" : "light"));
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            ++shots;
            m_style.setTheme(nullptr);
            QGuiApplication::setPalette(appPalette);
        }
    }
    EXPECT_EQ(shots, 4);
}

} // namespace
