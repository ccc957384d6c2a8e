#include "ZipActionModel.h"

#include "ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

constexpr int ZipActionModelColumns = 4;
constexpr int ZipActionModelLastRole = Qt::CheckStateRole; // 10

bool zipActionIsTrue(const QVariant &value) { return value == QVariant(true); }

// A dangling link counts as taken too: writing there would follow it.
bool zipActionPathOccupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

ZipActionModel::ZipActionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

ZipActionModel::~ZipActionModel() { root.clear(); }

ZipAction *ZipActionModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ZipAction *>(index.internalPointer()) : nullptr;
}

QModelIndex ZipActionModel::parentIndexOf(ZipAction *node) const
{
    if (!node || node == &root)
        return QModelIndex();
    return index(node);
}

QModelIndex ZipActionModel::append(ZipAction *action, const QModelIndex &parent)
{
    const QVariant id = action->data.value(QStringLiteral("id"));
    if (id.isValid() && root.find(QStringLiteral("id"), id)) {
        delete action;
        return QModelIndex();
    }
    ZipAction *parentNode = parent.isValid() ? nodeOf(parent) : &root;
    if (!parentNode)
        parentNode = &root;
    const int row = int(parentNode->children.size());
    beginInsertRows(parent.isValid() ? parent : QModelIndex(), row, row);
    parentNode->append(action);
    endInsertRows();
    return createIndex(row, 0, action);
}

QModelIndex ZipActionModel::append_to_group(ZipAction *action, const QString &group)
{
    ZipAction *groupNode = root.find(QStringLiteral("group"), group);
    QModelIndex groupIndex;
    if (groupNode) {
        groupIndex = index(groupNode);
    } else {
        groupNode = new ZipAction;
        groupNode->data.insert(QStringLiteral("class"), QStringLiteral("group"));
        groupNode->data.insert(QStringLiteral("group"), group);
        groupNode->data.insert(QStringLiteral("name"), group);
        groupNode->data.insert(QStringLiteral("icon"), QStringLiteral("group"));
        groupIndex = append(groupNode, QModelIndex());
    }
    return append(action, groupIndex);
}

void ZipActionModel::delete_from_group(ZipAction *action)
{
    if (!action || !action->parent)
        return;
    ZipAction *parentNode = action->parent;
    const int row = action->indexOf();
    if (row < 0) {
        action->parent = nullptr;
        return;
    }
    beginRemoveRows(parentIndexOf(parentNode), row, row);
    parentNode->children.removeAll(action);
    action->parent = nullptr;
    endRemoveRows();
}

QModelIndex ZipActionModel::append_file_link(const QModelIndex &parent, const QString &linkName,
                                             const QString &linkPath, const QString &linkIcon,
                                             bool checked)
{
    auto *link = new ZipAction;
    link->data.insert(QStringLiteral("class"), QStringLiteral("link"));
    link->data.insert(QStringLiteral("icon"), QString());
    link->data.insert(QStringLiteral("name"), QString());
    link->data.insert(QStringLiteral("link-name"), linkName);
    link->data.insert(QStringLiteral("link-path"), linkPath);
    link->data.insert(QStringLiteral("link-icon"), linkIcon);
    link->data.insert(QStringLiteral("link-checked"), checked);
    return append(link, parent);
}

void ZipActionModel::clear(const QModelIndex &parent)
{
    ZipAction *node = parent.isValid() ? nodeOf(parent) : &root;
    if (!node || node->children.isEmpty())
        return;
    beginRemoveRows(parent.isValid() ? parent : QModelIndex(), 0, int(node->children.size()) - 1);
    node->clear();
    endRemoveRows();
}

QModelIndex ZipActionModel::index(ZipAction *action) const
{
    return createIndex(action->indexOf(), 0, action);
}

void ZipActionModel::rowChanged(ZipAction *action)
{
    const int row = action->indexOf();
    emit dataChanged(createIndex(row, 0, action),
                     createIndex(row, ZipActionModelColumns - 1, action), {});
}

QString ZipActionModel::UniqueLocalPath(const QString &folder, const QString &fileName)
{
    const QString safeName = ZipReader::SafeEntryFileName(fileName);
    if (safeName.isEmpty())
        return QString();
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');

    const QString path = base + safeName;
    const int cached = fileNameCache.value(path, 0);
    if (cached == 0 && !zipActionPathOccupied(path)) {
        fileNameCache.insert(path, 1);
        return path;
    }
    int n = cached != 0 ? cached : 1;
    const QFileInfo info(path);
    const QString stem = base + info.baseName() + QLatin1Char('_');
    const QString suffix = info.completeSuffix();
    QString candidate;
    for (;; ++n) {
        candidate = stem + QString::number(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (fileNameCache.value(candidate, 0) != 0)
            continue;
        if (zipActionPathOccupied(candidate)) {
            fileNameCache.insert(candidate, 1);
            continue;
        }
        break;
    }
    fileNameCache.insert(candidate, 1);
    fileNameCache.insert(path, n + 1);
    return candidate;
}

void ZipActionModel::ClearFilenameCache() { fileNameCache.clear(); }

QModelIndex ZipActionModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const ZipAction *parentNode = parent.isValid() ? nodeOf(parent) : &root;
    if (!parentNode || row >= parentNode->children.size())
        return QModelIndex();
    return createIndex(row, column, parentNode->children.at(row));
}

QModelIndex ZipActionModel::parent(const QModelIndex &index) const
{
    const ZipAction *node = nodeOf(index);
    if (!node || !node->parent || node->parent == &root)
        return QModelIndex();
    return createIndex(node->parent->indexOf(), 0, node->parent);
}

QModelIndex ZipActionModel::sibling(int row, int column, const QModelIndex &index) const
{
    return this->index(row, column, parent(index));
}

int ZipActionModel::rowCount(const QModelIndex &parent) const
{
    // Children hang off column 0 only, as hasChildren says.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const ZipAction *node = parent.isValid() ? nodeOf(parent) : &root;
    return node ? int(node->children.size()) : 0;
}

int ZipActionModel::columnCount(const QModelIndex &) const { return ZipActionModelColumns; }

bool ZipActionModel::hasChildren(const QModelIndex &index) const
{
    if (!index.isValid())
        return true;
    if (index.column() != 0)
        return false;
    const ZipAction *node = nodeOf(index);
    return node && !node->children.isEmpty();
}

QVariant ZipActionModel::data(const QModelIndex &index, int role) const
{
    const ZipAction *node = nodeOf(index);
    if (!node || role > ZipActionModelLastRole)
        return QVariant();
    const auto value = [node](const char *key) { return node->data.value(QLatin1String(key)); };
    const auto has = [node](const char *key) { return node->data.contains(QLatin1String(key)); };
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return value("name");
        if (column == 1) {
            if (has("size"))
                return QLocale().formattedDataSize(qint64(value("size").toUInt()), 2,
                                                   QLocale::DataSizeTraditionalFormat);
            if (has("link-name"))
                return tr("link", "bundle file type");
            return QVariant();
        }
        if (column == 3) {
            if (value("link-name").isValid())
                return value("link-name");
            const QString status = value("status").toString();
            if (status == QLatin1String("done"))
                return tr("already done");
            if (status == QLatin1String("error"))
                return tr("error");
            return value("note");
        }
        return QVariant();
    case Qt::DecorationRole:
        if (column == 0) {
            if (has("icon-pixmap"))
                return value("icon-pixmap");
            if (has("icon"))
                return icons.value(value("icon").toString());
            return icons.value(QStringLiteral("default"));
        }
        if (column == 3 && value("link-name").isValid() && value("link-icon").isValid())
            return icons.value(value("link-icon").toString());
        return QVariant();
    case Qt::ToolTipRole:
        return column == 0 ? value("desc") : QVariant();
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (column == 0 && zipActionIsTrue(value("checkable")))
            return int(zipActionIsTrue(value("checked")) ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ZipActionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0:
            return tr("Name");
        case 1:
            return tr("Size");
        case 2:
            return QString();
        case 3:
            return tr("Notes");
        default:
            return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight);
    return QVariant();
}

Qt::ItemFlags ZipActionModel::flags(const QModelIndex &index) const
{
    const ZipAction *node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable;
    bool enabled;
    if (index.column() == 3
        || node->data.value(QStringLiteral("class")) == QVariant(QStringLiteral("link")))
        enabled = zipActionIsTrue(node->data.value(QStringLiteral("link-checked")));
    else
        enabled = node->data.value(QStringLiteral("status")).toString() != QLatin1String("done");
    if (enabled)
        result |= Qt::ItemIsEnabled;
    if (index.column() == 0 && zipActionIsTrue(node->data.value(QStringLiteral("checkable"))))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool ZipActionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZipAction *node = nodeOf(index);
    if (!node || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    const bool checked = value.toInt() == Qt::Checked;
    node->data.insert(QStringLiteral("checked"), checked);
    emit rowChecked(index, checked);
    return true;
}
