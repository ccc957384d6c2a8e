#include "ProgressDialogReporter.h"

#include "core/CoreGUI.h"

#include <QApplication>
#include <QProgressDialog>
#include <QThread>

namespace {

constexpr int ProgressDialogMinimumDurationMs = 300;
constexpr int ProgressDialogMinimumWidthPx = 300;

// Kernels that run on the GUI thread ask for a modal dialog through the core.
const bool s_progressDialogFactoryInstalled = [] {
    ProgressReporter::SetModalFactory(&ProgressDialogReporter::CreateModal);
    return true;
}();

} // namespace

ProgressDialogReporter::ProgressDialogReporter(QProgressDialog *dialog)
    : m_dialog(dialog)
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    if (dialog) {
        std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
        m_cancelConnection = QObject::connect(dialog, &QProgressDialog::canceled, dialog,
                                              [cancelled]() { *cancelled = true; });
        if (dialog->wasCanceled())
            *m_cancelled = true;
    }
}

ProgressDialogReporter::~ProgressDialogReporter()
{
    QObject::disconnect(m_cancelConnection);
    m_dialog.clear();
}

std::unique_ptr<ProgressReporter> ProgressDialogReporter::CreateModal(const QString &title,
                                                                      int minimum, int maximum)
{
    // Tools and benchmarks run kernels under a plain QCoreApplication, where
    // no widget may be made: they get no box.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto dialog = std::make_unique<QProgressDialog>(qobject_cast<QWidget *>(GUI.notifyTarget));
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setLabelText(title);
    dialog->setRange(minimum, maximum);
    dialog->setMinimumWidth(ProgressDialogMinimumWidthPx);
    dialog->setMinimumDuration(ProgressDialogMinimumDurationMs);
    dialog->setModal(true);
    dialog->setValue(minimum);
    auto reporter = std::make_unique<ProgressDialogReporter>(dialog.get());
    reporter->m_ownedDialog = std::move(dialog);
    return reporter;
}

template<typename Change> void ProgressDialogReporter::applyToDialog(Change change)
{
    QProgressDialog *dialog = m_dialog.data();
    if (!dialog)
        return;
    if (QThread::currentThread() == dialog->thread()) {
        change(dialog);
        if (dialog->wasCanceled())
            *m_cancelled = true;
        return;
    }
    // A cancel() called on the dialog emits nothing: pass its state on with
    // every queued change.
    QPointer<QProgressDialog> guarded(dialog);
    std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    QMetaObject::invokeMethod(
        dialog,
        [guarded, change, cancelled]() {
            if (!guarded)
                return;
            change(guarded.data());
            if (guarded->wasCanceled())
                *cancelled = true;
        },
        Qt::QueuedConnection);
}

void ProgressDialogReporter::SetRange(int minimum, int maximum)
{
    applyToDialog(
        [minimum, maximum](QProgressDialog *dialog) { dialog->setRange(minimum, maximum); });
}

void ProgressDialogReporter::SetValue(int value)
{
    applyToDialog([value](QProgressDialog *dialog) { dialog->setValue(value); });
}

void ProgressDialogReporter::SetText(const QString &text)
{
    applyToDialog([text](QProgressDialog *dialog) { dialog->setLabelText(text); });
}

bool ProgressDialogReporter::IsCancelled() const
{
    if (m_cancelled->load())
        return true;
    // On the GUI thread the dialog may have been cancelled by setValue's own
    // event processing before the signal reached us.
    const QProgressDialog *dialog = m_dialog.data();
    return dialog && QThread::currentThread() == dialog->thread() && dialog->wasCanceled();
}
