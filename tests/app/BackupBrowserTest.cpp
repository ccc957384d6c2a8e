#include "app/BackupBrowser.h"
#include "ScreensFolder.h"

#include "LivePreferencesTest.h"
#include "MessageResponder.h"
#include "app/Core_Preferences.h"
#include "app/MachineBackupHandler.h"
#include "app/PrefsBackupHandler.h"
#include "ui/kit/Core_Prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>

namespace {

using OstraneTest::LivePreferencesTest;
using OstraneTest::MessageResponder;

QString backupScreens() { return OstraneTest::ScreensFolder(QStringLiteral("app")); }

constexpr const char *Guid = "Dev0000001";

class BackupBrowserTest : public LivePreferencesTest {
protected:
    void SetUp() override
    {
        LivePreferencesTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        LivePreferencesTest::TearDown();
    }

    static QByteArray prefsWithDevices(const QStringList &displayNames)
    {
        QJsonArray devices;
        for (const QString &name : displayNames) {
            devices.append(QJsonObject { { "Name", "GRBL" },
                                         { "DisplayName", name },
                                         { "Type", "Serial" },
                                         { "GUID", "Dev0000001" } });
        }
        return jsonBytes(
            QJsonObject { { "units", 3 }, { "ShowCenterCross", true }, { "DeviceList", devices } });
    }
    QString writePrefsBackup(const QString &baseName, const QByteArray &bytes)
    {
        return writeFile(QStringLiteral("backup/prefs/%1.ozprefs").arg(baseName), bytes);
    }
    QString writeMachineBackup(const QString &baseName, const QByteArray &bytes)
    {
        return writeFile(QStringLiteral("backup/machine_settings/%1/%2.ozset")
                             .arg(QLatin1String(Guid), baseName),
                         bytes);
    }
    static QStringList rowTexts(const BackupBrowser &browser)
    {
        QStringList rows;
        for (int i = 0; i < browser.list()->count(); ++i)
            rows << browser.list()->item(i)->text();
        return rows;
    }
};

TEST_F(BackupBrowserTest, ListsOldestFirstAndOpensOnTheNewest)
{
    writePrefsBackup(QStringLiteral("20240105_101500"),
                     prefsWithDevices({ QStringLiteral("Old") }));
    const QString newest = writePrefsBackup(
        QStringLiteral("20240301_080000"),
        prefsWithDevices({ QStringLiteral("Shop <router>"), QStringLiteral("Bench mill") }));
    writePrefsBackup(QStringLiteral("20231231_235959"), jsonBytes(QJsonObject {}));

    PrefsBackupHandler handler;
    BackupBrowser browser(&handler, nullptr);
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Load Preferences Backup"));
    const QStringList rows = rowTexts(browser);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("12/31/23 11:59 PM (")));
    EXPECT_TRUE(rows.at(1).startsWith(QStringLiteral("1/5/24 10:15 AM (")));
    EXPECT_TRUE(rows.at(2).startsWith(QStringLiteral("3/1/24 8:00 AM (")));
    EXPECT_TRUE(rows.at(2).endsWith(QStringLiteral(" bytes)"))) << rows.at(2).toStdString();
    EXPECT_TRUE(browser.details()->toPlainText().contains(
        QStringLiteral("Select any item to the left to view details.")));

    MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Load Preferences Backup"), [&](QDialog &dialog) {
        EXPECT_EQ(browser.list()->currentRow(), 2);
        const QString details = browser.details()->toPlainText();
        EXPECT_TRUE(details.contains(QStringLiteral("Backup Created: 3/1/24 8:00 AM")));
        // Device names from the file are shown as text, in their order.
        EXPECT_TRUE(details.contains(QStringLiteral("Shop <router> (GRBL)\nBench mill (GRBL)")))
            << details.toStdString();
        dialog.grab().save(backupScreens() + QStringLiteral("/backup-browser.png"));
        browser.list()->setCurrentRow(0);
        EXPECT_TRUE(browser.details()->toPlainText().contains(
            QStringLiteral("No configured devices found.")));
        browser.list()->setCurrentRow(2);
        dialog.accept();
    });
    EXPECT_EQ(Core_Prompt::RunModal(&browser), QDialog::Accepted);
    EXPECT_EQ(browser.selectedPath, newest);
}

TEST_F(BackupBrowserTest, LoadingABackupReplacesAndReadsThePreferences)
{
    writePrefsBackup(QStringLiteral("20240105_101500"), R"({"AutoSaveSeconds": 33})");
    writePrefsBackup(QStringLiteral("20240301_080000"), R"({"AutoSaveSeconds": 77})");
    writeFile(QStringLiteral("prefs.ini"), R"({"AutoSaveSeconds": 5})");

    MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Load Preferences Backup"),
                           [](QDialog &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(Core_Preferences::LoadBackup(nullptr));
    EXPECT_TRUE(readFile(prefsPath()).contains("\"AutoSaveSeconds\": 5"));

    responder.AnswerDialog(QStringLiteral("Load Preferences Backup"), [](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstBackups"));
        list->setCurrentRow(0);
        dialog.accept();
    });
    EXPECT_TRUE(Core_Preferences::LoadBackup(nullptr));
    EXPECT_EQ(live().AutoSaveSeconds, 33);
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

TEST_F(BackupBrowserTest, OtherNamesAreNotBackups)
{
    writePrefsBackup(QStringLiteral("old"), prefsWithDevices({ QStringLiteral("A") }));
    writePrefsBackup(QStringLiteral("notes"), prefsWithDevices({ QStringLiteral("A") }));
    writeFile(QStringLiteral("backup/prefs/20240105_101500.txt"), "{}");

    PrefsBackupHandler handler;
    EXPECT_EQ(handler.GetBackupList().size(), 2);
    BackupBrowser browser(&handler, nullptr);
    EXPECT_EQ(browser.list()->count(), 0);
    EXPECT_TRUE(
        browser.details()->toPlainText().contains(QStringLiteral("No valid backups found.")));

    MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Load Preferences Backup"), [](QDialog &dialog) {
        dialog.grab().save(backupScreens() + QStringLiteral("/backup-browser-empty.png"));
        dialog.accept();
    });
    EXPECT_EQ(Core_Prompt::RunModal(&browser), QDialog::Accepted);
    EXPECT_TRUE(browser.selectedPath.isEmpty());
}

TEST_F(BackupBrowserTest, RowsStayWithTheirDatedFileAroundAnUndatedOne)
{
    const QString first = writePrefsBackup(QStringLiteral("20240101_000000"), "{}");
    writePrefsBackup(QStringLiteral("20240102_junk"), "{}");
    const QString second = writePrefsBackup(QStringLiteral("20240103_000000"), "{}");
    PrefsBackupHandler handler;
    BackupBrowser browser(&handler, nullptr);
    ASSERT_EQ(browser.list()->count(), 2);

    browser.list()->setCurrentRow(0);
    EXPECT_EQ(browser.selectedPath, first);
    browser.on_CopyPath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), first);
    browser.list()->setCurrentRow(1);
    EXPECT_EQ(browser.selectedPath, second);
    EXPECT_TRUE(browser.details()->toPlainText().contains(QStringLiteral("1/3/24")));
}

TEST_F(BackupBrowserTest, EscapeRejectsAndSelectingLeavesTheLivePreferences)
{
    writePrefsBackup(QStringLiteral("20240105_101500"), prefsWithDevices({ QStringLiteral("A") }));
    writePrefsBackup(QStringLiteral("20240301_080000"), prefsWithDevices({ QStringLiteral("B") }));
    live().ShowCenterCross = false;
    ENG.designUnits.SetUnits(UNITS_MM_SEC);
    live().design_units(UNITS_MM_SEC);

    PrefsBackupHandler handler;
    BackupBrowser browser(&handler, nullptr);
    MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Load Preferences Backup"), [&](QDialog &dialog) {
        browser.list()->setCurrentRow(0);
        browser.list()->setCurrentRow(1);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(Core_Prompt::RunModal(&browser), QDialog::Rejected);
    EXPECT_FALSE(browser.selectedPath.isEmpty());
    EXPECT_FALSE(live().ShowCenterCross);
    EXPECT_EQ(live().design_units(), UNITS_MM_SEC);
    EXPECT_EQ(ENG.designUnits.type, UNITS_MM_SEC);
    EXPECT_TRUE(live().DeviceList.isEmpty());
}

TEST_F(BackupBrowserTest, ControllerBackupShowsEachSettingValue)
{
    writeMachineBackup(QStringLiteral("20240301_080000"), R"({"Settings": [
        {"ID": 100, "Desc": "Steps", "Value": 3},
        {"ID": 110, "Desc": "Rate", "Value": 12.5},
        {"ID": 20, "Desc": "Soft limits", "Value": true},
        {"ID": 1, "Desc": "<i>Name</i>", "Value": "abc"},
        {"ID": 2, "Desc": "Missing value"},
        "not an object"
    ]})");
    writeMachineBackup(QStringLiteral("20240302_080000"), "{\"Settings\": [");
    writeMachineBackup(QStringLiteral("20240303_080000"), R"({"Settings": {"ID": 1}})");

    MachineBackupHandler handler(QString::fromLatin1(Guid));
    BackupBrowser browser(&handler, nullptr);
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Load Machine Settings Backup"));
    ASSERT_EQ(browser.list()->count(), 3);

    browser.list()->setCurrentRow(0);
    const QString details = browser.details()->toPlainText();
    EXPECT_TRUE(details.contains(
        QStringLiteral("Steps: 3\nRate: 12.50000\nSoft limits: true\n<i>Name</i>: abc")))
        << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral("Missing value")));
    browser.grab().save(backupScreens() + QStringLiteral("/backup-browser-machine.png"));

    browser.list()->setCurrentRow(1);
    EXPECT_TRUE(
        browser.details()->toPlainText().contains(QStringLiteral("Machine settings parse error:")));
    browser.list()->setCurrentRow(2);
    EXPECT_TRUE(browser.details()->toPlainText().contains(QStringLiteral("Settings:")));
    EXPECT_FALSE(browser.details()->toPlainText().contains(QStringLiteral("ID")));
}

TEST_F(BackupBrowserTest, CopiedContentHoldsNoClearSecret)
{
    const QByteArray legacy = R"({
        "AutoSaveSeconds": 12,
        "RestAppAuths": [{"app_name": "Phone", "secret": "rest-s3cret"}],
        "DeviceList": [{"Name": "GRBL", "DisplayName": "Shop", "RestPendantSecret": "pendant-s3cret",
                        "RestAppApiAuths": [{"appName": "Tab", "secret": "app-s3cret"}]}]
    })";
    writePrefsBackup(QStringLiteral("20240301_080000"), legacy);
    // A damaged file is scrubbed as text.
    writePrefsBackup(QStringLiteral("20240302_080000"),
                     R"({"RestAppAuths": [{"secret": "torn-s3cret", "app_name": "X")");
    PrefsBackupHandler handler;
    BackupBrowser browser(&handler, nullptr);
    ASSERT_EQ(browser.list()->count(), 2);

    browser.list()->setCurrentRow(0);
    browser.on_CopyContent();
    QString copied = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(copied.contains(QStringLiteral("s3cret"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\"Phone\"")));
    EXPECT_TRUE(copied.contains(QStringLiteral("\"AutoSaveSeconds\": 12")));

    browser.list()->setCurrentRow(1);
    browser.on_CopyContent();
    copied = QGuiApplication::clipboard()->text();
    EXPECT_FALSE(copied.contains(QStringLiteral("s3cret"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("\"app_name\": \"X\"")));

    // The menu offers the two copies in order.
    const QList<QAction *> actions = browser.contextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Copy Backup Path"));
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Copy Backup Content"));
}

TEST_F(BackupBrowserTest, WholeNumbersDropTheirDecimals)
{
    struct Case {
        const char *value;
        const char *shown;
    };
    const Case cases[] { { "3", "3" },      { "12.5", "12.50000" }, { "-0.25", "-0.25000" },
                         { "1e3", "1000" }, { "0.000001", "0" },    { "false", "false" },
                         { "null", "" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const QString summary = MachineBackupHandler::SettingsSummary(
            QByteArray(R"({"Settings": [{"ID": 1, "Desc": "D", "Value": )") + c.value + "}]}");
        EXPECT_TRUE(
            summary.contains(QStringLiteral("<li><b>D:</b> %1</li>").arg(QLatin1String(c.shown))))
            << summary.toStdString();
    }
}

} // namespace
