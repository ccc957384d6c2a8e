// The touch focus filter and the project progress button.
#include "ui/kit/ProjectProgressButton.h"
#include "ui/kit/TouchOskFilter.h"

#include "../../document/ProjectTestKit.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "core/ProgressReporter.h"
#include "ui/widgets/QNumEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class TouchOskFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        TouchOskFilter::install();
        TouchOskFilter::install(); // later calls do nothing
        auto *layout = new QVBoxLayout(&window);
        edit = new QLineEdit(QStringLiteral("12.5"), &window);
        entry = new QNumEntry(&window);
        text = new QTextEdit(QStringLiteral("notes"), &window);
        start = new QLineEdit(&window);
        for (QWidget *w : std::initializer_list<QWidget *> { start, edit, entry, text })
            layout->addWidget(w);
        entry->setValue(3.0f);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { TouchOskFilter::setTouchOverride(-1); }

    // Focuses the widget fresh and lets the deferred selection run.
    void focus(QWidget *widget)
    {
        start->setFocus();
        QCoreApplication::processEvents();
        edit->deselect();
        entry->lineEdit()->deselect();
        // Not a Tab: line edits select their text on Tab by themselves.
        widget->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
    }

    QWidget window;
    QLineEdit *start = nullptr;
    QLineEdit *edit = nullptr;
    QNumEntry *entry = nullptr;
    QTextEdit *text = nullptr;
};

TEST_F(TouchOskFilterTest, SelectsTheTextWithTheOverrideOnly)
{
    TouchOskFilter::setTouchOverride(1);
    EXPECT_TRUE(TouchOskFilter::isTouchDevice());
    focus(edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("12.5"));
    focus(entry);
    EXPECT_EQ(entry->lineEdit()->selectedText(), QStringLiteral("3.00"));
    focus(text);
    EXPECT_FALSE(text->textCursor().hasSelection());

    TouchOskFilter::setTouchOverride(0);
    EXPECT_FALSE(TouchOskFilter::isTouchDevice());
    focus(edit);
    EXPECT_TRUE(edit->selectedText().isEmpty());
    focus(entry);
    EXPECT_TRUE(entry->lineEdit()->selectedText().isEmpty());
}

TEST_F(TouchOskFilterTest, ALineEditGoneBeforeTheDeferredCallIsSkipped)
{
    TouchOskFilter::setTouchOverride(1);
    auto *doomed = new QLineEdit(QStringLiteral("gone"), &window);
    doomed->show();
    doomed->setFocus();
    delete doomed;
    QCoreApplication::processEvents(); // must not touch the deleted edit
    SUCCEED();
}

class ProgressButtonTest : public ProjectTestKit::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        button = new QToolButton(&toolbar);
        button->setText(QStringLiteral("Save"));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setGeometry(0, 0, 80, 24);
        toolbar.resize(100, 30);
        toolbar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
        button->installEventFilter(&paints);
    }
    void TearDown() override
    {
        Project::progressListener = nullptr;
        ProjectFixture::TearDown();
    }

    // Counts the paints of the button. The filter installed last sees an
    // event first, and the progress button consumes paints: tests install
    // the counter again after making one.
    class PaintCounter : public QObject {
    public:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
        int count = 0;
    };

    QWidget toolbar;
    QToolButton *button = nullptr;
    PaintCounter paints;
};

TEST_F(ProgressButtonTest, FollowsASaveAndAnOpen)
{
    for (int i = 0; i < 40; ++i)
        addRect(float(i) * 10, 0, 5, 5, i % 4);
    QByteArray bytes;
    std::vector<int> widths;
    {
        ProjectProgressButton progress(button, QColor(Qt::green));
        EXPECT_EQ(progress.fillWidth(), 80) << "starts full";
        const QImage full = button->grab().toImage();
        EXPECT_EQ(full.pixelColor(40, 12), QColor(Qt::green)) << "the bar covers the frame";
        ASSERT_NE(Project::progressListener, nullptr);
        // The later filter sees events first: record each painted width.
        struct WidthLog : QObject {
            WidthLog(ProjectProgressButton &p, std::vector<int> &w)
                : progress(p)
                , widths(w)
            {
            }
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    widths.push_back(progress.fillWidth());
                return false;
            }
            ProjectProgressButton &progress;
            std::vector<int> &widths;
        } log(progress, widths);
        button->installEventFilter(&log);
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(project->WriteTo(&out, 1, QString()));
        button->removeEventFilter(&log);
    }
    EXPECT_EQ(Project::progressListener, nullptr);
    ASSERT_GE(widths.size(), 5u);
    for (size_t i = 1; i < widths.size(); ++i)
        EXPECT_LT(widths[i], widths[i - 1]) << "only a new width repaints, and it shrinks";
    EXPECT_LE(widths.back(), 4);

    // Reading follows the same bar.
    Project back;
    int before = paints.count;
    {
        ProjectProgressButton progress(button, QColor());
        EXPECT_EQ(progress.colour(), Globs::Theme()->color(QPalette::Mid, QPalette::Active));
        button->installEventFilter(&paints);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        ASSERT_TRUE(back.ReadFrom(&in));
        EXPECT_LT(progress.fillWidth(), 40);
    }
    EXPECT_GT(paints.count, before + 1);
}

TEST_F(ProgressButtonTest, HiddenButtonsAreLeftAlone)
{
    button->hide();
    const int before = paints.count;
    ProjectProgressButton progress(button, QColor(Qt::red));
    EXPECT_EQ(Project::progressListener, nullptr);
    progress.SetRemaining(0.5);
    EXPECT_EQ(paints.count, before);
    ProjectProgressButton missing(nullptr, QColor(Qt::red));
    missing.SetRemaining(0.2);
}

TEST_F(ProgressButtonTest, ClampsAndSkipsRepeats)
{
    ProjectProgressButton progress(button, QColor(Qt::blue));
    button->installEventFilter(&paints);
    progress.SetRemaining(-0.5);
    EXPECT_EQ(progress.fillWidth(), 0);
    progress.SetRemaining(1.7);
    EXPECT_EQ(progress.fillWidth(), 80);
    const int before = paints.count;
    progress.SetRemaining(0.999);
    progress.SetRemaining(0.996);
    EXPECT_EQ(paints.count, before) << "80 px either way";
    progress.SetRemaining(0.5);
    EXPECT_EQ(paints.count, before + 1);
    ProgressReporter::Report(Project::progressListener, 0.75, 0, 100);
    EXPECT_EQ(progress.fillWidth(), 20);
}

} // namespace
