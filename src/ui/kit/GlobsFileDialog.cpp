// The file dialog of Globs: the one part of the accessors that needs widgets.

#include "core/Globs.h"
#include "core/PrefsReader.h"

#include <QFileDialog>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

struct GlobsFilenameChooser {
    QMutex mutex;
    Globs::FilenameChooser choose;
};

GlobsFilenameChooser &globsFilenameChooserSlot()
{
    static GlobsFilenameChooser slot;
    return slot;
}

Globs::FilenameChooser globsFilenameChooser()
{
    GlobsFilenameChooser &slot = globsFilenameChooserSlot();
    QMutexLocker lock(&slot.mutex);
    return slot.choose;
}

} // namespace

namespace Globs {

FilenameChooser SetFilenameChooser(FilenameChooser chooser)
{
    GlobsFilenameChooser &slot = globsFilenameChooserSlot();
    QMutexLocker lock(&slot.mutex);
    return std::exchange(slot.choose, std::move(chooser));
}

QStringList GetFilename(QWidget *parent, const QString &caption, const QStringList &filters,
                        int &filterIndex, const QString &folder, CZOpenMode mode,
                        const QString &fileName, const QString &defaultSuffix)
{
    if (const FilenameChooser chooser = globsFilenameChooser()) {
        QStringList result = chooser(caption, mode);
        if (mode == CZOpenMode_Save && !result.isEmpty())
            result[0] = RepairSaveSuffix(result.first(), filters, filterIndex, defaultSuffix);
        return result;
    }

    QFileDialog dialog(parent, caption, QString(), QString());
    dialog.setNameFilters(filters);

    if (mode == CZOpenMode_Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDirectory(folder);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(mode == CZOpenMode_OpenMany ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
        dialog.setDirectory(folder);
    }

    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));

    if (PrefsReader::BypassSystemDialogs())
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);

    dialog.setModal(true);
    if (parent)
        parent->setEnabled(false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QStringList result;
    if (accepted) {
        filterIndex = int(filters.indexOf(dialog.selectedNameFilter()));
        result = dialog.selectedFiles();
    }
    if (parent)
        parent->setEnabled(true);

    if (mode == CZOpenMode_Save && !result.isEmpty())
        result[0] = RepairSaveSuffix(result.first(), filters, filterIndex, defaultSuffix);
    return result;
}

QStringList GetFilename(QWidget *parent, const QString &caption, const QString &filter,
                        const QString &folder, CZOpenMode mode, const QString &fileName,
                        const QString &defaultSuffix)
{
    int filterIndex = 0;
    return GetFilename(parent, caption, QStringList { filter }, filterIndex, folder, mode, fileName,
                       defaultSuffix);
}

} // namespace Globs
