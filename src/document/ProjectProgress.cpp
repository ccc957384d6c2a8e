// The process-wide progress box of long GUI-thread work and the listener of
// project reads and saves.
#include "Project.h"

#include "core/ProgressReporter.h"

#include <memory>

namespace {

struct ProjectProgressBox {
    std::unique_ptr<ProgressReporter> reporter;
    int value = 0;
};

ProjectProgressBox &projectProgressBox()
{
    static ProjectProgressBox box;
    return box;
}

} // namespace

ProgressReporter *Project::progressListener = nullptr;
int Project::outputIndex = 0;
int Project::s_saveShapeTotal = 0;
int Project::ProgressMax = 0;

void Project::StartProgress(int maximum, const QString &label)
{
    ProjectProgressBox &box = projectProgressBox();
    box.reporter = ProgressReporter::CreateModal(label, 0, maximum);
    box.value = 0;
    ProgressMax = maximum;
    if (box.reporter) {
        box.reporter->SetRange(0, maximum);
        box.reporter->SetValue(0);
        box.reporter->SetText(label);
    }
}

void Project::UpdateProgress(int value)
{
    ProjectProgressBox &box = projectProgressBox();
    if (box.reporter) {
        box.value = value;
        box.reporter->SetValue(value);
    }
    if (progressListener && s_saveShapeTotal > 0)
        ProgressReporter::Report(progressListener, double(value) / double(s_saveShapeTotal), 0,
                                 100);
}

void Project::UpdateProgress()
{
    ProjectProgressBox &box = projectProgressBox();
    if (box.reporter)
        box.reporter->SetValue(box.value);
}

void Project::UpdateProgressMessage(const QString &label)
{
    ProjectProgressBox &box = projectProgressBox();
    if (box.reporter)
        box.reporter->SetText(label);
}

void Project::EndProgress()
{
    ProjectProgressBox &box = projectProgressBox();
    if (!box.reporter)
        return;
    box.reporter->SetValue(ProgressMax);
    box.reporter.reset();
    box.value = 0;
}
