#pragma once

// A flat, check-able list of the entries of one open ZipReader: name, size,
// type and modification time.

#include <QAbstractListModel>
#include <QMap>

class ZipReader;

class ZipReaderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ZipReaderListModel(ZipReader *zip, QObject *parent = nullptr);

    // Replaces the reader without resetting the model or the ticks.
    void setZip(ZipReader *zip);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ZipReader *m_zip = nullptr;
    QMap<int, bool> m_checkedRows; // a row is ticked exactly when it has an entry
};
