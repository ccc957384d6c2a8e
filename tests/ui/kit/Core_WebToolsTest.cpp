// Web tool launch against a fake host: the service notice, the accepted key,
// the window made once, allow-all and the start addresses refused.
#include "ui/kit/Core_WebTools.h"

#include "../../support/MessageResponder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString NoticeTitle = QStringLiteral("Third-Party Service Notice");
const QString Agree = QStringLiteral("Agree && Continue");
const QString Reject = QStringLiteral("Reject");

class FakeWebTool : public WebTool {
public:
    using WebTool::WebTool;
    void saveSettings() override { ++saves; }
    int saves = 0;
};

// Stands in for the main window: records what it was asked to make and show.
class FakeHost : public Core_WebTools::Host {
public:
    WebTool *createWebTool(const QString &name, const QUrl &url,
                           const QList<QString> &allowedDomains, const QString &userAgentSuffix,
                           const QIcon &icon, bool allowAll) override
    {
        ++created;
        lastDomains = allowedDomains;
        lastIcon = icon;
        lastAllowAll = allowAll;
        auto *window = new FakeWebTool(name, url, allowedDomains, userAgentSuffix, &parent);
        if (!icon.isNull())
            window->setWindowIcon(icon);
        return window;
    }
    void showWebTool(WebTool *window) override { shown.append(window); }

    QWidget parent;
    int created = 0;
    QList<QString> lastDomains;
    QIcon lastIcon;
    bool lastAllowAll = false;
    QList<WebTool *> shown;
};

class WebToolLaunchTest : public testing::Test {
protected:
    void SetUp() override { previous = Core_WebTools::SetHost(&host); }
    void TearDown() override
    {
        Core_WebTools::Clear();
        Core_WebTools::SetHost(previous);
        EXPECT_TRUE(responder.Unexpected().isEmpty())
            << responder.Unexpected().join(", ").toStdString();
        EXPECT_EQ(responder.PendingAnswers(), 0);
    }

    Core_WebTools::ToolEntry *add(const QString &name, const QString &url)
    {
        auto *entry = new Core_WebTools::ToolEntry;
        entry->name = name;
        entry->url = QUrl(url);
        entry->allowedDomains
            = { QStringLiteral("example.org"), QStringLiteral("cdn.example.org") };
        entry->action = new QAction(name);
        Core_WebTools::Tools().insert(name, entry);
        return entry;
    }

    OstraneTest::MessageResponder responder;
    FakeHost host;
    Core_WebTools::Host *previous = nullptr;
};

TEST_F(WebToolLaunchTest, RejectKeepsTheKeyAndAsksAgainWithTheSameWindow)
{
    Core_WebTools::ToolEntry *entry
        = add(QStringLiteral("Box Maker"), QStringLiteral("https://example.org/box"));
    responder.Answer(NoticeTitle, Reject);
    Core_WebTools::Launch(QStringLiteral("Box Maker"));
    ASSERT_EQ(host.created, 1);
    ASSERT_TRUE(entry->window);
    WebTool *first = entry->window;
    EXPECT_TRUE(host.shown.isEmpty());
    EXPECT_TRUE(first->disclosureHash().isEmpty());
    ASSERT_EQ(responder.Shown().size(), 1);
    const Core_Message::Box box = responder.Shown().first();
    EXPECT_EQ(box.kind, Core_Message::Kind::Warn);
    EXPECT_EQ(box.text, Core_WebTools::NoticeText());
    EXPECT_EQ(box.buttons, QStringList({ Agree, Reject }));
    EXPECT_TRUE(box.richText);

    responder.Answer(NoticeTitle, Agree);
    Core_WebTools::Launch(QStringLiteral("Box Maker"));
    EXPECT_EQ(host.created, 1); // reused
    EXPECT_EQ(entry->window, first);
    ASSERT_EQ(host.shown.size(), 1);
    EXPECT_EQ(host.shown.first(), first);
    EXPECT_EQ(first->disclosureHash(), Core_WebTools::NoticeKey());
    EXPECT_EQ(static_cast<FakeWebTool *>(first)->saves, 1);

    // Accepted: the next launch shows the window without asking.
    Core_WebTools::Launch(QStringLiteral("Box Maker"));
    EXPECT_EQ(host.shown.size(), 2);
    EXPECT_EQ(responder.Shown().size(), 2);
}

TEST_F(WebToolLaunchTest, NoticeKeyIsTheMd5OfTheTextInBase64)
{
    // The notice as the user reads it, and its digest worked out by python.
    const QString notice = QStringLiteral(
        "This feature may provide access to or display third-party websites or services operated "
        "independently from Corvane. Corvane does not control and is not responsible for the "
        "availability, content, functionality, security, privacy practices, transactions or any "
        "operations of such third-party websites.<br/><br/>Your interaction with such services "
        "may be subject to separate third-party terms and privacy policies, and you are "
        "responsible for reviewing and complying with such terms.<br/><br/>By continuing, you "
        "acknowledge that (a) this feature is governed by the third party's applicable terms and "
        "privacy policy; and (b) Corvane is not responsible for any loss, damage, data breach, "
        "interruption, or other issue arising from your use of the third-party website or "
        "services.");
    EXPECT_EQ(Core_WebTools::NoticeText(), notice);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is missing: install the Debian package python3";
    QProcess process;
    process.start(python,
                  { QStringLiteral("-c"),
                    QStringLiteral("import base64, hashlib, sys; "
                                   "print(base64.b64encode(hashlib.md5("
                                   "sys.stdin.buffer.read()).digest()).decode())") });
    ASSERT_TRUE(process.waitForStarted());
    process.write(notice.toUtf8());
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    const QString expected = QString::fromLatin1(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(expected.size(), 24);
    EXPECT_EQ(Core_WebTools::NoticeKey(), expected);
}

TEST_F(WebToolLaunchTest, AllowAllEmptiesTheDomainsOnlyForToolsTheUserAdded)
{
    Core_WebTools::ToolEntry *own
        = add(QStringLiteral("Mine"), QStringLiteral("http://127.0.0.1:8080/"));
    own->allowAll = true;
    own->userAdded = true;
    Core_WebTools::ToolEntry *listed
        = add(QStringLiteral("Listed"), QStringLiteral("https://example.org/"));
    listed->allowAll = true;
    responder.AnswerAlways(NoticeTitle, Agree);

    Core_WebTools::Launch(QStringLiteral("Mine"));
    EXPECT_TRUE(host.lastDomains.isEmpty());
    EXPECT_TRUE(host.lastAllowAll);
    EXPECT_TRUE(own->window->allowedDomains().isEmpty());
    Core_WebTools::Launch(QStringLiteral("Listed"));
    EXPECT_EQ(host.lastDomains, listed->allowedDomains);
    EXPECT_FALSE(host.lastAllowAll);
}

TEST_F(WebToolLaunchTest, StartAddressesOtherThanHttpsAreRefused)
{
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://example.org/tool", true }, { "http://localhost:3000/", true },
        { "http://127.0.0.1/", true },        { "http://[::1]/", true },
        { "http://example.org/", false },     { "file:///etc/passwd", false },
        { "ftp://example.org/", false },      { "https:///nohost", false },
        { "javascript:alert(1)", false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Core_WebTools::IsAllowedStartUrl(QUrl(QString::fromLatin1(c.url))), c.allowed);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    Core_WebTools::ToolEntry *local
        = add(QStringLiteral("Local <b>file</b>"), QStringLiteral("file:///etc/passwd"));
    responder.Answer(QStringLiteral("Web Tool"), QStringLiteral("OK"));
    Core_WebTools::Launch(local->name);
    EXPECT_EQ(host.created, 0);
    EXPECT_FALSE(local->window);
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().kind, Core_Message::Kind::Error);
    EXPECT_TRUE(responder.Shown().first().text.contains(QStringLiteral("&lt;b&gt;file")));
}

TEST_F(WebToolLaunchTest, UnknownNamesDoNothingAndClosedWindowsAreMadeAgain)
{
    Core_WebTools::Launch(QStringLiteral("Nobody"));
    EXPECT_EQ(host.created, 0);

    Core_WebTools::ToolEntry *entry
        = add(QStringLiteral("Tool"), QStringLiteral("https://example.org/"));
    responder.AnswerAlways(NoticeTitle, Agree);
    Core_WebTools::Launch(entry->name);
    ASSERT_TRUE(entry->window);
    EXPECT_TRUE(host.lastIcon.isNull()); // no icon text: the window keeps its default
    delete entry->window.data();
    EXPECT_FALSE(entry->window);
    Core_WebTools::Launch(entry->name);
    EXPECT_EQ(host.created, 2);
}

TEST(WebToolIconTest, DecodesABase64PngAndNothingElse)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QIcon icon = Core_WebTools::IconFromList(QString::fromLatin1(png.toBase64()));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(Core_WebTools::IconFromList(QString()).isNull());
    EXPECT_TRUE(Core_WebTools::IconFromList(QStringLiteral("bm90IGEgcGljdHVyZQ==")).isNull());
}

} // namespace
