#include "core/ZipActionModel.h"
#include "core/ZipReader.h"
#include "core/ZipReaderListModel.h"
#include "core/ZipWriter.h"

#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

ZipAction *zipActionWith(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    auto *action = new ZipAction;
    for (const auto &[key, value] : values)
        action->data.insert(QString::fromLatin1(key), value);
    return action;
}

} // namespace

class ZipActionModelTest : public OstraneTest::TempFolderTest {
protected:
    ZipActionModel m_model;
};

TEST_F(ZipActionModelTest, TreeOperationsKeepIdsUniqueAndGroupsSingle)
{
    QAbstractItemModelTester tester(&m_model,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QModelIndex first = m_model.append_to_group(
        zipActionWith({ { "id", 1 }, { "name", "one" } }), QStringLiteral("Projects"));
    ASSERT_TRUE(first.isValid());
    const QModelIndex second
        = m_model.append_to_group(zipActionWith({ { "name", "two" } }), QStringLiteral("Projects"));
    ASSERT_TRUE(second.isValid());
    ASSERT_EQ(m_model.rowCount(), 1) << "one group node";
    const QModelIndex group = m_model.index(0, 0);
    EXPECT_EQ(m_model.rowCount(group), 2);
    auto *groupNode = static_cast<ZipAction *>(group.internalPointer());
    EXPECT_EQ(groupNode->data.value("class"), QVariant(QStringLiteral("group")));
    EXPECT_EQ(groupNode->data.value("group"), QVariant(QStringLiteral("Projects")));
    EXPECT_EQ(groupNode->data.value("name"), QVariant(QStringLiteral("Projects")));
    EXPECT_EQ(groupNode->data.value("icon"), QVariant(QStringLiteral("group")));
    EXPECT_EQ(m_model.parent(second), group);
    EXPECT_EQ(m_model.parent(group), QModelIndex());
    EXPECT_EQ(m_model.sibling(0, 0, second), first);

    // A node with an id already in the tree (anywhere) is refused and deleted.
    EXPECT_FALSE(m_model.append(zipActionWith({ { "id", 1 }, { "name", "dup" } })).isValid());
    EXPECT_FALSE(
        m_model.append_to_group(zipActionWith({ { "id", 1 } }), QStringLiteral("Other")).isValid());
    EXPECT_EQ(m_model.root.rows(), 1 + 1 + 2 + 1) << "root, two groups, two leaves";
    EXPECT_TRUE(m_model.append(zipActionWith({ { "id", 2 } })).isValid());

    // find / find_all / for_all walk depth-first pre-order, without the node itself.
    QList<ZipAction *> unnamed;
    m_model.root.find_all(QStringLiteral("name"), QVariant(), unnamed);
    ASSERT_EQ(unnamed.size(), 1) << "a missing key reads as an invalid variant";
    EXPECT_EQ(unnamed.at(0)->data.value("id"), QVariant(2));
    QList<ZipAction *> groups;
    m_model.root.find_all(QStringLiteral("class"), QStringLiteral("group"), groups);
    EXPECT_EQ(groups.size(), 2) << "a refused node still leaves its new group behind";
    auto *leaf = static_cast<ZipAction *>(first.internalPointer());
    EXPECT_EQ(leaf->find(QStringLiteral("name"), QVariant()), nullptr);
    EXPECT_EQ(leaf->rows(), 1);
    EXPECT_EQ(m_model.root.find(QStringLiteral("name"), QStringLiteral("two")),
              static_cast<ZipAction *>(second.internalPointer()));
    QStringList order;
    m_model.root.for_all(
        [&order](ZipAction *node) { order << node->data.value("name").toString(); });
    EXPECT_EQ(order, QStringList({ "Projects", "one", "two", "Other", "" }));

    // Taking a node out hands it back to the caller.
    auto *taken = static_cast<ZipAction *>(second.internalPointer());
    m_model.delete_from_group(taken);
    EXPECT_EQ(m_model.rowCount(group), 1);
    EXPECT_EQ(taken->parent, nullptr);
    delete taken;

    m_model.clear(group);
    EXPECT_EQ(m_model.rowCount(group), 0);
    m_model.clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_TRUE(m_model.append(zipActionWith({ { "id", 1 } })).isValid()) << "the id is free again";
}

TEST_F(ZipActionModelTest, CellsFollowStatusLinksAndChecks)
{
    m_model.icons.insert(QStringLiteral("default"), QStringLiteral("default-icon"));
    m_model.icons.insert(QStringLiteral("doc"), QStringLiteral("doc-icon"));
    m_model.icons.insert(QStringLiteral("folder"), QStringLiteral("folder-icon"));

    const QModelIndex done = m_model.append(zipActionWith({ { "name", "Done" },
                                                            { "status", "done" },
                                                            { "size", 2048 },
                                                            { "icon", "doc" },
                                                            { "desc", "tip" } }));
    const QModelIndex error
        = m_model.append(zipActionWith({ { "name", "Bad" }, { "status", "error" } }));
    const QModelIndex plain = m_model.append(zipActionWith({ { "name", "Plain" },
                                                             { "note", "a note" },
                                                             { "checkable", true },
                                                             { "checked", false } }));
    const QModelIndex linkOn
        = m_model.append_file_link(QModelIndex(), QStringLiteral("Shared"), QStringLiteral("/x"),
                                   QStringLiteral("folder"), true);
    const QModelIndex linkOff
        = m_model.append_file_link(QModelIndex(), QStringLiteral("Off"), QStringLiteral("/y"),
                                   QStringLiteral("folder"), false);
    const auto cell = [this](const QModelIndex &row, int column, int role = Qt::DisplayRole) {
        return m_model.data(m_model.index(row.row(), column, row.parent()), role);
    };
    const auto enabled = [this](const QModelIndex &row, int column) {
        return m_model.flags(m_model.index(row.row(), column, row.parent()))
            .testFlag(Qt::ItemIsEnabled);
    };

    EXPECT_EQ(cell(done, 0).toString(), QStringLiteral("Done"));
    EXPECT_EQ(cell(done, 1).toString(),
              QLocale().formattedDataSize(2048, 2, QLocale::DataSizeTraditionalFormat));
    EXPECT_EQ(cell(done, 3).toString(), QStringLiteral("already done"));
    EXPECT_EQ(cell(done, 0, Qt::DecorationRole).toString(), QStringLiteral("doc-icon"));
    EXPECT_EQ(cell(done, 0, Qt::ToolTipRole).toString(), QStringLiteral("tip"));
    EXPECT_EQ(cell(done, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(cell(error, 3).toString(), QStringLiteral("error"));
    EXPECT_EQ(cell(error, 0, Qt::DecorationRole).toString(), QStringLiteral("default-icon"));
    EXPECT_EQ(cell(plain, 3).toString(), QStringLiteral("a note"));
    EXPECT_EQ(cell(linkOn, 1).toString(), QStringLiteral("link"));
    EXPECT_EQ(cell(linkOn, 3).toString(), QStringLiteral("Shared"));
    EXPECT_EQ(cell(linkOn, 3, Qt::DecorationRole).toString(), QStringLiteral("folder-icon"));
    EXPECT_FALSE(cell(done, 0, 11).isValid()) << "roles above 10 give nothing";
    for (const QModelIndex &row : { done, error, plain, linkOn }) {
        EXPECT_FALSE(cell(row, 2).isValid());
        EXPECT_FALSE(cell(row, 2, Qt::DecorationRole).isValid());
    }
    EXPECT_EQ(m_model.headerData(2, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(m_model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Notes"));

    // Enabled state by column: "done" disables the row; column 3 and links
    // follow "link-checked".
    struct Expect {
        const char *name;
        QModelIndex row;
        bool columns[4];
    };
    const Expect table[] = {
        { "done", done, { false, false, false, false } },
        { "error", error, { true, true, true, false } },
        { "plain", plain, { true, true, true, false } },
        { "link on", linkOn, { true, true, true, true } },
        { "link off", linkOff, { false, false, false, false } },
    };
    for (const Expect &expect : table) {
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(std::string(expect.name) + " column " + std::to_string(column));
            EXPECT_EQ(enabled(expect.row, column), expect.columns[column]);
        }
    }

    // Checking column 0 stores the state and signals, without dataChanged.
    EXPECT_TRUE(m_model.flags(plain).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(m_model.flags(done).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(cell(plain, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(cell(done, 0, Qt::CheckStateRole).isValid());
    QSignalSpy checked(&m_model, &ZipActionModel::rowChecked);
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(m_model.setData(plain, int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_FALSE(m_model.setData(plain, QStringLiteral("x"), Qt::DisplayRole));
    ASSERT_EQ(checked.size(), 1);
    EXPECT_TRUE(checked.at(0).at(1).toBool());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(cell(plain, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    m_model.rowChanged(static_cast<ZipAction *>(plain.internalPointer()));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().column(), 3);
}

TEST_F(ZipActionModelTest, UniqueLocalPathNumbersBeforeTheFirstDot)
{
    const QString folder = path() + QLatin1Char('/');
    writeFile("archive.tar.gz", "x");

    struct Step {
        const char *name;
        const char *expected;
    };
    const Step steps[] = {
        { "archive.tar.gz", "archive_1.tar.gz" }, // exists on disk
        { "archive.tar.gz", "archive_2.tar.gz" },
        { "README", "README" }, // free: unchanged the first time
        { "README", "README_1" }, // no trailing dot without a suffix
        { "sub/dir/README", "README_2" }, // only the last component counts
        { "..\\..\\evil.txt", "evil.txt" },
        { "C:evil.txt", "evil_1.txt" },
    };
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(m_model.UniqueLocalPath(folder, QString::fromLatin1(step.name)),
                  folder + QString::fromLatin1(step.expected));
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(steps)));

    m_model.ClearFilenameCache();
    EXPECT_EQ(m_model.UniqueLocalPath(folder, QStringLiteral("archive.tar.gz")),
              folder + QStringLiteral("archive_1.tar.gz"));
    // A folder given without its separator still keeps the file inside it.
    EXPECT_EQ(m_model.UniqueLocalPath(path(), QStringLiteral("new.txt")),
              folder + QStringLiteral("new.txt"));
    for (const char *refused : { "", "..", ".", "a/..", "/" }) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(m_model.UniqueLocalPath(folder, QString::fromLatin1(refused)).isEmpty());
    }
}

TEST_F(ZipActionModelTest, ReaderListModelShowsEntries)
{
    const QString archive = path("list.zip");
    {
        ZipWriter writer(archive);
        ASSERT_TRUE(writer.appendData(QStringLiteral("dir/"), QByteArray()));
        ASSERT_TRUE(writer.appendData(QStringLiteral("dir/file.txt"), QByteArray("12345")));
    }
    ZipReader reader(archive);
    ZipReaderListModel list(&reader);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.data(list.index(1, 0)).toString(), QStringLiteral("dir/file.txt"));
    EXPECT_EQ(list.data(list.index(1, 1)).toULongLong(), 5u);
    EXPECT_EQ(list.data(list.index(0, 2)).toString(), QStringLiteral("Folder"));
    EXPECT_EQ(list.data(list.index(1, 2)).toString(), QStringLiteral("File"));
    EXPECT_EQ(list.data(list.index(1, 3)).toDateTime(), reader.entryTime(1));
    EXPECT_EQ(list.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Modified"));

    EXPECT_EQ(list.data(list.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(list.setData(list.index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(list.data(list.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(list.setData(list.index(1, 1), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(list.setData(list.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(list.data(list.index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(list.flags(list.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(list.flags(list.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
}
