#include "ZipAction.h"

#include <utility>

ZipAction::~ZipAction() { clear(); }

void ZipAction::append(ZipAction *child)
{
    children.append(child);
    child->parent = this;
}

int ZipAction::rows() const
{
    int count = 1;
    for (const ZipAction *child : children)
        count += child->rows();
    return count;
}

void ZipAction::clear()
{
    const QList<ZipAction *> owned = std::exchange(children, {});
    qDeleteAll(owned);
}

ZipAction *ZipAction::find(const QString &key, const QVariant &value) const
{
    for (ZipAction *child : children) {
        if (child->data.value(key) == value)
            return child;
        if (ZipAction *found = child->find(key, value))
            return found;
    }
    return nullptr;
}

void ZipAction::find_all(const QString &key, const QVariant &value, QList<ZipAction *> &out) const
{
    for (ZipAction *child : children) {
        if (child->data.value(key) == value)
            out.append(child);
        child->find_all(key, value, out);
    }
}

void ZipAction::for_all(const std::function<void(ZipAction *)> &fn) const
{
    for (ZipAction *child : children) {
        fn(child);
        child->for_all(fn);
    }
}

int ZipAction::indexOf() const
{
    if (!parent)
        return 0;
    return int(parent->children.indexOf(const_cast<ZipAction *>(this)));
}
