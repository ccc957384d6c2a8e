#include "ui/mainwindow/MainWindow.h"
#include "ScreensFolder.h"

#include "TestSupport.h"
#include "cnc/ui/CNCOpWidget_Flute.h"
#include "cnc/ui/CNCOperationDialog.h"
#include "cnc/ui/CNCOperationWidget.h"
#include "core/Engine.h"
#include "document/Project.h"
#include "operations/Cut_Kinds.h"
#include "ui/operations/LayerGridChooser.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <memory>

// The operation editor of the main operation kinds and the layer chooser,
// one picture each under <build>/screens/tour.
namespace {

class TourOperationEditorTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
        m_saved = ENG.project;
        m_project.cncSetup.maxDepth = 18.0f;
        ENG.project = &m_project;
    }
    void TearDown() override
    {
        ENG.project = m_saved;
        m_window.reset();
        TempFolderTest::TearDown();
    }

    void shoot(QWidget &widget, const QString &name)
    {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        // The flute page draws its preview from a short delay after showing.
        EXPECT_TRUE(OstraneTest::waitUntil([&widget] {
            const auto *flute = widget.findChild<CNCOpWidget_Flute *>();
            return !flute || !flute->refreshPending();
        }));
        const QString file
            = OstraneTest::ScreensFolder(QStringLiteral("tour")) + QLatin1Char('/') + name;
        const QImage image = widget.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    std::unique_ptr<MainWindow> m_window;
    Project m_project;
    Project *m_saved = nullptr;
};

TEST_F(TourOperationEditorTest, EditorsOfTheMainKindsAndTheLayerChooser)
{
    struct Step {
        int kind;
        const char *file;
    };
    const Step steps[] = {
        { CutSetting::Profile, "op-editor-01-profile.png" },
        { CutSetting::Pocket, "op-editor-02-pocket.png" },
        { CutSetting::Drill, "op-editor-03-drill.png" },
        { CutSetting::VCarve, "op-editor-04-vcarve.png" },
        { CutSetting::Flute, "op-editor-05-flute.png" },
        { CutSetting::ThreadMilling, "op-editor-06-thread-milling.png" },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.file);
        std::unique_ptr<CutSetting> op(CutSetting::fromType(CutSetting::TypeToText(step.kind)));
        ASSERT_TRUE(op);
        op->tool.Guid();
        op->tool.diameterMm = 6.0f;
        if (step.kind == CutSetting::VCarve) {
            op->tool.type = cncToolDef::VBit;
            op->tool.includedAngleDegrees = 60.0f;
        }
        if (step.kind == CutSetting::ThreadMilling) {
            op->tool.type = cncToolDef::ThreadMill;
            op->tool.diameterMm = 2.5f;
            op->tool.minorDiameterMm = 1.5f;
            op->tool.threadPitchMm = 1.0f;
            op->tool.lengthMm = 20.0f;
        }
        if (step.kind == CutSetting::Flute)
            static_cast<Cut_Cnc *>(op.get())->finalDepth = 3.0f;
        CNCOperationDialog dialog(m_window.get());
        dialog.Init(op.get());
        shoot(dialog, QString::fromLatin1(step.file));
    }

    LayerGridChooser chooser(m_window.get());
    chooser.chosenIndex = 12;
    shoot(chooser, QStringLiteral("op-editor-07-layer-chooser.png"));
    EXPECT_TRUE(chooser.buttons()[12]->isChecked());
}

} // namespace
