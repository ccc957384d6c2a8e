#include "core/Globs.h"

#include "MessageResponder.h"
#include "TestSupport.h"
#include "core/Engine.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace {

// The cache is process-wide; each test here starts and ends without it.
class GlobsSettingsFolderTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedCache = ENG.settingsFolder;
        ENG.settingsFolder.clear();
    }
    void TearDown() override
    {
        ENG.settingsFolder = m_savedCache;
        TempFolderTest::TearDown();
    }

    QString m_savedCache;
};

TEST_F(GlobsSettingsFolderTest, FirstAnswerIsKeptWhenTheEnvironmentChanges)
{
    const QString first = Globs::GetSettingsFolder();
    EXPECT_EQ(first, QDir::cleanPath(path()));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    qputenv("CZ_SETTINGSFOLDER", QFile::encodeName(other.path()));
    EXPECT_EQ(Globs::GetSettingsFolder(), first);
}

TEST(GlobsFilterExtensionsTest, TakesTheListInsideTheParentheses)
{
    EXPECT_EQ(Globs::FilterExtensions(QStringLiteral("CSV files (*.csv *.txt)")),
              (QStringList { QStringLiteral("csv"), QStringLiteral("txt") }));
    EXPECT_EQ(Globs::FilterExtensions(QStringLiteral("Images (*.png)")),
              QStringList { QStringLiteral("png") });
    // No parenthesis: the whole text, less its last character.
    EXPECT_EQ(Globs::FilterExtensions(QStringLiteral("*.dxf;*.svgx")),
              (QStringList { QStringLiteral("dxf"), QStringLiteral("svg") }));
}

struct SuffixCase {
    const char *name;
    const char *path;
    const char *defaultSuffix;
    int filterIndex;
    const char *expected;
};

const QStringList kSuffixFilters { QStringLiteral("CSV files (*.csv *.txt)"),
                                   QStringLiteral("Images (*.png *.jpg)"),
                                   QStringLiteral("Anything ()") };

const SuffixCase kSuffixCases[] = {
    { "DefaultAddedWithoutSuffix", "/work/out/report", "csv", 0, "/work/out/report.csv" },
    { "DefaultAddedAfterTrailingDot", "/work/out/report.", "csv", 0, "/work/out/report.csv" },
    { "DefaultSuffixAnyCaseStays", "/work/out/report.CSV", "csv", 0, "/work/out/report.CSV" },
    { "ListedSuffixStays", "/work/out/photo.JPG", "csv", 0, "/work/out/photo.JPG" },
    { "UnlistedSuffixGetsDefaultAppended", "/work/out/run.log", "csv", 0, "/work/out/run.log.csv" },
    { "DefaultIgnoresFilterIndex", "/work/out/run.log", "csv", 9, "/work/out/run.log.csv" },
    { "SelectedFilterReplacesSuffix", "/work/out/run.log", "", 0, "/work/out/run.csv" },
    { "SelectedFilterReplacesLastSuffixOnly", "/work/out/a.b.log", "", 1, "/work/out/a.b.png" },
    { "SelectedFilterSuffixStays", "/work/out/data.txt", "", 0, "/work/out/data.txt" },
    { "AnyFiltersSuffixStays", "/work/out/data.png", "", 0, "/work/out/data.png" },
    { "SelectedFilterAddsExtension", "/work/out/data", "", 1, "/work/out/data.png" },
    { "EmptyFilterListLeavesPath", "/work/out/data.log", "", 2, "/work/out/data.log" },
    { "IndexOutOfRangeLeavesPath", "/work/out/data.log", "", -1, "/work/out/data.log" },
    { "IndexPastEndLeavesPath", "/work/out/data.log", "", 3, "/work/out/data.log" },
};

class GlobsRepairSuffixTest : public testing::TestWithParam<SuffixCase> { };

TEST_P(GlobsRepairSuffixTest, FollowsTheRules)
{
    const SuffixCase &c = GetParam();
    EXPECT_EQ(Globs::RepairSaveSuffix(QString::fromUtf8(c.path), kSuffixFilters, c.filterIndex,
                                      QString::fromUtf8(c.defaultSuffix)),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(All, GlobsRepairSuffixTest, testing::ValuesIn(kSuffixCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GlobsRepairSuffixRelativeTest, RewrittenPathsAreAbsolute)
{
    const QString repaired = Globs::RepairSaveSuffix(QStringLiteral("report"), kSuffixFilters, 0,
                                                     QStringLiteral("csv"));
    EXPECT_EQ(repaired, QDir::current().absoluteFilePath(QStringLiteral("report.csv")));
}

// Drives the toolkit's file dialog that GetFilename runs.
class GlobsFileDialogTest : public OstraneTest::TempFolderTest {
protected:
    // Once the dialog is up: runs the action on it, then stops polling.
    void whenDialogShows(std::function<void(QFileDialog *)> action)
    {
        auto *timer = new QTimer(&m_parent);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, action] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            m_parentEnabledDuringDialog = m_parent.isEnabled();
            action(dialog);
        });
        timer->start();
    }

    static void typeAndAccept(QFileDialog *dialog, const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides it
    }

    OstraneTest::RealDialogs m_realDialogs;
    QWidget m_parent;
    bool m_parentEnabledDuringDialog = true;
};

TEST_F(GlobsFileDialogTest, OpenManyReturnsEverySelectedFile)
{
    writeFile(QStringLiteral("a.txt"), "a");
    writeFile(QStringLiteral("b.txt"), "b");
    whenDialogShows(
        [](QFileDialog *dialog) { typeAndAccept(dialog, QStringLiteral("\"a.txt\" \"b.txt\"")); });
    int filterIndex = 0;
    QStringList chosen = Globs::GetFilename(&m_parent, QStringLiteral("Open"),
                                            { QStringLiteral("Text (*.txt)") }, filterIndex, path(),
                                            CZOpenMode_OpenMany, QStringLiteral("ignored.txt"));
    chosen.sort();
    EXPECT_EQ(chosen,
              (QStringList { path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt")) }));
    EXPECT_FALSE(m_parentEnabledDuringDialog);
    EXPECT_TRUE(m_parent.isEnabled());
}

TEST_F(GlobsFileDialogTest, CancelLeavesTheFilterIndexAndReturnsNothing)
{
    whenDialogShows([](QFileDialog *dialog) { dialog->reject(); });
    int filterIndex = 1;
    const QStringList chosen = Globs::GetFilename(
        &m_parent, QStringLiteral("Save"),
        { QStringLiteral("CSV files (*.csv *.txt)"), QStringLiteral("Images (*.png)") },
        filterIndex, path(), CZOpenMode_Save);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(filterIndex, 1);
    EXPECT_TRUE(m_parent.isEnabled());
}

TEST_F(GlobsFileDialogTest, SaveReportsTheFilterUsedAndRepairsTheSuffix)
{
    const QStringList filters { QStringLiteral("CSV files (*.csv *.txt)"),
                                QStringLiteral("Images (*.png)") };
    whenDialogShows([&](QFileDialog *dialog) {
        dialog->selectNameFilter(filters.at(1));
        typeAndAccept(dialog, QStringLiteral("picture.log"));
    });
    int filterIndex = 7; // out of range: no filter preselected
    const QStringList chosen = Globs::GetFilename(&m_parent, QStringLiteral("Save"), filters,
                                                  filterIndex, path(), CZOpenMode_Save);
    EXPECT_EQ(filterIndex, 1);
    EXPECT_EQ(chosen, QStringList { path(QStringLiteral("picture.png")) });
}

} // namespace
