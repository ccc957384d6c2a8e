#include "ui/kit/Core_Message.h"

#include "MessageResponder.h"
#include "TestSupport.h"
#include "core/Core_Theme.h"

#include <gtest/gtest-spi.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <iterator>

namespace {

using Core_Message::Box;

struct MessageFormCase {
    const char *name;
    std::function<int()> show; // the form's result as an int
    QStringList buttons;
    int defaultButton;
    int escapeButton;
    // The result for pressing each button in turn, then for Escape.
    QList<int> results;
};

// Every form lays out its buttons, default and Escape button as fixed, and
// turns each possible press into its documented answer.
TEST(CoreMessageTest, FormsMapEveryPressToTheirAnswer)
{
    const QString t = QStringLiteral("Title");
    const QString x = QStringLiteral("Text");
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C"),
                  d = QStringLiteral("D");
    const MessageFormCase cases[] = {
        { "ok",
          [&] { return int(Core_Message::ShowInfo(t, x, false, false, nullptr)); },
          { "OK" },
          -1,
          -1,
          { 1, 1 } },
        { "yesNoDefaultYes",
          [&] { return int(Core_Message::ShowQuestion(t, x, true, true)); },
          { "Yes", "No" },
          0,
          1,
          { 1, 0, 0 } },
        { "yesNoDefaultNo",
          [&] { return int(Core_Message::ShowMessage(t, x, true, false, nullptr)); },
          { "Yes", "No" },
          1,
          1,
          { 1, 0, 0 } },
        { "okAndAction",
          [&] { return int(Core_Message::ShowWarnWithOkAndAction(t, x, a, false)); },
          { "OK", "A" },
          1,
          0,
          { 1, 0, 1 } },
        { "twoChoices",
          [&] { return int(Core_Message::ShowErrorTwoChoices(t, x, a, b, true)); },
          { "A", "B" },
          0,
          1,
          { 1, 0, 0 } },
        { "threeChoicesDefaultSecond",
          [&] { return Core_Message::ShowWarnThreeChoices(t, x, a, b, c, 1); },
          { "A", "B", "C" },
          1,
          2,
          { 0, 1, 2, 2 } },
        { "threeChoicesNoDefault",
          [&] { return Core_Message::ShowSuccessThreeChoices(t, x, a, b, c, 5); },
          { "A", "B", "C" },
          -1,
          2,
          { 0, 1, 2, 2 } },
        { "fourChoices",
          [&] { return Core_Message::ShowWarnFourChoices(t, x, a, b, c, d, 0); },
          { "A", "B", "C", "D" },
          0,
          2,
          { 0, 1, 2, 3, 2 } },
        { "fourChoicesEmptyFourth",
          [&] {
              return Core_Message::ShowFourChoices(t, x, a, b, c, QString(), 2, QPixmap(), nullptr);
          },
          { "A", "B", "C" },
          2,
          2,
          { 0, 1, 2, 2 } },
    };
    int checked = 0;
    for (const MessageFormCase &form : cases) {
        SCOPED_TRACE(form.name);
        ASSERT_EQ(form.results.size(), form.buttons.size() + 1);
        for (int press = 0; press <= form.buttons.size(); ++press) {
            OstraneTest::MessageResponder responder;
            if (press < form.buttons.size())
                responder.Answer(t, form.buttons[press]);
            else
                responder.AnswerEscape(t);
            SCOPED_TRACE(press);
            EXPECT_EQ(form.show(), form.results[press]);
            ASSERT_EQ(responder.Shown().size(), 1);
            const Box box = responder.Shown().first();
            EXPECT_EQ(box.buttons, form.buttons);
            EXPECT_EQ(box.defaultButton, form.defaultButton);
            EXPECT_EQ(box.escapeButton, form.escapeButton);
            EXPECT_TRUE(responder.Unexpected().isEmpty());
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(CoreMessageTest, BodyIsRichOnlyWhenTheTextHoldsMarkup)
{
    struct Case {
        const char *name;
        QString title;
        QString text;
        QString body;
        bool rich;
    };
    const Case cases[] = {
        { "plain", "T", "a < b", "T\n\na < b", false },
        { "tag", "T", "a <b>bold</b>", "<h2>T </h2>a <b>bold</b>", true },
        { "lineBreak", "T", "one<br>two", "<h2>T </h2>one<br>two", true },
        { "markupInTitleOnly", "<b>T</b>", "text", "<b>T</b>\n\ntext", false },
        // Outside text is escaped by the caller; plain boxes show it as typed.
        { "escapedInPlain", "T", "File " + Core_Message::Escaped("<x&y>.svg"),
          "T\n\nFile <x&y>.svg", false },
        { "escapedInRich", "T", "<b>File</b> " + Core_Message::Escaped("<img src=x>"),
          "<h2>T </h2><b>File</b> &lt;img src=x&gt;", true },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstraneTest::MessageResponder responder;
        responder.Answer(c.title, QStringLiteral("OK"));
        Core_Message::ShowError(c.title, c.text);
        ASSERT_EQ(responder.Shown().size(), 1);
        EXPECT_EQ(responder.Shown().first().body, c.body);
        EXPECT_EQ(responder.Shown().first().richText, c.rich);
        EXPECT_EQ(responder.Shown().first().kind, Core_Message::Kind::Error);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(CoreMessageTest, UnansweredBoxesFailTheTestAndCloseWithEscape)
{
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Other"), QStringLiteral("Yes"));
    bool answer = true;
    EXPECT_NONFATAL_FAILURE(answer = Core_Message::ShowQuestion(QStringLiteral("Save?"),
                                                                QStringLiteral("x"), true, true),
                            "Unexpected message box \"Save?\"");
    EXPECT_FALSE(answer);
    responder.Answer(QStringLiteral("Save?"), QStringLiteral("Maybe"));
    EXPECT_NONFATAL_FAILURE(answer = Core_Message::ShowQuestion(QStringLiteral("Save?"),
                                                                QStringLiteral("x"), true, true),
                            "whose buttons are Yes, No");
    EXPECT_EQ(responder.Unexpected(), QStringList(2, QStringLiteral("Save?")));
    EXPECT_EQ(responder.PendingAnswers(), 1);
    responder.Answer(QStringLiteral("Other"), QString());
    EXPECT_TRUE(Core_Message::ShowQuestion(QStringLiteral("Other"), QString(), true, true));
    EXPECT_FALSE(Core_Message::ShowQuestion(QStringLiteral("Other"), QString(), true, true));
}

// The real box: escape and default buttons, text format and the 600 px floor.
TEST(CoreMessageTest, RealBoxIsBuiltAsDescribed)
{
    struct Seen {
        bool found = false;
        Qt::TextFormat format = Qt::AutoText;
        QString defaultText;
        int width = 0;
    } seen;
    OstraneTest::RealDialogs realBoxes;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen.found = true;
        seen.format = box->textFormat();
        seen.defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.width = box->minimumSizeHint().width();
        box->escapeButton()->click();
    });
    poll.start();
    const int answer = Core_Message::ShowWarnThreeChoices(
        QStringLiteral("Title"), QStringLiteral("a < b"), QStringLiteral("One"),
        QStringLiteral("Two"), QStringLiteral("Three"), 1);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.defaultText, QStringLiteral("Two"));
    EXPECT_GE(seen.width, 600);
}

// The picture the next real warning box shows.
QImage shownWarningPicture()
{
    QImage seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        box->buttons().constFirst()->click();
    });
    poll.start();
    Core_Message::ShowWarn(QStringLiteral("Low Coolant"), QStringLiteral("Check the pump."));
    return seen;
}

int countColour(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgba())
                ++count;
    return count;
}

// The kind pictures are themed icons: a theme with another warning colour,
// once applied, reaches the picture of the next warning box.
TEST(CoreMessageTest, KindPicturesTakeTheThemeWarningColour)
{
    OstraneTest::RealDialogs realBoxes;
    const QPalette appPalette = QGuiApplication::palette();
    {
        Core_Theme theme(Core_Theme::Light);
        const QColor authored
            = theme.color(IconTheme::IconWarning, IconTheme::Normal, IconTheme::Off);
        theme.applyTheme();
        const QImage before = shownWarningPicture();
        ASSERT_FALSE(before.isNull());
        EXPECT_GT(countColour(before, authored), 50) << authored.name().toStdString();

        const QColor blue(0x20, 0x60, 0xd0);
        theme.setColor(blue, IconTheme::IconWarning, IconTheme::Normal, IconTheme::Off);
        theme.applyTheme();
        const QImage after = shownWarningPicture();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(countColour(after, blue), countColour(before, authored));
        EXPECT_EQ(countColour(after, authored), 0);
    }
    QGuiApplication::setPalette(appPalette);
}

} // namespace
