#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QSpinBox;

// One file of a circuit-board set as the wizard classified it.
struct GerberImportEntry {
    // What a Gerber layer is for, from its file function attribute or name.
    enum Function {
        Unknown = 0,
        Copper = 1,
        SolderMask = 2,
        Silkscreen = 3,
        SolderPaste = 4,
        BoardOutline = 5,
        FabDrawing = 6
    };
    QString path;
    bool isDrill = false;
    int function = Unknown;
    int paletteSlot = 0; // 0 to 31
    bool receivesOutline = false;
};

// Sorts the files of a circuit-board set (Gerber layers, drill files, a job
// file's list) into rows, lets the user pick each row's palette slot and
// whether copper layers get a copy of the board outline. Files of no board
// kind are not offered.
class GerberImportWizard : public QDialog {
    Q_OBJECT

public:
    GerberImportWizard(const QStringList &paths, QWidget *parent);

    // The rows of files that exist, in row order, as the user left them.
    QList<GerberImportEntry> Entries() const;
    // "*.gbr *.ger ... *.drl ... *.gbrjob"
    static QString FileFilter();
    // At least one board file, and no file that another format or the image
    // reader would take.
    static bool IsPCBFileSet(const QStringList &paths);
    // The row a file would get, before the user's choices.
    static GerberImportEntry Classify(const QString &path);

private:
    QList<GerberImportEntry> m_rows;
    QList<QSpinBox *> m_slots;
    QCheckBox *m_invert = nullptr;
};
