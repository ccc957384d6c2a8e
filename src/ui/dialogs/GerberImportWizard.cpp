#include "GerberImportWizard.h"

#include "io/TranslatorDescriptor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

const QString JobExtension = QStringLiteral("gbrjob");
// A layer's function attribute sits in the file's header.
constexpr qint64 HeaderBytes = 4096;
constexpr int LastPaletteSlot = 31;

bool isBoardFile(const QString &suffix)
{
    return TranslatorDescriptor::UsesAbsoluteCoordinates(suffix)
        || suffix.compare(JobExtension, Qt::CaseInsensitive) == 0;
}

int functionFromHeader(const QByteArray &header)
{
    static const QRegularExpression attribute(QStringLiteral("%TF\\.FileFunction,([A-Za-z]+)"));
    const QRegularExpressionMatch match = attribute.match(QString::fromLatin1(header));
    if (!match.hasMatch())
        return GerberImportEntry::Unknown;
    const QString kind = match.captured(1).toLower();
    if (kind == u"copper")
        return GerberImportEntry::Copper;
    if (kind == u"soldermask")
        return GerberImportEntry::SolderMask;
    if (kind == u"legend")
        return GerberImportEntry::Silkscreen;
    if (kind == u"paste")
        return GerberImportEntry::SolderPaste;
    if (kind == u"profile")
        return GerberImportEntry::BoardOutline;
    if (kind == u"fabricationdrawing")
        return GerberImportEntry::FabDrawing;
    return GerberImportEntry::Unknown;
}

int functionFromSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == u"gtl" || s == u"gbl")
        return GerberImportEntry::Copper;
    if (s == u"gts" || s == u"gbs")
        return GerberImportEntry::SolderMask;
    if (s == u"gto" || s == u"gbo")
        return GerberImportEntry::Silkscreen;
    if (s == u"gtp" || s == u"gbp")
        return GerberImportEntry::SolderPaste;
    if (s == u"gko" || s == u"gm1")
        return GerberImportEntry::BoardOutline;
    return GerberImportEntry::Unknown;
}

// The files a job file lists, beside it; names that leave its folder are not taken.
QStringList jobFiles(const QString &jobPath)
{
    QFile file(jobPath);
    QStringList files;
    if (!file.open(QIODevice::ReadOnly))
        return files;
    static const QRegularExpression path(QStringLiteral("\"Path\"\\s*:\\s*\"([^\"]+)\""));
    const QDir folder = QFileInfo(jobPath).absoluteDir();
    auto it = path.globalMatch(QString::fromUtf8(file.read(1 << 20)));
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
            || name.startsWith(QLatin1Char('.')))
            continue;
        files.append(folder.absoluteFilePath(name));
    }
    return files;
}

} // namespace

GerberImportEntry GerberImportWizard::Classify(const QString &path)
{
    GerberImportEntry entry;
    entry.path = path;
    const QString suffix = QFileInfo(path).suffix();
    entry.isDrill = TranslatorDescriptor::GetDrillFormats().contains(suffix, Qt::CaseInsensitive);
    if (!entry.isDrill) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            entry.function = functionFromHeader(file.read(HeaderBytes));
        if (entry.function == GerberImportEntry::Unknown)
            entry.function = functionFromSuffix(suffix);
    }
    // One slot per kind, so the layers come apart in the palette.
    entry.paletteSlot = entry.isDrill ? 6 : std::max(entry.function, 0);
    return entry;
}

GerberImportWizard::GerberImportWizard(const QStringList &paths, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("GerberImportWizard"));
    setWindowTitle(tr("Import PCB"));
    QStringList files;
    for (const QString &path : paths) {
        if (QFileInfo(path).suffix().compare(JobExtension, Qt::CaseInsensitive) == 0)
            files += jobFiles(path);
        else
            files.append(path);
    }
    auto *form = new QFormLayout(this);
    for (const QString &file : std::as_const(files)) {
        const QFileInfo info(file);
        if (!info.isFile() || !isBoardFile(info.suffix()))
            continue;
        bool seen = false;
        for (const GerberImportEntry &row : std::as_const(m_rows))
            seen = seen || QFileInfo(row.path) == info;
        if (seen)
            continue;
        m_rows.append(Classify(info.absoluteFilePath()));
        auto *slot = new QSpinBox(this);
        slot->setObjectName(QStringLiteral("slot%1").arg(m_rows.size() - 1));
        slot->setRange(0, LastPaletteSlot);
        slot->setValue(m_rows.last().paletteSlot);
        m_slots.append(slot);
        form->addRow(info.fileName(), slot);
    }
    m_invert = new QCheckBox(tr("Invert copper layers using the board outline"), this);
    m_invert->setObjectName(QStringLiteral("invertCopper"));
    form->addRow(m_invert);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QList<GerberImportEntry> GerberImportWizard::Entries() const
{
    QList<GerberImportEntry> rows;
    bool hasOutline = false;
    for (const GerberImportEntry &row : m_rows)
        hasOutline
            = hasOutline || (!row.isDrill && row.function == GerberImportEntry::BoardOutline);
    for (int i = 0; i < m_rows.size(); ++i) {
        GerberImportEntry row = m_rows.at(i);
        if (!QFileInfo::exists(row.path))
            continue;
        row.paletteSlot = m_slots.at(i)->value();
        row.receivesOutline = m_invert->isChecked() && hasOutline && !row.isDrill
            && row.function == GerberImportEntry::Copper;
        rows.append(row);
    }
    return rows;
}

QString GerberImportWizard::FileFilter()
{
    QStringList items;
    for (const QString &extension : TranslatorDescriptor::GetGerberFormats())
        items.append(QStringLiteral("*.") + extension);
    for (const QString &extension : TranslatorDescriptor::GetDrillFormats())
        items.append(QStringLiteral("*.") + extension);
    items.append(QStringLiteral("*.") + JobExtension);
    return items.join(QLatin1Char(' '));
}

bool GerberImportWizard::IsPCBFileSet(const QStringList &paths)
{
    bool anyBoard = false;
    for (const QString &path : paths) {
        const QString suffix = QFileInfo(path).suffix();
        if (isBoardFile(suffix)) {
            anyBoard = true;
            continue;
        }
        if (TranslatorDescriptor::IsImageFile(path))
            return false;
        for (const TranslatorDescriptor *format : TranslatorDescriptor::All()) {
            if (format->CanImport() && format->HandlesExtension(suffix))
                return false;
        }
    }
    return anyBoard;
}
