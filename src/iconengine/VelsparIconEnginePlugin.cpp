#include "VelsparIconEnginePlugin.h"

#include "VelsparIconEngine.h"

#include <QDebug>

namespace {

// Exactly these two paths: a substring test would also exclude "png" or an
// empty name.
constexpr QLatin1String ExcludedFiles[] = {
    QLatin1String(":/res/icons/ostrane-square-256.png"),
    QLatin1String(":/res/icons/corvane-square-256.png"),
};

} // namespace

VelsparIconEnginePlugin::VelsparIconEnginePlugin(QObject *parent)
    : QIconEnginePlugin(parent)
{
}

bool VelsparIconEnginePlugin::_excludeFile(const QString &filename)
{
    for (const QLatin1String &excluded : ExcludedFiles) {
        if (filename == excluded)
            return true;
    }
    return false;
}

QIconEngine *VelsparIconEnginePlugin::create(const QString &filename)
{
    auto *engine = new VelsparIconEngine;
    if (!filename.isNull()) {
        engine->setRecolorEnabled(!_excludeFile(filename));
        engine->addFile(filename, QSize(-1, -1), QIcon::Normal, QIcon::Off);
    }
    if (VelsparIconEngine::debugEnabled())
        qDebug() << "VelsparIconEngine created:\t" << filename;
    return engine;
}
