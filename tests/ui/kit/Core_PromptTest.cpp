#include "ui/kit/Core_Prompt.h"

#include "MessageResponder.h"
#include "TestSupport.h"
#include "core/Globs.h"

#include <gtest/gtest-spi.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <optional>

namespace {

using Core_Prompt::Kind;

// Each kind of question gives the responder's value back as the field would
// hold it: numbers rounded to the decimals shown, items only from the list.
TEST(CorePromptTest, AnswersComeBackAsTheFieldWouldHoldThem)
{
    struct Case {
        const char *name;
        QVariant answer; // invalid: cancel
        std::function<QVariant()> ask;
        QVariant expected; // invalid: none
    };
    const QString t = QStringLiteral("Question");
    const QString l = QStringLiteral("Label");
    const QStringList items { QStringLiteral("Alpha"), QStringLiteral("Beta") };
    auto number = [&] {
        const std::optional<double> v = Core_Prompt::GetNumber(nullptr, t, l, 5.0, 0.0, 100.0, 2);
        return v ? QVariant(*v) : QVariant();
    };
    auto integer = [&] {
        const std::optional<int> v = Core_Prompt::GetInteger(nullptr, t, l, 3, -5, 5);
        return v ? QVariant(*v) : QVariant();
    };
    auto text = [&] {
        const std::optional<QString> v = Core_Prompt::GetText(nullptr, t, l, QStringLiteral("x"));
        return v ? QVariant(*v) : QVariant();
    };
    auto item = [&](bool editable) {
        return [&, editable] {
            const std::optional<QString> v
                = Core_Prompt::GetItem(nullptr, t, l, items, 1, editable);
            return v ? QVariant(*v) : QVariant();
        };
    };
    const Case cases[] = {
        { "number", 12.345678, number, 12.35 },
        { "numberAtMaximum", 100.0, number, 100.0 },
        { "numberCancelled", QVariant(), number, QVariant() },
        { "integer", -5, integer, -5 },
        { "text", QStringLiteral("Page 2"), text, QStringLiteral("Page 2") },
        { "emptyText", QString(""), text, QString("") },
        { "textCancelled", QVariant(), text, QVariant() },
        { "item", QStringLiteral("Alpha"), item(false), QStringLiteral("Alpha") },
        { "editableItem", QStringLiteral("Gamma"), item(true), QStringLiteral("Gamma") },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstraneTest::MessageResponder responder;
        if (c.answer.isValid())
            responder.AnswerPrompt(t, c.answer);
        else
            responder.CancelPrompt(t);
        const QVariant got = c.ask();
        EXPECT_EQ(got.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(got.toString(), c.expected.toString());
        }
        ASSERT_EQ(responder.Prompts().size(), 1);
        EXPECT_EQ(responder.Prompts().first().label, l);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

// What the responder sees is what the real dialog would offer.
TEST(CorePromptTest, QuestionsCarryTheirBoundsAndOffers)
{
    OstraneTest::MessageResponder responder;
    responder.AnswerPrompt(QStringLiteral("Resize Stock"), 2.5);
    responder.AnswerPrompt(QStringLiteral("Pick"), QStringLiteral("B"));
    Core_Prompt::GetNumber(nullptr, QStringLiteral("Resize Stock"), QStringLiteral("Margin (mm):"),
                           5.0, 0.0, 100.0, 3, 0.5);
    Core_Prompt::GetItem(nullptr, QStringLiteral("Pick"), QStringLiteral("One:"),
                         { QStringLiteral("A"), QStringLiteral("B") }, 1, false);
    const QList<Core_Prompt::Question> asked = responder.Prompts();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, Kind::Number);
    EXPECT_EQ(asked[0].value, 5.0);
    EXPECT_EQ(asked[0].minimum, 0.0);
    EXPECT_EQ(asked[0].maximum, 100.0);
    EXPECT_EQ(asked[0].decimals, 3);
    EXPECT_EQ(asked[0].step, 0.5);
    EXPECT_EQ(asked[1].kind, Kind::Item);
    EXPECT_EQ(asked[1].items, (QStringList { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(asked[1].current, 1);
}

// The responder fails the test for anything it was not told to expect, and
// for answers that no user could give; what it refuses is cancelled.
TEST(CorePromptTest, ResponderFailsTheTestOnAnythingUnexpected)
{
    OstraneTest::MessageResponder responder;
    std::optional<QString> text = QStringLiteral("not asked");
    EXPECT_NONFATAL_FAILURE(text = Core_Prompt::GetText(nullptr, QStringLiteral("Rename Page"),
                                                        QStringLiteral("Page name:")),
                            "Unexpected text question \"Rename Page\"");
    EXPECT_FALSE(text.has_value());

    responder.AnswerPrompt(QStringLiteral("Depth"), 11.0);
    std::optional<double> depth = 1.0;
    EXPECT_NONFATAL_FAILURE(depth = Core_Prompt::GetNumber(nullptr, QStringLiteral("Depth"),
                                                           QString(), 1.0, 0.0, 10.0, 2),
                            "11 is outside 0..10");
    EXPECT_FALSE(depth.has_value());

    responder.AnswerPrompt(QStringLiteral("Pick"), QStringLiteral("C"));
    EXPECT_NONFATAL_FAILURE(
        Core_Prompt::GetItem(nullptr, QStringLiteral("Pick"), QString(), { QStringLiteral("A") }),
        "\"C\" is not one of the items A");

    EXPECT_NONFATAL_FAILURE(Core_Message::ShowWarn(QStringLiteral("Stray"), QStringLiteral("x")),
                            "Unexpected message box \"Stray\"");
    int filterIndex = 0;
    EXPECT_NONFATAL_FAILURE(Globs::GetFilename(nullptr, QStringLiteral("Open Design"),
                                               QStringList(), filterIndex, QString(),
                                               CZOpenMode_OpenOne),
                            "Unexpected file chooser \"Open Design\"");
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Settings"));
    int result = QDialog::Accepted;
    EXPECT_NONFATAL_FAILURE(result = Core_Prompt::RunModal(&dialog),
                            "Unexpected dialog \"Settings\"");
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(responder.Unexpected().size(), 6);
}

// File choosers are answered by caption, in the order queued.
TEST(CorePromptTest, FileChoosersAreAnsweredByCaption)
{
    OstraneTest::MessageResponder responder;
    responder.AnswerFile(QStringLiteral("Open"), QStringLiteral("/tmp/a.svg"));
    responder.AnswerFile(QStringLiteral("Open"),
                         { QStringLiteral("/tmp/b.svg"), QStringLiteral("/tmp/c.svg") });
    responder.CancelFile(QStringLiteral("Open"));
    int filterIndex = 0;
    auto open = [&] {
        return Globs::GetFilename(nullptr, QStringLiteral("Open"), QStringList(), filterIndex,
                                  QString(), CZOpenMode_OpenMany);
    };
    EXPECT_EQ(open(), QStringList { QStringLiteral("/tmp/a.svg") });
    EXPECT_EQ(open().size(), 2);
    EXPECT_TRUE(open().isEmpty());
    EXPECT_EQ(responder.FileCaptions().size(), 3);
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

// A small dialog as callers build them: a name field and OK/Cancel.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setWindowTitle(QStringLiteral("Save Preset"));
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(this, &QDialog::accepted, this, [this] { acceptedName = name->text(); });
    }
    QLineEdit *name;
    QDialogButtonBox *buttons;
    QString acceptedName;
};

// A scripted dialog is shown and driven like a user would: typing and
// clicking OK accepts it through its own signals; a dialog the script leaves
// open is rejected.
TEST(CorePromptTest, ScriptedDialogsRunThroughTheirOwnButtons)
{
    OstraneTest::MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Save Preset"), [](QDialog &dialog) {
        auto &named = static_cast<NameDialog &>(dialog);
        EXPECT_TRUE(named.isVisible());
        QTest::keyClicks(named.name, QStringLiteral("Roughing"));
        QTest::mouseClick(named.buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    responder.AnswerDialog(QStringLiteral("Save Preset"), [](QDialog &dialog) {
        QTest::keyClicks(static_cast<NameDialog &>(dialog).name, QStringLiteral("Finishing"));
    });
    NameDialog first;
    EXPECT_EQ(Core_Prompt::RunModal(&first), QDialog::Accepted);
    EXPECT_EQ(first.acceptedName, QStringLiteral("Roughing"));
    EXPECT_FALSE(first.isVisible());
    NameDialog second;
    EXPECT_EQ(Core_Prompt::RunModal(&second), QDialog::Rejected);
    EXPECT_TRUE(second.acceptedName.isEmpty());
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(responder.Dialogs().size(), 2);
    EXPECT_EQ(Core_Prompt::RunModal(nullptr), QDialog::Rejected);
}

// Once the real modal widget is up, runs the action on it.
void whenModalShows(QObject *owner, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        action(modal);
    });
    timer->start();
}

// Without a responder the real input dialogs run: typed values come back,
// bounded by the field, and Escape cancels.
TEST(CorePromptTest, RealDialogsAskTheUser)
{
    OstraneTest::RealDialogs real;
    QObject owner;
    QString shownTitle;
    whenModalShows(&owner, [&](QWidget *modal) {
        auto *dialog = qobject_cast<QInputDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownTitle = dialog->windowTitle();
        auto *spin = dialog->findChild<QDoubleSpinBox *>();
        ASSERT_NE(spin, nullptr);
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("250"));
        dialog->accept();
    });
    const std::optional<double> margin = Core_Prompt::GetNumber(
        nullptr, QStringLiteral("Resize Stock"), QStringLiteral("Margin:"), 5.0, 0.0, 100.0, 2);
    EXPECT_EQ(shownTitle, QStringLiteral("Resize Stock"));
    ASSERT_TRUE(margin.has_value());
    EXPECT_DOUBLE_EQ(*margin, 25.0) << "the third digit does not fit below 100";

    whenModalShows(&owner, [](QWidget *modal) {
        auto *combo = modal->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), QStringLiteral("B"));
        combo->setCurrentIndex(2);
        static_cast<QDialog *>(modal)->accept();
    });
    EXPECT_EQ(
        Core_Prompt::GetItem(nullptr, QStringLiteral("Pick"), QString(),
                             { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }, 1),
        std::optional<QString>(QStringLiteral("C")));

    whenModalShows(&owner, [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(Core_Prompt::GetText(nullptr, QStringLiteral("Name"), QString()).has_value());

    NameDialog dialog;
    whenModalShows(&owner, [&dialog](QWidget *modal) {
        EXPECT_EQ(modal, &dialog);
        dialog.name->setText(QStringLiteral("Real"));
        dialog.buttons->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(Core_Prompt::RunModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.acceptedName, QStringLiteral("Real"));
}

} // namespace
