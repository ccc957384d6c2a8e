#include "ProgressReporter.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

// Filled from a static initialiser of the UI: a function-local static, so
// it exists whatever order the files start in.
struct ProgressModalFactory {
    QMutex mutex;
    ProgressReporter::ModalFactory make;
};

ProgressModalFactory &progressModalFactory()
{
    static ProgressModalFactory factory;
    return factory;
}

} // namespace

ProgressReporter::~ProgressReporter() = default;

bool ProgressReporter::Report(ProgressReporter *progress, double fraction, int from, int to)
{
    if (!progress)
        return false;
    const double share = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    progress->SetValue(from + int(std::lround(share * double(to - from))));
    return progress->IsCancelled();
}

std::unique_ptr<ProgressReporter> ProgressReporter::CreateModal(const QString &title, int minimum,
                                                                int maximum)
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    ModalFactory make;
    {
        ProgressModalFactory &factory = progressModalFactory();
        QMutexLocker lock(&factory.mutex);
        make = factory.make;
    }
    return make ? make(title, minimum, maximum) : nullptr;
}

void ProgressReporter::SetModalFactory(ModalFactory factory)
{
    ProgressModalFactory &modal = progressModalFactory();
    QMutexLocker lock(&modal.mutex);
    modal.make = std::move(factory);
}

void ProgressState::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ProgressState::SetValue(int value) { m_value = value; }

void ProgressState::SetText(const QString &text)
{
    QMutexLocker lock(&m_textMutex);
    m_text = text;
}

bool ProgressState::IsCancelled() const { return m_cancelled.load(); }

void ProgressState::Cancel() { m_cancelled = true; }

QString ProgressState::Text() const
{
    QMutexLocker lock(&m_textMutex);
    return m_text;
}
