#include "operations/OperationValueNames.h"

#include "operations/Cut_Kinds.h"

#include <gtest/gtest.h>

#include <memory>

// Every coded field of every kind has a name for its value in a new
// operation, and names and values map both ways.
TEST(OperationValueNamesTest, NamesCoverTheCodedFields)
{
    const char *const kinds[] = { "Profile", "Chamfer", "Drill", "DogBoneSlot", "Pocket", "Flute" };
    int coded = 0;
    for (const char *kind : kinds) {
        std::unique_ptr<CutSetting> op(CutSetting::fromType(QString::fromLatin1(kind)));
        const OperationSchema &schema = op->GetSchema();
        for (auto it = schema.cbegin(); it != schema.cend(); ++it) {
            if (!Core_OperationValueNames::IsCoded(it.key()))
                continue;
            const int value = it.value()->ToVariant(op.get()).toInt();
            const QString name = Core_OperationValueNames::Name(it.key(), value);
            EXPECT_FALSE(name.isEmpty()) << kind << " " << it.key().toStdString();
            int back = -99;
            EXPECT_TRUE(Core_OperationValueNames::Value(it.key(), name, back));
            EXPECT_EQ(back, value);
            ++coded;
        }
    }
    EXPECT_GE(coded, 14);
    EXPECT_EQ(Core_OperationValueNames::Name(QStringLiteral("drillRetractType"), 1),
              QStringLiteral("above_cut"));
    EXPECT_TRUE(Core_OperationValueNames::Name(QStringLiteral("style"), 7).isEmpty());
    int unused = 0;
    EXPECT_FALSE(Core_OperationValueNames::Value(QStringLiteral("feedRate"),
                                                 QStringLiteral("climb"), unused));
    EXPECT_FALSE(Core_OperationValueNames::Value(QStringLiteral("cutDirection"),
                                                 QStringLiteral("Climb"), unused));
}
