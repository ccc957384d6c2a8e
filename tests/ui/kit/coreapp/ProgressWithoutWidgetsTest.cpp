// A kernel asking for a progress box under a plain QCoreApplication must get
// none, not a widget made without a QApplication (which aborts).
#include "core/ProgressReporter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const std::unique_ptr<ProgressReporter> modal = ProgressReporter::CreateModal("Working", 0, 10);
    if (modal) {
        std::fprintf(stderr, "a progress box was made without a QApplication\n");
        return 1;
    }
    std::printf("no progress box without a QApplication\n");
    return 0;
}
