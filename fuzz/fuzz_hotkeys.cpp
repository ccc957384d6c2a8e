// The hot-key bindings file.
#include "FuzzSupport.h"

#include "core/HotkeyManager.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hotkeys.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(OstraneFuzz::Bytes(data, size));
    file.close();
    HotkeyManager manager;
    manager.LoadFrom(path);
    return 0;
}
