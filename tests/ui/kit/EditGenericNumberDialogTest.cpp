#include "ui/kit/EditGenericNumberDialog.h"

#include "MessageResponder.h"
#include "ui/kit/Core_Prompt.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

TEST(EditGenericNumberDialogTest, AsksForOneNumber)
{
    EditGenericNumberDialog dialog;
    auto *caption = dialog.findChild<QLabel *>(QStringLiteral("lblNumberLabel"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_TRUE(caption && buttons);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("EditGenericNumberDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(caption->text(), QStringLiteral("Label"));
    dialog.SetLabel(QStringLiteral("Depth:"));
    EXPECT_EQ(caption->text(), QStringLiteral("Depth:"));

    dialog.SetMinMax(0, 10);
    dialog.SetValue(1.26f);
    EXPECT_FLOAT_EQ(dialog.GetValue(), 1.3f) << "one decimal";
    dialog.SetValue(25.0f);
    EXPECT_FLOAT_EQ(dialog.GetValue(), 10.0f);

    buttons->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// As a caller asks: the value changes only when the user accepts.
void askDepth(double &depth)
{
    EditGenericNumberDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Cut Depth"));
    dialog.SetLabel(QStringLiteral("Depth:"));
    dialog.SetMinMax(0, 50);
    dialog.SetValue(float(depth));
    if (Core_Prompt::RunModal(&dialog) == QDialog::Accepted)
        depth = dialog.GetValue();
}

// The user replaces the shown value by typing, then presses OK or Cancel.
std::function<void(QDialog &)> typeThenPress(QString typed, QDialogButtonBox::StandardButton press,
                                             QString *shown)
{
    return [typed, press, shown](QDialog &dialog) {
        auto *spin = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sbValue"));
        auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(spin && buttons);
        *shown = spin->text();
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, typed);
        QTest::mouseClick(buttons->button(press), Qt::LeftButton);
    };
}

TEST(EditGenericNumberDialogTest, RunsThroughThePromptServiceAndKeepsTheValueOnCancel)
{
    OstraneTest::MessageResponder responder;
    QString shown;
    double depth = 2.5;
    responder.AnswerDialog(QStringLiteral("Cut Depth"),
                           typeThenPress(QStringLiteral("7.4"), QDialogButtonBox::Ok, &shown));
    askDepth(depth);
    EXPECT_EQ(shown, QStringLiteral("2.5"));
    EXPECT_NEAR(depth, 7.4, 1e-6);

    responder.AnswerDialog(QStringLiteral("Cut Depth"),
                           typeThenPress(QStringLiteral("12"), QDialogButtonBox::Cancel, &shown));
    askDepth(depth);
    EXPECT_EQ(shown, QStringLiteral("7.4"));
    EXPECT_NEAR(depth, 7.4, 1e-6) << "cancel keeps the value";

    // Typing beyond the range stops at the maximum, as the field allows.
    responder.AnswerDialog(QStringLiteral("Cut Depth"),
                           typeThenPress(QStringLiteral("75"), QDialogButtonBox::Ok, &shown));
    askDepth(depth);
    EXPECT_NEAR(depth, 7.0, 1e-6) << "the 5 does not fit below 50";

    EXPECT_EQ(responder.Dialogs(), QStringList(3, QStringLiteral("Cut Depth")));
    EXPECT_EQ(responder.PendingAnswers(), 0);
    EXPECT_TRUE(responder.Unexpected().isEmpty());
}

} // namespace
