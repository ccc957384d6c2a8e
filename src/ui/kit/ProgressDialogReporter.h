#pragma once

#include "core/ProgressReporter.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QProgressDialog;

// Shows a kernel's progress in a progress dialog, from any thread: calls
// from other threads reach the dialog queued, and the dialog's cancel
// button is seen by every thread. The dialog may close before the reporter.
class ProgressDialogReporter : public ProgressReporter {
public:
    // Reports into a dialog that stays with its owner.
    explicit ProgressDialogReporter(QProgressDialog *dialog);
    ~ProgressDialogReporter() override;

    ProgressDialogReporter(const ProgressDialogReporter &) = delete;
    ProgressDialogReporter &operator=(const ProgressDialogReporter &) = delete;

    // A modal dialog of its own under the main window, shown once the work
    // has lasted 300 ms. GUI thread only.
    static std::unique_ptr<ProgressReporter> CreateModal(const QString &title, int minimum,
                                                         int maximum);

    void SetRange(int minimum, int maximum) override;
    void SetValue(int value) override;
    void SetText(const QString &text) override;
    bool IsCancelled() const override;

private:
    template<typename Change> void applyToDialog(Change change);

    QPointer<QProgressDialog> m_dialog;
    std::unique_ptr<QProgressDialog> m_ownedDialog;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QMetaObject::Connection m_cancelConnection;
};
