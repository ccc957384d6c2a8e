#include "Core_VendorSplash.h"

#include "core/Globs.h"
#include "imaging/BoundedImageReader.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/Preferences.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonObject>
#include <QSaveFile>

namespace {
// Own names: unity builds put this file beside others.
namespace VendorSplash {

QJsonObject selectedVendorInfo(const Preferences &prefs)
{
    const QList<UserDeviceDef *> &devices = prefs.DeviceList;
    const UserDeviceDef *device = nullptr;
    if (prefs.DefaultDevice >= 0 && prefs.DefaultDevice < devices.size())
        device = devices.at(prefs.DefaultDevice);
    else if (devices.size() == 1)
        device = devices.first();
    if (!device)
        return QJsonObject();
    return device->GetJsonObject().value(QLatin1String("VendorInfo")).toObject();
}

bool isPng(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    // Checked by decoding, within the pixel budget: a device file may
    // declare a picture of billions of pixels.
    return !BoundedImageReader::FromData(data, BoundedImageReader::IconMaxPixels, "png").isNull();
}

bool sameContent(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.size() == data.size() && file.readAll() == data;
}

void writeSplash(const QJsonObject &vendor, QLatin1String member, QLatin1String fileName)
{
    const QByteArray data = QByteArray::fromBase64(vendor.value(member).toString().toLatin1());
    if (!isPng(data))
        return;
    const QString path = Globs::GetSettingsFolder() + fileName;
    if (sameContent(path, data))
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace VendorSplash
} // namespace

namespace Core_VendorSplash {

void Update()
{
    const Preferences *prefs = Globs::Prefs();
    if (!prefs)
        return;
    using namespace VendorSplash;
    const QJsonObject vendor = selectedVendorInfo(*prefs);
    writeSplash(vendor, QLatin1String("splash_light_png"), QLatin1String("/splash_light.png"));
    writeSplash(vendor, QLatin1String("splash_dark_png"), QLatin1String("/splash_dark.png"));
}

} // namespace Core_VendorSplash
