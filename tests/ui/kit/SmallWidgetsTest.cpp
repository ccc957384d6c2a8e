// The reporting line edit, plain-text pasting, the eliding label and the
// lightness inversion of pictures.
#include "ui/kit/CZLineEdit.h"
#include "ui/kit/CZTextEdit.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/LuminanceInvertPixmap.h"
#include "ui/kit/ModelessDialog.h"

#include "../../support/CapturedLog.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolTip>
#include <QTest>
#include <QTextCursor>

#include <iterator>

namespace {

TEST(CZLineEditTest, ReportsEachChangeWithItsCauseOnlyWithAValidator)
{
    CZLineEdit edit(nullptr);
    QSignalSpy changed(&edit, &CZLineEdit::lineEditChanged);
    edit.setText(QStringLiteral("x"));
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("y"));
    EXPECT_EQ(changed.count(), 0); // no validator, no reports

    edit.validator = [](const QString &text) { return text.size() <= 3; };
    edit.setText(QStringLiteral("xy"));
    EXPECT_EQ(changed.count(), 0); // the same text: nothing
    edit.setText(QStringLiteral("long"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.at(0).at(0).toBool());
    EXPECT_EQ(changed.at(0).at(1).value<CZLineEdit::Event>(), CZLineEdit::TextSet);

    edit.setText(QStringLiteral("ab"));
    changed.clear();
    QTest::keyClick(&edit, Qt::Key_C);
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(1).value<CZLineEdit::Event>(), CZLineEdit::TextEdited);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_EQ(changed.at(1).at(1).value<CZLineEdit::Event>(), CZLineEdit::EditingFinished);
}

class CZTextEditTest : public testing::Test {
protected:
    void paste(const QMimeData &data) { edit.insertFromMimeDataForTest(&data); }

    struct Edit : CZTextEdit {
        void insertFromMimeDataForTest(const QMimeData *data) { insertFromMimeData(data); }
    } edit;
};

TEST_F(CZTextEditTest, PastesPlainTextWithTabsToTheNextStop)
{
    QMimeData text;
    text.setText(QStringLiteral("a\tb\n\tc"));
    paste(text);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a   b\n    c"));

    edit.setPlainText(QStringLiteral("xy"));
    QTextCursor end = edit.textCursor();
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    QMimeData tab;
    tab.setText(QStringLiteral("\t!"));
    paste(tab); // column 2: two spaces to the stop
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("xy  !"));
}

TEST_F(CZTextEditTest, PastesNothingFromAPictureOrRichTextWithoutPlainText)
{
    QMimeData picture;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    picture.setImageData(image);
    paste(picture);
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b>"));
    rich.removeFormat(QStringLiteral("text/plain"));
    paste(rich);
    EXPECT_EQ(edit.toPlainText(), QString());
    EXPECT_TRUE(edit.document()->isEmpty());
}

TEST(ElidedLabelTest, ShortensOnlyPlainOneLineText)
{
    ElidedLabel label(QStringLiteral("A rather long text that will not fit"));
    label.resize(40, 20);
    EXPECT_TRUE(label.isElided());
    EXPECT_LT(label.minimumSizeHint().width(), QLabel(label.text()).minimumSizeHint().width());
    label.setWordWrap(true);
    EXPECT_FALSE(label.isElided());
    label.setWordWrap(false);
    label.setText(QStringLiteral("<b>A rather long rich text that will not fit</b>"));
    EXPECT_FALSE(label.isElided());
    label.setTextFormat(Qt::PlainText);
    EXPECT_TRUE(label.isElided());
    label.setElideMode(Qt::ElideNone);
    EXPECT_FALSE(label.isElided());
}

TEST(ElidedLabelTest, ShowsTheWholeTextAsToolTipUnlessItHasItsOwn)
{
    ElidedLabel label(QStringLiteral("A rather long text that will not fit"));
    label.resize(40, 20);
    label.show();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QCoreApplication::sendEvent(&label, &help));
    EXPECT_EQ(QToolTip::text(), label.text());
    QToolTip::hideText();

    label.setToolTip(QStringLiteral("Own tip"));
    QHelpEvent again(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&label, &again);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Own tip"));
    QToolTip::hideText();
}

TEST(ModelessDialogTest, LogsShowingAndDestruction)
{
    CapturedLog log;
    {
        ModelessDialog dialog(nullptr);
        dialog.move(7, 9);
        dialog.show();
        EXPECT_EQ(log.count(QStringLiteral("ModelessDialog Show")), 1);
    }
    EXPECT_EQ(log.count(QStringLiteral("ModelessDialog Destroy")), 1);
}

TEST(LuminanceInvertPixmapTest, InvertsLightnessKeepsHueAndNearlyTransparentPixels)
{
    EXPECT_FALSE(LuminanceInvertPixmap::invertLuminance(nullptr));

    struct Case {
        const char *name;
        QColor in;
        QColor expected;
    };
    const Case cases[] = {
        { "white to black", QColor(255, 255, 255), QColor(0, 0, 0) },
        { "black to white", QColor(0, 0, 0), QColor(255, 255, 255) },
        { "dark red to light red", QColor(128, 0, 0), QColor(255, 127, 127) },
        { "alpha 0 kept", QColor(255, 255, 255, 0), QColor(255, 255, 255, 0) },
        { "alpha 5 kept", QColor(10, 20, 30, 5), QColor(10, 20, 30, 5) },
        { "alpha 6 inverted", QColor(255, 255, 255, 6), QColor(0, 0, 0, 6) },
    };
    QImage image(int(std::size(cases)), 1, QImage::Format_ARGB32);
    for (int i = 0; i < image.width(); ++i)
        image.setPixelColor(i, 0, cases[i].in);
    ASSERT_TRUE(LuminanceInvertPixmap::invertLuminance(&image));
    int ran = 0;
    for (int i = 0; i < image.width(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QColor out = image.pixelColor(i, 0);
        EXPECT_NEAR(out.red(), cases[i].expected.red(), 1);
        EXPECT_NEAR(out.green(), cases[i].expected.green(), 1);
        EXPECT_NEAR(out.blue(), cases[i].expected.blue(), 1);
        EXPECT_EQ(out.alpha(), cases[i].expected.alpha());
        ++ran;
    }
    EXPECT_EQ(ran, 6);

    const QColor grey = LuminanceInvertPixmap::_getInvertedColor(QColor(128, 128, 128));
    EXPECT_NEAR(grey.red(), 127, 1);
    QPixmap pixmap(2, 2);
    pixmap.fill(Qt::white);
    EXPECT_EQ(LuminanceInvertPixmap::invertLuminanceCopy(pixmap).toImage().pixelColor(1, 1),
              QColor(Qt::black));
}

} // namespace
