#include "ui/kit/Core_VendorSplash.h"

#include "TestSupport.h"

#include "core/Engine.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/Preferences.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

QByteArray pngOf(QRgb colour)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A live preferences record with devices owned by the test; the settings
// folder is the test's temporary folder.
class VendorSplashTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &m_prefs;
    }
    void TearDown() override
    {
        m_prefs.DeviceList.clear();
        ENG.prefs = m_savedPrefs;
        TempFolderTest::TearDown();
    }

    UserDeviceDef *addDevice(const QByteArray &light, const QByteArray &dark)
    {
        m_devices.push_back(std::make_unique<UserDeviceDef>());
        UserDeviceDef *device = m_devices.back().get();
        setPictures(*device, light, dark);
        m_prefs.DeviceList.append(device);
        return device;
    }
    static void setPictures(UserDeviceDef &device, const QByteArray &light, const QByteArray &dark)
    {
        QJsonObject vendor;
        if (!light.isNull())
            vendor.insert(QStringLiteral("splash_light_png"),
                          QString::fromLatin1(light.toBase64()));
        if (!dark.isNull())
            vendor.insert(QStringLiteral("splash_dark_png"), QString::fromLatin1(dark.toBase64()));
        device.SetJsonObject({ { QStringLiteral("VendorInfo"), vendor } });
    }
    QString light() const { return path(QStringLiteral("splash_light.png")); }
    QString dark() const { return path(QStringLiteral("splash_dark.png")); }
    // Each write replaces the file, so a new inode tells a write.
    static ino_t inode(const QString &file)
    {
        struct stat info { };
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
    }

    Preferences m_prefs;
    const QByteArray m_red = pngOf(0xffff0000);
    const QByteArray m_blue = pngOf(0xff0000ff);

private:
    Preferences *m_savedPrefs = nullptr;
    std::vector<std::unique_ptr<UserDeviceDef>> m_devices;
};

TEST_F(VendorSplashTest, WritesEachPictureOncePerChange)
{
    UserDeviceDef *device = addDevice(m_red, m_blue);
    m_prefs.DefaultDevice = 0;
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), m_red);
    EXPECT_EQ(readFile(dark()), m_blue);
    const ino_t lightWrite = inode(light());
    const ino_t darkWrite = inode(dark());

    Core_VendorSplash::Update();
    EXPECT_EQ(inode(light()), lightWrite);
    EXPECT_EQ(inode(dark()), darkWrite);

    setPictures(*device, m_blue, m_blue);
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), m_blue);
    EXPECT_NE(inode(light()), lightWrite);
    EXPECT_EQ(inode(dark()), darkWrite);
}

TEST_F(VendorSplashTest, OnlyValidPicturesOfTheSelectedDeviceAreWritten)
{
    const QByteArray earlier("earlier vendor");
    writeFile(QStringLiteral("splash_light.png"), earlier);
    writeFile(QStringLiteral("splash_dark.png"), earlier);

    ENG.prefs = nullptr;
    addDevice(m_red, m_red);
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), earlier);
    ENG.prefs = &m_prefs;

    // Two devices and no valid selection: none is chosen.
    UserDeviceDef *second = addDevice(m_blue, m_blue);
    for (const int index : { -1, 2 }) {
        m_prefs.DefaultDevice = index;
        Core_VendorSplash::Update();
        EXPECT_EQ(readFile(light()), earlier);
    }

    // Missing members, broken base64, data that is no PNG, a cut-off PNG:
    // the earlier files stay.
    m_prefs.DefaultDevice = 1;
    second->SetJsonObject({});
    Core_VendorSplash::Update();
    second->SetJsonObject({ { QStringLiteral("VendorInfo"), QStringLiteral("not an object") } });
    Core_VendorSplash::Update();
    setPictures(*second, QByteArray("GIF89a"), m_blue.left(m_blue.size() - 20));
    Core_VendorSplash::Update();
    second->SetJsonObject(
        { { QStringLiteral("VendorInfo"),
            QJsonObject { { QStringLiteral("splash_light_png"), 42 },
                          { QStringLiteral("splash_dark_png"), QStringLiteral("%%%") } } } });
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), earlier);
    EXPECT_EQ(readFile(dark()), earlier);

    // One picture valid, the other not: only that file changes.
    setPictures(*second, m_blue, QByteArray());
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), m_blue);
    EXPECT_EQ(readFile(dark()), earlier);

    // With one device only, it counts as selected whatever the index.
    m_prefs.DeviceList.removeLast();
    m_prefs.DefaultDevice = 5;
    Core_VendorSplash::Update();
    EXPECT_EQ(readFile(light()), m_red);
    EXPECT_EQ(readFile(dark()), m_red);
}

} // namespace
