// "env.json" in the hidden application folder, read at start-up.
#include "FuzzSupport.h"

#include "app/SuperPreferences.h"

#include <QFile>
#include <QMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    // A build with defaults takes variables from the file: read as that one.
    static const QMap<QString, QString> defaults {
        { QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("1") },
        { QStringLiteral("QT_SCALE_FACTOR_ROUNDING_POLICY"), QStringLiteral("Round") },
        { QStringLiteral("QT_FONT_DPI"), QStringLiteral("96") },
    };
    static const QString path = SuperPreferences(defaults).filePath();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(OstraneFuzz::Bytes(data, size));
    file.close();
    SuperPreferences environment(defaults);
    environment.currentValues();
    return 0;
}
