#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Progress and cancellation of long work. Kernels take a pointer to one
// (null: report nothing, never cancelled) and may call it from a worker
// thread, so implementations are thread-safe; the UI adapts a progress
// dialog to it (ui/kit/ProgressDialogReporter).
//
//   bool Kernel::Run(ProgressReporter *progress)
//   {
//       for (int i = 0; i < count; ++i) {
//           if (ProgressReporter::Report(progress, double(i) / count, 0, 100))
//               return false; // cancelled
//           ...
//       }
//   }
class ProgressReporter {
public:
    virtual ~ProgressReporter();

    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetValue(int value) = 0;
    virtual void SetText(const QString &text) = 0;
    // True once the user (or a test) asked the work to stop; stays true.
    virtual bool IsCancelled() const = 0;

    // Sets the value `from` + fraction * (`to` - `from`) and answers whether
    // the work was cancelled. A null reporter is never cancelled.
    static bool Report(ProgressReporter *progress, double fraction, int from, int to);
    static bool IsCancelled(const ProgressReporter *progress)
    {
        return progress && progress->IsCancelled();
    }

    // A modal reporter for work the GUI thread runs itself (a progress
    // dialog that shows after a short delay), made by the factory the UI
    // installs; null without one, off the GUI thread, or without a GUI.
    using ModalFactory = std::function<std::unique_ptr<ProgressReporter>(const QString &title,
                                                                         int minimum, int maximum)>;
    static std::unique_ptr<ProgressReporter> CreateModal(const QString &title, int minimum,
                                                         int maximum);
    // Null removes the factory.
    static void SetModalFactory(ModalFactory factory);
};

// A reporter that only remembers what it was told, for workers that publish
// progress to whoever polls them and for tests. Cancel() may be called from
// any thread.
class ProgressState : public ProgressReporter {
public:
    void SetRange(int minimum, int maximum) override;
    void SetValue(int value) override;
    void SetText(const QString &text) override;
    bool IsCancelled() const override;

    void Cancel();

    int Minimum() const { return m_minimum.load(); }
    int Maximum() const { return m_maximum.load(); }
    int Value() const { return m_value.load(); }
    QString Text() const;

private:
    std::atomic<int> m_minimum { 0 };
    std::atomic<int> m_maximum { 100 };
    std::atomic<int> m_value { 0 };
    std::atomic<bool> m_cancelled { false };
    mutable QMutex m_textMutex;
    QString m_text;
};
