#include "ui/dialogs/HelpDialog.h"

#include "DialogShots.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

template<typename T> T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Receives what the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The About page names only components this process really carries: every
// shared library is mapped into it, and every licence page exists.
TEST(HelpDialogTest, AboutNamesTheShippedComponentsWithTheirLicences)
{
    QFile mapsFile(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(mapsFile.open(QIODevice::ReadOnly));
    const QByteArray maps = mapsFile.readAll();
    struct Library {
        const char *component;
        const char *library; // null: compiled in or a resource
    };
    const Library libraries[] = {
        { "Qt", "libQt6Core.so" },
        { "OpenCV", "libopencv_core.so" },
        { "zstd", "libzstd.so" },
        { "liblouis", "liblouis.so" },
        { "Clipper", "libpolyclipping.so" },
        { "libzip", "libzip.so" },
        { "libexif", "libexif.so" },
        { "zint", "libzint.so" },
        { "zlib", "libz.so" },
        { "QtKeychain", "libqt6keychain.so" },
        { "OpenSSL", "libcrypto.so" },
        { "libusb", "libusb-1.0.so" },
        { "Boost", nullptr },
        { "JSON for Modern C++", nullptr },
        { "DejaVu Fonts", nullptr },
    };
    const QList<HelpDialog::Notice> &notices = HelpDialog::Notices();
    ASSERT_EQ(notices.size(), qsizetype(std::size(libraries)));
    const QString buildDir = qEnvironmentVariable("OSTRANE_BUILD_DIR");
    for (qsizetype i = 0; i < notices.size(); ++i) {
        const HelpDialog::Notice &notice = notices.at(i);
        SCOPED_TRACE(notice.name);
        EXPECT_STREQ(notice.name, libraries[i].component);
        if (libraries[i].library)
            EXPECT_TRUE(maps.contains(libraries[i].library)) << "not loaded: a false notice";
        ASSERT_NE(notice.licenseFile, nullptr);
        if (!buildDir.isEmpty()) {
            const QString page = buildDir + QStringLiteral("/share/ostrane/licenses/")
                + QLatin1String(notice.licenseFile);
            EXPECT_GT(QFileInfo(page).size(), 200) << page.toStdString();
        }
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/uifonts/DejaVuSans.ttf")));

    HelpDialog dialog(nullptr);
    dialog.ShowAbout();
    dialog.show();
    EXPECT_EQ(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 2);
    const QString html = child<QTextBrowser>(dialog, "textBrowser_3")->toHtml();
    for (const HelpDialog::Notice &notice : notices) {
        const QString link = QUrl::fromLocalFile(HelpDialog::LicensesFolder() + QLatin1Char('/')
                                                 + QLatin1String(notice.licenseFile))
                                 .toString();
        EXPECT_TRUE(html.contains(link)) << link.toStdString();
    }
    EXPECT_TRUE(html.contains(QStringLiteral(" UTC")));
    OstraneTest::SaveDialogShot(dialog, QStringLiteral("help-about"));
}

TEST(HelpDialogTest, SystemTextNamesAForeignBuildOnly)
{
    EXPECT_EQ(HelpDialog::SystemText(QStringLiteral("Debian 12"), QStringLiteral("x86_64"),
                                     QStringLiteral("x86_64")),
              QStringLiteral("Debian 12, x86_64"));
    EXPECT_EQ(HelpDialog::SystemText(QStringLiteral("Debian 12"), QStringLiteral("arm64"),
                                     QStringLiteral("x86_64")),
              QStringLiteral("Debian 12, arm64 (app built for x86_64)"));
}

// Links of the About page go to the desktop, never into the dialog.
TEST(HelpDialogTest, LinksOpenOnTheDesktop)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    HelpDialog dialog(nullptr);
    dialog.ShowAbout();
    dialog.resize(900, 900);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *browser = child<QTextBrowser>(dialog, "textBrowser_3");

    // Clicks inside the first match of text after the cursor.
    QTextCursor from(browser->document());
    auto clickText = [&](const QString &text) {
        QTextCursor cursor = browser->document()->find(text, from);
        ASSERT_FALSE(cursor.isNull()) << text.toStdString();
        from = cursor;
        cursor.setPosition(cursor.selectionStart() + 3);
        browser->setTextCursor(cursor);
        browser->ensureCursorVisible();
        const QPoint at = browser->cursorRect(cursor).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    };
    clickText(QStringLiteral("OpenCV"));
    clickText(QStringLiteral("(license)"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened.at(0), QUrl(QStringLiteral("https://opencv.org/")));
    EXPECT_EQ(catcher.opened.at(1).toLocalFile(),
              HelpDialog::LicensesFolder() + QStringLiteral("/OpenCV_License.html"));
    EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("OpenCV_License.html")))
        << "the page stays";
}

TEST(HelpDialogTest, LanguageChooserIsAddedOnceAndDrivesTheActions)
{
    HelpDialog dialog(nullptr);
    dialog.SetLanguageActions({});
    EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("cmbLanguage")), nullptr);

    QAction english(QStringLiteral("English"));
    QAction german(QStringLiteral("Deutsch"));
    english.setCheckable(true);
    german.setCheckable(true);
    german.setChecked(true);
    dialog.SetLanguageActions({ &english, &german });
    dialog.SetLanguageActions({ &english });
    EXPECT_EQ(dialog.findChildren<QComboBox *>(QStringLiteral("cmbLanguage")).size(), 1);
    auto *combo = child<QComboBox>(dialog, "cmbLanguage");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(child<QLabel>(dialog, "lblLanguage")->text(), QStringLiteral("Language"));

    QSignalSpy englishChosen(&english, &QAction::triggered);
    QSignalSpy germanChosen(&german, &QAction::triggered);
    combo->setCurrentIndex(0);
    EXPECT_EQ(englishChosen.count(), 1);
    german.setChecked(true);
    english.setChecked(false);
    combo->setCurrentIndex(1);
    EXPECT_EQ(germanChosen.count(), 0) << "already the language";
    dialog.show();
    OstraneTest::SaveDialogShot(dialog, QStringLiteral("help-usage"));
}

TEST(HelpDialogTest, UsageNamesThisEditionAfterALanguageChange)
{
    HelpDialog dialog(nullptr);
    auto *usage = child<QTextBrowser>(dialog, "textBrowser_2");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const QString text = usage->toPlainText();
        EXPECT_FALSE(text.contains(QStringLiteral("Corvane")));
        EXPECT_EQ(text.count(QStringLiteral("Ostrane")), 3);
        EXPECT_TRUE(text.startsWith(QStringLiteral("General Usage Notes")));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dialog, &change);
    }
    const QString gestures = child<QTextBrowser>(dialog, "textBrowser_1")->toPlainText();
    EXPECT_TRUE(
        gestures.contains(QStringLiteral("- Drag:\tLeft-click & hold on an object, drag it")));
    EXPECT_TRUE(gestures.contains(
        QStringLiteral("When dragging, Ctrl means \"don't grid / object snap\"")));
}

} // namespace

#include "HelpDialogTest.moc"
