#include "ui/dialogs/EULAViewer.h"

#include "DialogShots.h"
#include "MessageResponder.h"
#include "TestSupport.h"
#include "core/Engine.h"
#include "settings/Preferences.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

class EULAViewerTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_saved = ENG.prefs;
        ENG.prefs = &m_prefs;
    }
    void TearDown() override
    {
        ENG.prefs = m_saved;
        TempFolderTest::TearDown();
    }
    static QDialogButtonBox *buttons(EULAViewer &viewer)
    {
        return viewer.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    }

    Preferences m_prefs;
    Preferences *m_saved = nullptr;
    OstraneTest::MessageResponder responder;
};

// The digest is the one openssl gives for the agreement's bytes.
TEST_F(EULAViewerTest, DigestMatchesOpenssl)
{
    const QString copy = path(QStringLiteral("EULA.html"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/res/EULA.html"), copy));
    QProcess openssl;
    openssl.start(QStringLiteral("sh"),
                  { QStringLiteral("-c"),
                    QStringLiteral("openssl dgst -md5 -binary \"$1\" | base64"),
                    QStringLiteral("sh"), copy });
    ASSERT_TRUE(openssl.waitForFinished(20000));
    const QByteArray expected = openssl.readAllStandardOutput().trimmed();
    ASSERT_EQ(expected.size(), 24) << "openssl is needed (Debian package openssl)"
                                   << openssl.readAllStandardError().toStdString();

    EULAViewer viewer(nullptr);
    EXPECT_EQ(viewer.eulaHash, QString::fromLatin1(expected));
    EXPECT_TRUE(viewer.findChild<QTextBrowser *>(QStringLiteral("txtEULA"))
                    ->toPlainText()
                    .contains(QStringLiteral("Machine safety")));
}

TEST_F(EULAViewerTest, AcceptingIsRememberedUntilTheTextChanges)
{
    m_prefs.LastAcceptedEULA = QStringLiteral("digest of an older text==");
    {
        EULAViewer viewer(nullptr);
        EXPECT_FALSE(viewer.alreadyAccepted);
        viewer.show();
        EXPECT_EQ(buttons(viewer)->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Accept"));
        QPushButton *reject = buttons(viewer)->button(QDialogButtonBox::Cancel);
        EXPECT_EQ(reject->text(), QStringLiteral("Reject"));
        EXPECT_TRUE(reject->isVisible());
        OstraneTest::SaveDialogShot(viewer, QStringLiteral("eula-new"));
        QTest::keyClick(&viewer, Qt::Key_Escape);
        EXPECT_EQ(viewer.result(), QDialog::Rejected);
    }
    EXPECT_EQ(m_prefs.LastAcceptedEULA, QStringLiteral("digest of an older text=="));

    QString digest;
    {
        EULAViewer viewer(nullptr);
        viewer.show();
        digest = viewer.eulaHash;
        QTest::mouseClick(buttons(viewer)->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_EQ(viewer.result(), QDialog::Accepted);
    }
    EXPECT_EQ(m_prefs.LastAcceptedEULA, digest);

    EULAViewer viewer(nullptr);
    EXPECT_TRUE(viewer.alreadyAccepted);
    viewer.show();
    EXPECT_FALSE(buttons(viewer)->button(QDialogButtonBox::Cancel)->isVisible());
    EXPECT_EQ(buttons(viewer)->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    OstraneTest::SaveDialogShot(viewer, QStringLiteral("eula-accepted"));
}

TEST_F(EULAViewerTest, SavesTheAgreementThroughTheFileChooser)
{
    EULAViewer viewer(nullptr);
    viewer.show();
    const QString target = path(QStringLiteral("agreement.html"));
    responder.AnswerFile(QStringLiteral("Save EULA"), target);
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbSave")), Qt::LeftButton);
    QFile resource(QStringLiteral(":/res/EULA.html"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(readFile(target), resource.readAll());

    responder.CancelFile(QStringLiteral("Save EULA"));
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("pbSave")), Qt::LeftButton);
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

} // namespace
