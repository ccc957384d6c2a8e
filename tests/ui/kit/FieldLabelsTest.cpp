// Field labels that follow the style, and the hot-key editor's styles.
#include "ui/kit/FieldLabels.h"
#include "ui/kit/QKeySequenceEditCustom.h"

#include "../../support/TestSupport.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"
#include "ui/widgets/QNumEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

namespace {

class FieldLabelsTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        Globs::Style()->clearStyleSheet();
        OstraneTest::TempFolderTest::TearDown();
    }

    void loadStyle(const char *features)
    {
        const QString file = writeFile(QStringLiteral("labels.vsstyle"),
                                       QByteArray(R"({"Name": "Labels", "Features": {)") + features
                                           + "}}STYLEBEGIN");
        ASSERT_TRUE(Globs::Style()->loadStyleSheet(file));
    }

    QLabel *label(QGridLayout *grid, const QString &text, int row, int column,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
        auto *l = new QLabel(text, &form);
        l->setAlignment(alignment);
        grid->addWidget(l, row, column);
        return l;
    }

    QWidget form;
};

TEST_F(FieldLabelsTest, RightAlignsCaptionsOfFieldsAndRestoresThem)
{
    auto *grid = new QGridLayout(&form);
    QLabel *speed = label(grid, QStringLiteral("Speed:"), 0, 0);
    grid->addWidget(new QNumEntry(&form), 0, 1);
    QLabel *top = label(grid, QStringLiteral("Notes:"), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(new QLineEdit(&form), 1, 1);
    QLabel *withIcon = label(grid, QStringLiteral("Port:"), 2, 0);
    auto *icon = new QLabel(&form);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::red);
    icon->setPixmap(pixmap);
    grid->addWidget(icon, 2, 1);
    grid->addWidget(new QLineEdit(&form), 2, 2);
    QLabel *beforeText = label(grid, QStringLiteral("Mode:"), 3, 0);
    label(grid, QStringLiteral("fixed"), 3, 1);
    QLabel *last = label(grid, QStringLiteral("Last:"), 4, 2);
    QLabel *picture = label(grid, QStringLiteral("<img src=\"x.png\"> Feed:"), 5, 0);
    grid->addWidget(new QLineEdit(&form), 5, 1);

    FieldLabels::install();
    FieldLabels::install();
    loadStyle(R"("FieldLabelsRight": true)");
    form.show(); // a window's Show aligns its labels
    EXPECT_EQ(speed->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(top->alignment(), Qt::AlignRight | Qt::AlignTop) << "keeps its vertical place";
    EXPECT_EQ(withIcon->alignment(), Qt::AlignRight | Qt::AlignVCenter) << "an icon in between";
    EXPECT_EQ(beforeText->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(last->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(picture->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_TRUE(speed->property("fieldLabelOrigAlignment").isValid());

    loadStyle(R"("FieldLabelsLeft": true)");
    FieldLabels::apply(&form);
    EXPECT_EQ(speed->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    // A style with neither feature: the next StyleChange restores every label.
    loadStyle(R"("DockTabsOnTop": true)");
    QEvent change(QEvent::StyleChange);
    QApplication::sendEvent(&form, &change);
    EXPECT_EQ(speed->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(top->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_FALSE(speed->property("fieldLabelOrigAlignment").isValid());
}

TEST(KeySequenceEditCustomTest, StyledByFocus)
{
    // The sheets resolve against the application theme, which no earlier
    // test need have loaded.
    if (!Globs::Theme()->isLoaded())
        ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Light));
    Core_Style *style = Globs::Style();
    Core_Theme *before = style->theme();
    style->setTheme(Globs::Theme());
    const QString active = style->getStyleSheet(QStringLiteral("KeySeqEditActive"));
    const QString inactive = style->getStyleSheet(QStringLiteral("KeySeqEditInactive"));
    ASSERT_FALSE(inactive.isEmpty());
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *editor = new QKeySequenceEditCustom(QKeySequence(QStringLiteral("Ctrl+S")), &window);
        other->move(0, 40);
        ASSERT_NE(editor->innerLineEdit(), nullptr);
        EXPECT_EQ(editor->styleSheet(), inactive);
        EXPECT_EQ(editor->innerLineEdit()->styleSheet(), inactive);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        EXPECT_EQ(editor->styleSheet(), active);
        other->setFocus();
        EXPECT_EQ(editor->styleSheet(), inactive);
        EXPECT_EQ(editor->keySequence(), QKeySequence(QStringLiteral("Ctrl+S")));
    }
    style->setTheme(before);
}

} // namespace
