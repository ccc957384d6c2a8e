#include "machine/protocol/Protocol.h"

#include "machine/protocol/ProtocolDescriptor.h"
#include "machine/protocol/UserDeviceDef.h"
#include "core/MinList.h"

#include "TestSupport.h"

#include <memory>

namespace {

// A protocol that remembers the flavour it was made for.
class FlavourProtocol : public Protocol {
public:
    explicit FlavourProtocol(std::optional<QString> flavour)
        : flavour(std::move(flavour))
    {
    }
    std::optional<QString> flavour;
};

Protocol *makePlainTestProtocol() { return new FlavourProtocol(QStringLiteral("plain")); }

// Registered before main, as the real descriptors are.
ProtocolDescriptor s_flavourDescriptor(
    QStringLiteral("Test Flavoured"), QStringLiteral(":/none.png"),
    ProtocolDescriptor::Factory([](const std::optional<QString> &flavour) -> Protocol * {
        return new FlavourProtocol(flavour);
    }));
ProtocolDescriptor s_plainDescriptor(QStringLiteral("Test Plain"), QString(),
                                     &makePlainTestProtocol);

} // namespace

TEST(ProtocolRegistryTest, FindsDescriptorsByExactName)
{
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Flavoured")), &s_flavourDescriptor);
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Plain")), &s_plainDescriptor);
    for (const char *name : { "test flavoured", "Test Flavoured ", "Test", "", "GRBL" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Protocol::GetDesc(QString::fromLatin1(name)), nullptr);
    }
}

TEST(ProtocolRegistryTest, KeepsRegistrationOrderAndNeverOwnsDescriptors)
{
    EXPECT_FALSE(ProtocolDescriptor::GetList().ownsNodes);
    const int before = ProtocolDescriptor::GetList().Index(&s_flavourDescriptor);
    EXPECT_LT(before, ProtocolDescriptor::GetList().Index(&s_plainDescriptor));
    EXPECT_NE(ProtocolDescriptor::First(), nullptr);
}

TEST(ProtocolRegistryTest, DescriptorLeavesTheRegistryWhenDestroyed)
{
    const int count = ProtocolDescriptor::GetList().count;
    {
        ProtocolDescriptor temporary(QStringLiteral("Test Temporary"), QString(),
                                     &makePlainTestProtocol);
        EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Temporary")), &temporary);
        EXPECT_EQ(ProtocolDescriptor::GetList().count, count + 1);
    }
    EXPECT_EQ(Protocol::GetDesc(QStringLiteral("Test Temporary")), nullptr);
    EXPECT_EQ(ProtocolDescriptor::GetList().count, count);
}

TEST(ProtocolRegistryTest, CreatesByNameWithTheFlavour)
{
    std::unique_ptr<Protocol> none(Protocol::Create(QStringLiteral("Test Flavoured")));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(static_cast<FlavourProtocol *>(none.get())->flavour.has_value());

    std::unique_ptr<Protocol> grbl(
        Protocol::Create(QStringLiteral("Test Flavoured"), QStringLiteral("grbl")));
    ASSERT_NE(grbl, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(grbl.get())->flavour, QStringLiteral("grbl"));

    // A plain factory ignores the flavour.
    std::unique_ptr<Protocol> plain(
        Protocol::Create(QStringLiteral("Test Plain"), QStringLiteral("grbl")));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(plain.get())->flavour, QStringLiteral("plain"));

    EXPECT_EQ(Protocol::Create(QStringLiteral("test plain")), nullptr);
}

TEST(ProtocolRegistryTest, CreatesForADeviceFromItsFlavourSetting)
{
    EXPECT_EQ(Protocol::Create(static_cast<UserDeviceDef *>(nullptr)), nullptr);

    UserDeviceDef device;
    device.Name = QStringLiteral("Test Flavoured");
    std::unique_ptr<Protocol> noFlavour(Protocol::Create(&device));
    ASSERT_NE(noFlavour, nullptr);
    EXPECT_FALSE(static_cast<FlavourProtocol *>(noFlavour.get())->flavour.has_value());

    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("fluidnc"));
    std::unique_ptr<Protocol> fluid(Protocol::Create(&device));
    ASSERT_NE(fluid, nullptr);
    EXPECT_EQ(static_cast<FlavourProtocol *>(fluid.get())->flavour, QStringLiteral("fluidnc"));

    device.Name = QStringLiteral("GRBL");
    EXPECT_EQ(Protocol::Create(&device), nullptr);
}

TEST(ProtocolRegistryTest, DevicePointerSetsAndClearsTheSettings)
{
    FlavourProtocol protocol(std::nullopt);
    EXPECT_EQ(protocol.settings, nullptr);
    UserDeviceDef device;
    protocol.SetDevicePointer(&device);
    EXPECT_EQ(protocol.settings, static_cast<SettingsObject *>(&device));
    protocol.SetDevicePointer(nullptr);
    EXPECT_EQ(protocol.settings, nullptr);
}
