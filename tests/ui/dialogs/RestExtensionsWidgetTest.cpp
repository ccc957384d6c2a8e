// The REST extensions panel: its authorisations button runs the
// authorisations dialog through the prompt service, where secrets stay
// masked until revealed one at a time and revoking asks first.
#include "ui/dialogs/RestExtensionsWidget.h"
#include "ui/dialogs/RestSecurityDialog.h"

#include "../../support/MessageResponder.h"
#include "core/Engine.h"
#include "rest/RestApiManagerBase.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

RestServer::AuthRecord record(const char *name, const char *secret)
{
    return { QString::fromLatin1(secret),
             QString::fromLatin1(name),
             QDateTime(),
             { QStringLiteral("state") } };
}

class RestExtensionsWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        app.SetAuthorizations({ record("Phone", "s3cret-phone"), record("Tablet", "s3cret-tab") });
        pendant.SetAuthorizations({ record("Pendant", "s3cret-pendant") });
        ENG.restAppApi = &app;
        ENG.pendantApi = &pendant;
        ENG.perDeviceAppApi = nullptr;
    }
    void TearDown() override
    {
        ENG.restAppApi = nullptr;
        ENG.pendantApi = nullptr;
        EXPECT_TRUE(responder.Unexpected().isEmpty())
            << responder.Unexpected().join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(responder.PendingAnswers(), 0);
    }

    AppApiManager app;
    PendantApiManager pendant;
    OstraneTest::MessageResponder responder;
};

QTreeWidgetItem *rowNamed(QTreeWidget *list, const QString &name)
{
    const QList<QTreeWidgetItem *> found
        = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TEST_F(RestExtensionsWidgetTest, ManageAuthorizationsRunsTheDialogThroughThePromptService)
{
    RestExtensionsWidget panel;
    panel.show();
    auto *manage = panel.findChild<QPushButton *>(QStringLiteral("pbManageAuth"));
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->text(), QStringLiteral("Manage API Authorizations"));
    EXPECT_EQ(manage->toolTip(), QStringLiteral("View, reveal or revoke API authorizations."));

    bool ran = false;
    responder.AnswerDialog(QStringLiteral("API Authorizations"), [&](QDialog &dialog) {
        ran = true;
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("authList"));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem *phone = rowNamed(list, QStringLiteral("Phone"));
        QTreeWidgetItem *tablet = rowNamed(list, QStringLiteral("Tablet"));
        ASSERT_TRUE(phone && tablet && rowNamed(list, QStringLiteral("Pendant")));
        EXPECT_EQ(phone->text(3), RestSecurityDialog::MaskedSecret());

        auto *reveal = dialog.findChild<QPushButton *>(QStringLiteral("pbReveal"));
        list->setCurrentItem(phone);
        QTest::mouseClick(reveal, Qt::LeftButton);
        EXPECT_EQ(phone->text(3), QStringLiteral("s3cret-phone"));
        list->setCurrentItem(tablet);
        QTest::mouseClick(reveal, Qt::LeftButton);
        EXPECT_EQ(phone->text(3), RestSecurityDialog::MaskedSecret()); // one at a time
        EXPECT_EQ(tablet->text(3), QStringLiteral("s3cret-tab"));

        responder.Answer(QStringLiteral("Revoke Authorization"), QStringLiteral("Revoke"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pbRevoke")),
                          Qt::LeftButton);
        EXPECT_EQ(rowNamed(list, QStringLiteral("Tablet")), nullptr);
    });
    QTest::mouseClick(manage, Qt::LeftButton);

    EXPECT_TRUE(ran);
    EXPECT_EQ(responder.Dialogs(), QStringList({ QStringLiteral("API Authorizations") }));
    ASSERT_EQ(app.Authorizations().size(), 1);
    EXPECT_EQ(app.Authorizations().first().appName, QStringLiteral("Phone"));
    // Nothing of the dialog is kept once it closed.
    EXPECT_TRUE(panel.findChildren<RestSecurityDialog *>().isEmpty());
    EXPECT_TRUE(panel.isEnabled());
}

} // namespace
