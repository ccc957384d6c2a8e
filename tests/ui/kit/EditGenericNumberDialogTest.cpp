#include "ui/kit/EditGenericNumberDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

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

} // namespace
