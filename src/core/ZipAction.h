#pragma once

// One node of the tree that the settings-bundle dialogs show: a key-value
// record ("id", "class", "name", "status", "link-path", ...) with owned
// children.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

class ZipAction {
public:
    ZipAction() = default;
    ~ZipAction();
    ZipAction(const ZipAction &) = delete;
    ZipAction &operator=(const ZipAction &) = delete;

    void append(ZipAction *child);
    // Nodes in the subtree, this one included.
    int rows() const;
    void clear();

    // Descendants in depth-first pre-order whose value for `key` equals
    // `value` (a missing key reads as an invalid variant); the node itself
    // is not tested.
    ZipAction *find(const QString &key, const QVariant &value) const;
    void find_all(const QString &key, const QVariant &value, QList<ZipAction *> &out) const;
    void for_all(const std::function<void(ZipAction *)> &fn) const;

    // Position in the parent's children: 0 without parent, -1 when not listed.
    int indexOf() const;

    QMap<QString, QVariant> data;
    ZipAction *parent = nullptr;
    QList<ZipAction *> children;
};
