#include "ui/mainwindow/EditWindow.h"

#include "../../undo/UndoTestWorld.h"

#include "core/Engine.h"
#include "settings/Preferences.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

namespace {

// Prints through the print seam to a PDF, which poppler's pdftoppm renders
// at 254 dots per inch: ten pixels a millimetre.
class EditWindowPrintTest : public UndoTestWorld::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        ENG.workspace.SetWorkpieceSize(Point2(400, 200));
        ENG.workspace.ShowWorkpieceView();
        canvas = std::make_unique<EditWindow>(nullptr);
        canvas->resize(1000, 500);
        m_saved = EditWindow::s_printChooser;
        pdf = path(QStringLiteral("print.pdf"));
        EditWindow::s_printChooser = [this](QPrinter &printer, QWidget *parent, bool selection) {
            ++asked;
            return EditWindow::PdfChooser(pdf)(printer, parent, selection) && accept;
        };
    }
    void TearDown() override
    {
        EditWindow::s_printChooser = m_saved;
        canvas.reset();
        World::TearDown();
    }

    // The printed page as an image, and the box of its dark pixels.
    QImage renderPdf()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (program.isEmpty()) {
            ADD_FAILURE() << "pdftoppm is missing: install the Debian package poppler-utils";
            return QImage();
        }
        const QString prefix = path(QStringLiteral("page"));
        QProcess run;
        // Hairlines drawn solid and without antialiasing, one pixel at least.
        run.start(program,
                  { QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                    QStringLiteral("-thinlinemode"), QStringLiteral("solid"),
                    QStringLiteral("-aaVector"), QStringLiteral("no"),
                    QStringLiteral("-singlefile"), pdf, prefix });
        EXPECT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    }
    static QRect inkBox(const QImage &image, int threshold = 200)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            const uchar *row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] < threshold)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

    std::unique_ptr<EditWindow> canvas;
    QString pdf;
    int asked = 0;
    bool accept = true;

private:
    EditWindow::PrintChooser m_saved;
};

TEST_F(EditWindowPrintTest, AnEmptyProjectOpensNoDialog)
{
    EXPECT_FALSE(canvas->Print(false));
    EXPECT_EQ(asked, 0);
}

TEST_F(EditWindowPrintTest, ACancelledDialogLeavesTheViewAlone)
{
    addRect(0, 0, 100, 50);
    canvas->ZoomRelative(3);
    const float zoom = canvas->Zoom();
    accept = false;
    EXPECT_FALSE(canvas->Print(false));
    EXPECT_EQ(asked, 1);
    EXPECT_FLOAT_EQ(canvas->Zoom(), zoom);
}

TEST_F(EditWindowPrintTest, ADesignThatFitsPrintsAtTrueSizeMirroredWithTheDevice)
{
    addRect(0, 0, 100, 50);
    addRect(5, 20, 10, 10); // a mark near the left edge
    canvas->ZoomRelative(3);
    const float zoom = canvas->Zoom();
    ASSERT_TRUE(canvas->Print(false));
    EXPECT_FLOAT_EQ(canvas->Zoom(), zoom);
    QImage page = renderPdf();
    ASSERT_FALSE(page.isNull());
    QRect box = inkBox(page);
    EXPECT_NEAR(box.width(), 1000, 2);
    EXPECT_NEAR(box.height(), 500, 2);
    const int middleRow = box.top() + 250;
    auto darkNear = [&](int x, int y) {
        for (int dx = -2; dx <= 2; ++dx)
            if (page.pixelColor(x + dx, y).lightness() < 200)
                return true;
        return false;
    };
    EXPECT_TRUE(darkNear(box.left() + 50, middleRow)); // the mark's left side at 5 mm
    EXPECT_FALSE(darkNear(box.right() - 50, middleRow));

    prefs().MirrorX = true;
    ASSERT_TRUE(canvas->Print(false));
    page = renderPdf();
    box = inkBox(page);
    EXPECT_NEAR(box.width(), 1000, 2);
    EXPECT_TRUE(darkNear(box.right() - 50, middleRow));
    EXPECT_FALSE(darkNear(box.left() + 50, middleRow));
}

TEST_F(EditWindowPrintTest, ALargeDesignIsScaledDownToFitAndHiddenLayersStayOff)
{
    addRect(0, 0, 1000, 100);
    addRect(2000, 2000, 10, 10, 2);
    layer(2)->hidden = true;
    ASSERT_TRUE(canvas->Print(false));
    const QImage page = renderPdf();
    ASSERT_FALSE(page.isNull());
    const QRect box = inkBox(page);
    // The shape on the hidden layer is neither printed nor fitted.
    EXPECT_LT(box.width(), page.width());
    EXPECT_NEAR(double(box.width()) / box.height(), 10.0, 0.2);
}

} // namespace
