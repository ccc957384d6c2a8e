// Toasts and hints on an injected clock, and the status-line fallback.
#include "ui/kit/Toasts.h"

#include "../../support/ManualClock.h"
#include "../../support/TestSupport.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"
#include "ui/mainwindow/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using OstraneTest::waitUntil;

// A window with the host the toasts float over and a status label below it.
class ToastsTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_previousTheme = Globs::Style()->theme();
        ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Light));
        Globs::Style()->setTheme(Globs::Theme());
        loadStyle(true);

        window = std::make_unique<QWidget>();
        window->resize(800, 560);
        host = new QWidget(window.get());
        host->setGeometry(100, 40, 600, 400);
        statusLabel = new QLabel(QStringLiteral("Ready"), window.get());
        statusLabel->setGeometry(10, 520, 300, 24);
        Toasts::setHost(host);
        Toasts::setStatusLabel(statusLabel);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(Toasts::active());
    }

    void TearDown() override
    {
        window.reset();
        Globs::Style()->clearStyleSheet();
        Globs::Style()->setTheme(m_previousTheme);
        OstraneTest::TempFolderTest::TearDown();
    }

    void loadStyle(bool toasts)
    {
        const QByteArray features = toasts ? R"("ToastNotifications": true)" : "";
        const QString file
            = writeFile(QStringLiteral("toasts.vsstyle"),
                        R"({"Name": "Toasts", "Features": {)" + features + "}}STYLEBEGIN");
        ASSERT_TRUE(Globs::Style()->loadStyleSheet(file));
    }

    static const QList<QFrame *> &listed() { return Toasts::instance()->toasts(); }
    static QStringList listedTexts()
    {
        QStringList texts;
        for (QFrame *toast : listed())
            texts << toast->property("toastText").toString();
        return texts;
    }
    static QTimer *timerOf(QFrame *toast)
    {
        return toast->findChild<QTimer *>(QStringLiteral("toastTimer"));
    }
    static QLabel *labelOf(QFrame *toast) { return toast->findChild<QLabel *>(); }
    // Motion reaches the toasts only while the host tracks the mouse.
    void movePointerOverHost()
    {
        host->setMouseTracking(true);
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), host->mapToGlobal(QPointF(50, 50)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(host, &move);
    }

    OstraneTest::ManualClock clock;
    std::unique_ptr<QWidget> window;
    QWidget *host = nullptr;
    QLabel *statusLabel = nullptr;
    Core_Theme *m_previousTheme = nullptr;
};

TEST_F(ToastsTest, FiveQuickMessagesLeaveFourStackedNewestFirst)
{
    statusLabel->hide();
    QList<QPointer<QFrame>> made;
    for (int i = 1; i <= 5; ++i) {
        Toasts::show(QStringLiteral("Message %1").arg(i), Toasts::Warning);
        made << Toasts::instance()->toasts().first();
    }
    EXPECT_EQ(listedTexts(), QStringList({ "Message 5", "Message 4", "Message 3", "Message 2" }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made[0].isNull()) << "the oldest left";
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(made[i].isNull()) << i;
    EXPECT_EQ(made[4]->property("kind").toString(), "warning");
    EXPECT_EQ(made[4]->objectName(), "Toast");
    EXPECT_EQ(made[4]->parentWidget(), window.get());

    // Down from 34 px below the host's top edge, centred on the host, 8 px apart.
    int y = 40 + 34;
    for (QFrame *toast : listed()) {
        EXPECT_EQ(toast->y(), y);
        EXPECT_EQ(toast->x(), (2 * 100 + 600 - 1) / 2 - toast->width() / 2);
        y += toast->height() + 8;
    }
    EXPECT_EQ(statusLabel->text(), "Ready") << "no flight into a hidden label";

    // Moving the host moves the stack with it.
    host->move(100, 60);
    EXPECT_EQ(listed().first()->y(), 60 + 34);
}

TEST_F(ToastsTest, StayLongerForLongerTextsUpToSixSeconds)
{
    struct Case {
        int length;
        int ms;
    };
    const Case cases[] = { { 22, 2500 }, { 23, 2535 }, { 100, 6000 }, { 101, 6000 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        Toasts::show(QString(c.length, QLatin1Char('x')));
        QTimer *timer = timerOf(listed().first());
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), c.ms);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(ToastsTest, RepeatsRefreshTheVisibleToast)
{
    Toasts::show(QStringLiteral("Saved."), Toasts::Success);
    QTimer *timer = timerOf(listed().first());
    timer->start(10); // nearly run out
    Toasts::show(QStringLiteral("Saved."), Toasts::Success);
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(timer->interval(), 2500);

    // A persistent toast has a close button and no timer until a plain repeat.
    Toasts::show(QStringLiteral("Tool is not set."), Toasts::Error, true);
    QFrame *persistent = listed().first();
    EXPECT_EQ(timerOf(persistent), nullptr);
    EXPECT_FALSE(persistent->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto *close = persistent->findChild<QToolButton *>(QStringLiteral("ToastClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QString(QChar(0x2715)));
    EXPECT_TRUE(listed().last()->testAttribute(Qt::WA_TransparentForMouseEvents));

    Toasts::show(QStringLiteral("Tool is not set."), Toasts::Error);
    ASSERT_NE(timerOf(persistent), nullptr);
    EXPECT_EQ(timerOf(persistent)->interval(), 2500);

    statusLabel->hide();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(listedTexts(), QStringList({ "Saved." }));
}

TEST_F(ToastsTest, HintsShowOnceAndLeaveWhenThePointerMoves)
{
    statusLabel->hide();
    Toasts::showHint(QStringLiteral("Press S to toggle smooth points"));
    Toasts::showHint(QStringLiteral("Press S to toggle smooth points"));
    ASSERT_EQ(listed().size(), 1);
    QFrame *hint = listed().first();
    EXPECT_TRUE(hint->property("toastHint").toBool());
    EXPECT_EQ(hint->property("kind").toString(), "info");
    EXPECT_EQ(timerOf(hint)->interval(), 12000);

    clock.Advance(500);
    movePointerOverHost();
    ASSERT_EQ(listed().size(), 1) << "too young to leave at once";
    EXPECT_EQ(timerOf(hint)->interval(), 700);
    EXPECT_TRUE(timerOf(hint)->isActive());

    Toasts::show(QStringLiteral("Not a hint"));
    clock.Advance(1500); // the hint is 2 s old
    movePointerOverHost();
    EXPECT_EQ(listedTexts(), QStringList({ "Not a hint" })) << "hints only, at once";

    Toasts::showHint(QStringLiteral("Press S to toggle smooth points"));
    EXPECT_EQ(listed().size(), 1) << "shown once until the tool changes";
    Toasts::toolChanged();
    Toasts::showHint(QStringLiteral("Press S to toggle smooth points"));
    EXPECT_EQ(listed().size(), 2);
}

TEST_F(ToastsTest, WideTextsWrapAt440)
{
    const QString word = QStringLiteral("overlong ");
    Toasts::show(word.repeated(30).trimmed());
    QLabel *label = labelOf(listed().first());
    ASSERT_GT(label->fontMetrics().horizontalAdvance(label->text()), 438);
    EXPECT_EQ(label->width(), 440);
    EXPECT_GE(label->height(), 2 * label->fontMetrics().lineSpacing()) << "wrapped";

    Toasts::show(QStringLiteral("Short"));
    QLabel *shortLabel = labelOf(listed().first());
    EXPECT_EQ(shortLabel->width(), shortLabel->fontMetrics().horizontalAdvance("Short") + 2);
}

TEST_F(ToastsTest, TextsArePlainUnlessRichTextIsAsked)
{
    Toasts::show(QStringLiteral("<img src=\"file:///etc/passwd\"> part.svg"));
    EXPECT_EQ(labelOf(listed().first())->textFormat(), Qt::PlainText);
    Toasts::show(QStringLiteral("<b>Bold</b>"), Toasts::Info, false, Qt::RichText);
    EXPECT_EQ(labelOf(listed().first())->textFormat(), Qt::RichText);
}

TEST_F(ToastsTest, LeavingToastsFlyIntoTheStatusLabel)
{
    Toasts::show(QStringLiteral("Job sent."), Toasts::Success);
    QPointer<QFrame> toast = listed().first();
    Toasts::instance()->leave(toast);
    EXPECT_TRUE(listed().isEmpty());
    QPointer<QLabel> ghost;
    for (QLabel *label : window->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label != statusLabel && label->testAttribute(Qt::WA_TransparentForMouseEvents))
            ghost = label;
    ASSERT_FALSE(ghost.isNull());
    EXPECT_EQ(statusLabel->text(), "Ready") << "until the ghost arrives";

    auto *flight = ghost->findChild<QAbstractAnimation *>();
    ASSERT_NE(flight, nullptr);
    QRect landed;
    QObject::connect(flight, &QAbstractAnimation::finished, [&] { landed = ghost->geometry(); });
    ASSERT_TRUE(waitUntil([&] { return statusLabel->text() == "Job sent."; }));
    EXPECT_EQ(statusLabel->styleSheet(),
              Globs::Style()->getStyleSheet(QStringLiteral("LabelStatusNormal")));
    // It landed on the left end of the label (10, 520, 300 x 24), half its height.
    EXPECT_EQ(landed.left(), 10);
    EXPECT_EQ(landed.height(), 12);
    EXPECT_EQ(landed.top(), (2 * 520 + 23) / 2 - 6);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ghost.isNull());
    EXPECT_TRUE(toast.isNull());
}

TEST_F(ToastsTest, WithoutTheFeatureMessagesUseTheStatusLineInTheirKindsStyle)
{
    MainWindow mainWindow;
    auto *line = mainWindow.findChild<QLabel *>(QStringLiteral("highlightLabel"));
    ASSERT_NE(line, nullptr);
    loadStyle(false);
    ASSERT_FALSE(Toasts::active());

    struct Case {
        Toasts::Kind kind;
        const char *sheet;
    };
    const Case cases[] = { { Toasts::Info, "LabelStatusInfo" },
                           { Toasts::Success, "LabelStatusSuccess" },
                           { Toasts::Warning, "LabelStatusWarning" },
                           { Toasts::Error, "LabelStatusCritical" } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const QString text = QStringLiteral("<b>%1</b>").arg(c.sheet);
        Toasts::show(text, c.kind);
        EXPECT_EQ(line->text(), text);
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        const QString sheet = Globs::Style()->getStyleSheet(QLatin1String(c.sheet));
        EXPECT_FALSE(sheet.isEmpty());
        EXPECT_EQ(line->styleSheet(), sheet);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
    EXPECT_NE(Globs::Style()->getStyleSheet(QStringLiteral("LabelStatusCritical")),
              Globs::Style()->getStyleSheet(QStringLiteral("LabelStatusSuccess")));

    Toasts::showHint(QStringLiteral("A hint"));
    EXPECT_TRUE(listed().isEmpty());
    Toasts::status(QStringLiteral("Status"));
    EXPECT_EQ(line->styleSheet(),
              Globs::Style()->getStyleSheet(QStringLiteral("LabelStatusSuccess")));

    // With toasts on, the highlighted status line becomes a hint toast.
    loadStyle(true);
    mainWindow.ShowHighlitMessage(QStringLiteral("Click to place"), true);
    EXPECT_EQ(listedTexts(), QStringList({ "Click to place" }));
    EXPECT_TRUE(listed().first()->property("toastHint").toBool());
}

TEST_F(ToastsTest, EndsWithItsHost)
{
    Toasts::show(QStringLiteral("Gone soon"));
    window.reset();
    EXPECT_EQ(Toasts::instance(), nullptr);
    EXPECT_FALSE(Toasts::active());
    Toasts::show(QStringLiteral("Nowhere to go")); // no host, no main window: nothing
}

} // namespace
