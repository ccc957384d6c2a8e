#pragma once

// Presents a ZipAction tree to an item view: four columns (name, size, an
// empty one, notes), check boxes, icons and status texts. Also hands out
// collision-free local paths for files extracted from an archive.

#include "ZipAction.h"

#include <QAbstractListModel>
#include <QMap>
#include <QString>
#include <QVariant>

class ZipActionModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ZipActionModel(QObject *parent = nullptr);
    ~ZipActionModel() override;

    // Takes ownership. A node whose valid "id" is already in the tree is
    // deleted at once and an invalid index is returned.
    QModelIndex append(ZipAction *action, const QModelIndex &parent = QModelIndex());
    QModelIndex append_to_group(ZipAction *action, const QString &group);
    // Takes the node out of its parent without deleting it; the caller owns it again.
    void delete_from_group(ZipAction *action);
    QModelIndex append_file_link(const QModelIndex &parent, const QString &linkName,
                                 const QString &linkPath, const QString &linkIcon, bool checked);
    void clear(const QModelIndex &parent = QModelIndex());

    QModelIndex index(ZipAction *action) const;
    void rowChanged(ZipAction *action);

    // A path in `folder` for a file called `fileName` that neither exists
    // nor was handed out before by this model. Only the last component of
    // `fileName` is used, so a name from an archive cannot leave the folder;
    // empty when no usable name remains.
    QString UniqueLocalPath(const QString &folder, const QString &fileName);
    void ClearFilenameCache();

    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &index = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    ZipAction root;
    QMap<QString, QVariant> icons;
    QMap<QString, int> fileNameCache;

signals:
    void rowChecked(const QModelIndex &index, bool checked);

private:
    ZipAction *nodeOf(const QModelIndex &index) const;
    // The index of a node as a parent argument: invalid for the root.
    QModelIndex parentIndexOf(ZipAction *node) const;
};
