#include "ui/widgets/ProtocolSettingsUI.h"

#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "services/BuildEnvUtil.h"
#include "ui/widgets/QNumEntry.h"
#include "core/Core_Theme.h"
#include "ui/kit/Core_Style.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

using ProtocolSettings::ProtocolSettingsUI;
using ProtocolSettings::SettingEntry;

QLatin1StringView formKey(const char *k) { return QLatin1StringView(k); }

// The page as the device settings dialog builds it: every option of the
// running edition, in declaration order.
struct FormPage {
    explicit FormPage(Protocol *protocol, UserDeviceDef *device)
        : form(protocol, device)
    {
        auto *layout = new QVBoxLayout(&page);
        for (const SettingEntry &entry : form.declared()) {
            if (entry.appType != BuildEnvUtil::AppType() && entry.appType != 255)
                continue;
            if (QWidget *row = form.CreateSettingControl(entry, &page)) {
                layout->addWidget(row);
                ++rows;
            }
        }
        form.DoPostLoad();
    }
    QWidget page;
    ProtocolSettingsUI form;
    int rows = 0;
};

class ProtocolSettingsFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Set(formKey("GCodeFlavor"), QStringLiteral("grbl"));
        protocol = std::make_unique<Protocol_GCode_Custom>(GCodeFlavor_Grbl);
        protocol->SetDevicePointer(&device);
    }
    UserDeviceDef device;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
};

TEST_F(ProtocolSettingsFormTest, MillingEditionShowsItsRowsAndSavesThem)
{
    ASSERT_EQ(BuildEnvUtil::AppType(), 2);
    FormPage page(protocol.get(), &device);
    EXPECT_EQ(page.form.declared().size(), 25);
    EXPECT_EQ(page.rows, 19);
    EXPECT_EQ(page.form.GetSettingControl(QStringLiteral("VariableLaserPower")), nullptr);

    auto *comments
        = qobject_cast<QLineEdit *>(page.form.GetSettingControl(QStringLiteral("CommentChars")));
    ASSERT_NE(comments, nullptr);
    comments->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral(";x;"));
    comments->paste();
    EXPECT_EQ(comments->text(), QStringLiteral(";"));
    comments->setText(QString());
    QTest::keyClicks(comments, QStringLiteral("x;y"));
    EXPECT_EQ(comments->text(), QStringLiteral(";"));

    auto *dwell = qobject_cast<QComboBox *>(
        page.form.GetSettingControl(QStringLiteral("DwellIsMilliseconds")));
    ASSERT_NE(dwell, nullptr);
    EXPECT_EQ(dwell->currentIndex(), 0) << "seconds when the device has none";
    dwell->setCurrentIndex(1);

    // Unchecking vacuum disables its stop option.
    auto *vacuum
        = qobject_cast<QCheckBox *>(page.form.GetSettingControl(QStringLiteral("HasVacuum")));
    QWidget *stopVacuum = page.form.GetSettingControl(QStringLiteral("AbortVacOff"));
    ASSERT_TRUE(vacuum && stopVacuum);
    EXPECT_FALSE(stopVacuum->isEnabled());
    vacuum->click();
    EXPECT_TRUE(stopVacuum->isEnabled());

    page.form.Save();
    bool ms = false;
    EXPECT_TRUE(device.Get(formKey("DwellIsMilliseconds"), ms));
    EXPECT_TRUE(ms);
    QString chars;
    device.Get(formKey("CommentChars"), chars);
    EXPECT_EQ(chars, QStringLiteral(";"));
    bool hasVacuum = false;
    device.Get(formKey("HasVacuum"), hasVacuum);
    EXPECT_TRUE(hasVacuum);
}

// A protocol declaring one inch entry and one plain number.
class NumberProtocol : public Protocol_GCode_Custom {
public:
    NumberProtocol()
        : Protocol_GCode_Custom(GCodeFlavor_Grbl)
    {
    }
    QList<SettingEntry> GetProtocolSettings() override
    {
        SettingEntry inch;
        inch.key = formKey("TestLength");
        inch.controlType = 4;
        inch.unit = 1;
        inch.maximum = 10;
        SettingEntry plain = inch;
        plain.key = formKey("TestCount");
        plain.unit = 3;
        plain.maximum = 1000;
        return { inch, plain };
    }
};

TEST_F(ProtocolSettingsFormTest, InchEntriesShowInchesAndStoreMillimetres)
{
    NumberProtocol numbers;
    device.Set(formKey("TestLength"), 25.4f);
    device.Set(formKey("TestCount"), 300.0f);
    FormPage page(&numbers, &device);
    auto *length
        = qobject_cast<QNumEntry *>(page.form.GetSettingControl(QStringLiteral("TestLength")));
    auto *count
        = qobject_cast<QNumEntry *>(page.form.GetSettingControl(QStringLiteral("TestCount")));
    ASSERT_TRUE(length && count);
    EXPECT_DOUBLE_EQ(length->value(false), 1.0);
    EXPECT_EQ(length->suffix(), QStringLiteral("in"));
    EXPECT_DOUBLE_EQ(count->value(false), 300.0);
    EXPECT_TRUE(count->suffix().isEmpty());
    device.Set(formKey("TestLength"), 0.0f);
    page.form.Save();
    float mm = 0;
    device.Get(formKey("TestLength"), mm);
    EXPECT_NEAR(mm, 25.4f, 1e-4f);
    float plain = 0;
    device.Get(formKey("TestCount"), plain);
    EXPECT_FLOAT_EQ(plain, 300.0f);
}

TEST(ProtocolSettingsFormPlainTest, AProtocolWithoutOptionsBuildsNothing)
{
    ProtocolSettingsUI form(nullptr, nullptr);
    EXPECT_TRUE(form.declared().isEmpty());
    form.DoPostLoad();
    form.Save();
    SettingEntry orphan;
    orphan.key = formKey("Orphan");
    orphan.parentKey = formKey("NoGroup");
    QWidget parent;
    EXPECT_EQ(form.CreateSettingControl(orphan, &parent), nullptr);
    EXPECT_TRUE(parent.findChildren<QWidget *>().isEmpty());
}

// A protocol declaring a group box and one check box inside it.
class GroupProtocol : public Protocol_GCode_Custom {
public:
    GroupProtocol()
        : Protocol_GCode_Custom(GCodeFlavor_Grbl)
    {
    }
    QList<SettingEntry> GetProtocolSettings() override
    {
        SettingEntry group;
        group.key = formKey("TestGroup");
        group.label = QStringLiteral("Spindle");
        group.controlType = 5;
        SettingEntry box;
        box.key = formKey("TestInGroup");
        box.label = QStringLiteral("Wait for spindle");
        box.parentKey = formKey("TestGroup");
        return { group, box };
    }
};

TEST_F(ProtocolSettingsFormTest, GroupBoxesTakeTheStylesSettingsSheet)
{
    Core_Theme theme(Core_Theme::Light);
    Core_Style style;
    style.setTheme(&theme);
    const QString sheet = style.getStyleSheet(QStringLiteral("SettingsGrpBox"));
    ASSERT_TRUE(sheet.startsWith(QStringLiteral("QGroupBox {"))) << sheet.toStdString();
    ASSERT_TRUE(sheet.contains(QStringLiteral("font-weight: bold;")));

    GroupProtocol groups;
    ProtocolSettingsUI form(&groups, &device);
    form.setStyleLibrary(&style);
    form.setStyleLibrary(nullptr); // keeps the style
    QWidget page;
    new QVBoxLayout(&page);
    for (const SettingEntry &entry : form.declared()) {
        if (QWidget *row = form.CreateSettingControl(entry, &page))
            page.layout()->addWidget(row);
    }
    auto *group = qobject_cast<QGroupBox *>(form.GetSettingControl(QStringLiteral("TestGroup")));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Spindle "));
    EXPECT_EQ(group->styleSheet(), sheet);
    auto *inside = qobject_cast<QCheckBox *>(form.GetSettingControl(QStringLiteral("TestInGroup")));
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(group->isAncestorOf(inside));

    // Without a style the group keeps the application's look.
    ProtocolSettingsUI plain(&groups, &device);
    QWidget plainPage;
    new QVBoxLayout(&plainPage);
    plain.CreateSettingControl(plain.declared().first(), &plainPage);
    auto *plainGroup
        = qobject_cast<QGroupBox *>(plain.GetSettingControl(QStringLiteral("TestGroup")));
    ASSERT_NE(plainGroup, nullptr);
    EXPECT_TRUE(plainGroup->styleSheet().isEmpty());
}

} // namespace
