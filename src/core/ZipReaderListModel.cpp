#include "ZipReaderListModel.h"

#include "ZipReader.h"

namespace {
constexpr int ZipReaderListColumns = 4;
}

ZipReaderListModel::ZipReaderListModel(ZipReader *zip, QObject *parent)
    : QAbstractListModel(parent)
    , m_zip(zip)
{
}

void ZipReaderListModel::setZip(ZipReader *zip) { m_zip = zip; }

int ZipReaderListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_zip ? 0 : m_zip->fileCount();
}

int ZipReaderListModel::columnCount(const QModelIndex &) const { return ZipReaderListColumns; }

QVariant ZipReaderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_zip)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return m_zip->entryFilename(row);
        case 1:
            return QVariant::fromValue<quint64>(m_zip->entrySize(row));
        case 2:
            return m_zip->entryIsDirectory(row) ? QStringLiteral("Folder") : QStringLiteral("File");
        case 3:
            return m_zip->entryTime(row);
        default:
            return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::CheckStateRole:
        if (column == 0)
            return int(m_checkedRows.contains(row) ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    default:
        return QVariant();
    }
}

bool ZipReaderListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    if (value.toInt() == Qt::Checked)
        m_checkedRows.insert(index.row(), true);
    else
        m_checkedRows.remove(index.row());
    return true;
}

QVariant ZipReaderListModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return QStringLiteral("Name");
        case 1:
            return QStringLiteral("Size");
        case 2:
            return QStringLiteral("Type");
        case 3:
            return QStringLiteral("Modified");
        default:
            return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole && section >= 0 && section < ZipReaderListColumns)
        return int(section == 1 ? Qt::AlignRight : Qt::AlignLeft);
    return QVariant();
}

Qt::ItemFlags ZipReaderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}
