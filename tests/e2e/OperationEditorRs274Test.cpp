// A pocket set up in the real operation editor, generated and written as a
// job, read back by LinuxCNC's interpreter: the depth typed as a share of
// the stock is the depth the machine reaches, in the passes typed.

#include "EndToEndKit.h"

#include "cnc/ui/CNCOperationDialog.h"
#include "cnc/ui/CNCOperationWidget.h"
#include "core/Globs.h"
#include "operations/Cut_Pocket.h"
#include "ui/widgets/QNumEntry.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {

using namespace EndToEnd;

class OperationEditorRs274Test : public ToolpathFixture {
protected:
    void SetUp() override
    {
        ToolpathFixture::SetUp();
        m_units = Globs::ContUnits()->type;
        Globs::ContUnits()->SetUnits(UNITS_MM_MIN);
    }
    void TearDown() override
    {
        Globs::ContUnits()->SetUnits(m_units);
        ToolpathFixture::TearDown();
    }

    static void typeInto(QNumEntry *entry, const QString &text)
    {
        QLineEdit *edit = entry->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    UNITS m_units = UNITS_MM_SEC;
};

TEST_F(OperationEditorRs274Test, HalfTheStockInThreeMillimetrePasses)
{
    project->cncSetup.maxDepth = 18.0f;
    setup.maxDepth = 18.0f;
    setup.stockWidth = 100.0f;
    setup.stockHeight = 100.0f;
    auto *pocket = addOp<Cut_Pocket>({ add(Rect(20, 20, 40, 30)) });
    pocket->tool.diameterMm = 6.0f;
    pocket->tool.index = 1;
    pocket->tool.Guid();
    pocket->stepOver = 2.4f;
    pocket->feedRate = 20.0f;
    pocket->plungeRate = 5.0f;

    CNCOperationDialog dialog;
    dialog.Init(pocket);
    typeInto(dialog.page()->neFinalDepth, QStringLiteral("50%"));
    typeInto(dialog.page()->nePassDepth, QStringLiteral("3"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << dialog.engineMessage().toStdString();
    dialog.ApplyResult(pocket);
    ASSERT_FLOAT_EQ(pocket->finalDepth, 9.0f);
    ASSERT_FLOAT_EQ(pocket->finalDepth_pcnt, 50.0f);

    generate();
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    const QByteArray program = WriteJob(*builder, "grbl");
    ASSERT_FALSE(program.isEmpty());
    const QString file = writeFile(QStringLiteral("job.ngc"), program);
    const QString tools
        = writeFile(QStringLiteral("tool.tbl"), QByteArrayLiteral("T1 P1 D6 Z0 ;\n"));
    const Canon canon = ReadRs274Canon(OstraneTest::RunRs274(path(), file, tools));
    ASSERT_FALSE(canon.moves.isEmpty()) << canon.text.toStdString();

    double deepest = 0.0;
    QSet<int> cutLevels; // µm below the surface of every cutting move
    for (const Canon::Move &move : canon.moves) {
        deepest = std::min(deepest, move.z);
        if (move.feed && move.z < -0.001)
            cutLevels.insert(int(std::lround(-move.z * 1000.0)));
    }
    EXPECT_NEAR(deepest, -9.0, 0.001);
    QList<int> levels = cutLevels.values();
    std::sort(levels.begin(), levels.end());
    // Ramps pass through the levels between; the flat passes are at 3, 6 and 9.
    for (int level : { 3000, 6000, 9000 })
        EXPECT_TRUE(cutLevels.contains(level)) << level;
    EXPECT_LE(levels.last(), 9000);
}

} // namespace
