// G-code flavour profiles and default blocks as their JSON files hold them:
// the input is split at the first NUL into the profiles and the defaults,
// then every flavour is resolved through its inheritance and reconciled.
#include "FuzzSupport.h"

#include "machine/protocol/GCodeBlockManager.h"
#include "machine/protocol/UserGCodeBlockManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString writeFuzzFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("ostrane-fuzz-%1-%2")
                                           .arg(QCoreApplication::applicationPid())
                                           .arg(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size > 512 * 1024)
        return 0;
    const QByteArray input = OstraneFuzz::Bytes(data, size);
    const qsizetype split = input.indexOf('\0');
    const QByteArray profiles = split < 0 ? input : input.left(split);
    const QByteArray defaults = split < 0 ? QByteArray("{}") : input.mid(split + 1);
    UserGCodeBlockManager::SetResourcesForTest(
        writeFuzzFile(QStringLiteral("profiles.json"), profiles),
        writeFuzzFile(QStringLiteral("defaults.json"), defaults));
    for (GCodeFlavor flavor : UserGCodeBlockManager::GCodeDisplayFlavors()) {
        GCodeBlockManager engine;
        UserGCodeBlockManager flavours(&engine);
        flavours.SetFlavor(flavor);
        flavours.LoadDefaultGCode();
        flavours.ReconcileGCodeBlocks(false);
        flavours.GetGCFVal(flavor);
    }
    UserGCodeBlockManager::SetResourcesForTest(QString(), QString());
    return 0;
}
