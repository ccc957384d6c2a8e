#include "ui/kit/ProgressDialogReporter.h"

#include "TestSupport.h"

#include <QProgressDialog>
#include <QPushButton>

#include <thread>

// A worker's reports reach the dialog through the event loop, and the
// dialog's cancel button reaches the worker.
TEST(ProgressDialogReporterTest, WorkerReportsAndSeesTheCancel)
{
    QProgressDialog dialog;
    dialog.setMinimumDuration(100000); // never shown
    ProgressDialogReporter reporter(&dialog);
    std::thread([&reporter]() {
        reporter.SetRange(0, 50);
        reporter.SetValue(20);
        reporter.SetText(QStringLiteral("Offsetting"));
    }).join();
    EXPECT_TRUE(OstraneTest::waitUntil([&]() { return dialog.value() == 20; }));
    EXPECT_EQ(dialog.maximum(), 50);
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Offsetting"));

    bool cancelledBefore = true;
    std::thread([&]() { cancelledBefore = reporter.IsCancelled(); }).join();
    EXPECT_FALSE(cancelledBefore);
    QPushButton *cancelButton = dialog.findChild<QPushButton *>();
    ASSERT_NE(cancelButton, nullptr);
    cancelButton->click();
    bool cancelledAfter = false;
    std::thread([&]() { cancelledAfter = reporter.IsCancelled(); }).join();
    EXPECT_TRUE(cancelledAfter);
}

TEST(ProgressDialogReporterTest, OutlivesItsDialog)
{
    auto dialog = std::make_unique<QProgressDialog>();
    ProgressDialogReporter reporter(dialog.get());
    dialog.reset();
    std::thread([&reporter]() { reporter.SetValue(3); }).join();
    reporter.SetValue(4);
    EXPECT_FALSE(reporter.IsCancelled());
}

// cancel() called in code emits no signal; the worker learns of it with the
// next report that reaches the dialog.
TEST(ProgressDialogReporterTest, CancelInCodeReachesTheWorker)
{
    QProgressDialog dialog;
    dialog.setMinimumDuration(100000);
    ProgressDialogReporter reporter(&dialog);
    dialog.cancel();
    std::thread([&reporter]() { reporter.SetValue(1); }).join();
    bool cancelled = false;
    EXPECT_TRUE(OstraneTest::waitUntil([&]() {
        std::thread([&]() { cancelled = reporter.IsCancelled(); }).join();
        return cancelled;
    }));
}
