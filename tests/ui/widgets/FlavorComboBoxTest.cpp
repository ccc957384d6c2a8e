#include "ui/widgets/FlavorComboBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

TEST(FlavorComboBoxTest, OffersTheMenuFlavours)
{
    QComboBox box;
    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    FillFlavorComboBox(&box, GCodeFlavor_Marlin);
    EXPECT_EQ(box.count(), 20);
    EXPECT_EQ(box.currentIndex(), 6);
    EXPECT_EQ(box.currentText(), "Marlin");
    EXPECT_EQ(box.currentData().toInt(), GCodeFlavor_Marlin);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(box.signalsBlocked());
}

TEST(FlavorComboBoxTest, UnofferedFlavourIsUnknown)
{
    QComboBox box;
    box.blockSignals(true);
    FillFlavorComboBox(&box, GCodeFlavor_WeCreat);
    EXPECT_TRUE(box.signalsBlocked()); // restored to what it was
    ASSERT_EQ(box.count(), 21);
    EXPECT_EQ(box.currentIndex(), 20);
    EXPECT_EQ(box.currentText(), "(unknown)");
    EXPECT_EQ(box.currentData().toInt(), GCodeFlavor_WeCreat);
}
