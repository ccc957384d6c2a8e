#include "text/VariableTextManager.h"

#include "../support/TestSupport.h"

#include "document/LoadingErrors.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

class VariableTextManagerTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        g_LoadingErrors.clear();
    }
    void TearDown() override
    {
        g_LoadingErrors.clear();
        OstraneTest::TempFolderTest::TearDown();
    }

    // Reads a "VariableText" element with the given children.
    bool read(const QString &children)
    {
        const QString xml = QStringLiteral("<VariableText>%1</VariableText>").arg(children);
        QXmlStreamReader r(xml);
        EXPECT_TRUE(r.readNextStartElement());
        const bool ok = m.ReadFrom(r);
        EXPECT_TRUE(r.isEndElement());
        EXPECT_EQ(r.name(), u"VariableText");
        return ok;
    }

    VariableTextManager m;
};

} // namespace

TEST(VariableTextSplitTest, LineFieldsTable)
{
    struct Case {
        const char *line;
        QStringList fields;
    };
    const Case cases[] = {
        { "a,b", { "a", "b" } },      { "a,b,", { "a", "b", "" } },
        { "a,,b", { "a", "", "b" } }, { "\"x,y\",z", { "x,y", "z" } },
        { "a,\"\"", { "a", "\"" } }, // a doubled quote is one quote
        { "a,", { "a", "" } },        { "say \"\"hi\"\"", { "say \"hi\"" } },
        { "\"open", { "open" } },     { "", {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(VariableTextManager::SplitLineFields(QString::fromLatin1(c.line)), c.fields);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(VariableTextSplitTest, FileContentKeepsQuotedBreaksAndDropsBlankLines)
{
    EXPECT_EQ(VariableTextManager::SplitFileContent(QStringLiteral("a,b\n\n\n\nc,d")),
              (QStringList { "a,b", "c,d" }));
    EXPECT_EQ(VariableTextManager::SplitFileContent(QStringLiteral("\"one\ntwo\",x\ny,z")),
              (QStringList { "\"one\ntwo\",x", "y,z" }));
    EXPECT_EQ(VariableTextManager::SplitFileContent(QStringLiteral("\nfirst")),
              (QStringList { "", "first" }));
    EXPECT_TRUE(VariableTextManager::SplitFileContent(QString()).isEmpty());
}

TEST_F(VariableTextManagerTest, LoadsRecordsAndFitsTheCounters)
{
    const QString csv = writeFile(QStringLiteral("data.csv"), "\r\n\r\na,b\r\n\r\n\r\nc,d\r\n");
    EXPECT_EQ(m.ImportCSV(csv, true), VariableTextManager::Loaded);
    EXPECT_EQ(m.Rows(), (QList<QStringList> { { "a", "b" }, { "c", "d" } }));
    EXPECT_EQ(m.end, 1);
    EXPECT_EQ(m.GetString(1, 0), QStringLiteral("c"));
    EXPECT_EQ(m.GetString(2, 0), QString());

    // Uneven widths keep the records of the last load.
    writeFile(QStringLiteral("data.csv"), "a,b\nc\n");
    EXPECT_EQ(m.LoadCSV(false), VariableTextManager::UnevenLines);
    EXPECT_EQ(m.validRecordCount, 1);
    EXPECT_EQ(m.Rows().size(), 2);

    // An empty file: no records, the counters fall to -1 or 0.
    writeFile(QStringLiteral("data.csv"), "");
    m.Current = 5;
    EXPECT_EQ(m.LoadCSV(false), VariableTextManager::Loaded);
    EXPECT_EQ(m.start, -1);
    EXPECT_EQ(m.end, -1);
    EXPECT_EQ(m.Current, 0);
    EXPECT_EQ(m.LoadCSV(true), VariableTextManager::Loaded);
    EXPECT_EQ(m.end, -1);
}

TEST_F(VariableTextManagerTest, MissingFileIsFoundBesideTheProjectOnly)
{
    m.fileName = QStringLiteral("/no/such/folder/list.csv");
    EXPECT_EQ(m.LoadCSV(false), VariableTextManager::CannotOpen);
    EXPECT_EQ(m.fileName, QStringLiteral("/no/such/folder/list.csv"));

    writeFile(QStringLiteral("project/list.csv"), "x,y\n");
    m.projectFolder = path(QStringLiteral("project"));
    EXPECT_EQ(m.LoadCSV(false), VariableTextManager::Loaded);
    EXPECT_EQ(m.fileName, path(QStringLiteral("project/list.csv")));

    // A folder is not a file to read.
    m.fileName = path(QStringLiteral("project"));
    m.projectFolder.clear();
    EXPECT_EQ(m.LoadCSV(false), VariableTextManager::CannotOpen);
}

TEST(VariableTextPagingTest, PagesWrapAtTheEnds)
{
    VariableTextManager m;
    m.start = 0;
    m.end = 9;
    m.increment = 3;
    QList<int> visited;
    m.FirstPage();
    for (int i = 0; i < 5; ++i) {
        visited.append(m.Current);
        m.NextPage();
    }
    EXPECT_EQ(visited, (QList<int> { 0, 3, 6, 9, 0 }));
    m.Current = 0;
    m.PrevPage();
    EXPECT_EQ(m.Current, 6);

    m.start = 2;
    m.end = 7;
    m.increment = 2;
    m.Current = 6;
    m.NextPage();
    EXPECT_EQ(m.Current, 2);
    m.PrevPage();
    EXPECT_EQ(m.Current, 6);

    m.increment = 0; // from a damaged file: steps by one, never divides by zero
    m.Current = 2;
    m.PrevPage();
    EXPECT_EQ(m.Current, 7);
}

TEST_F(VariableTextManagerTest, ElementWritesAndReadsBack)
{
    QByteArray bytes;
    {
        QXmlStreamWriter w(&bytes);
        w.writeStartElement(QStringLiteral("VariableText"));
        m.WriteTo(w);
        w.writeEndElement();
    }
    EXPECT_EQ(QString::fromUtf8(bytes),
              QStringLiteral("<VariableText><Start Value=\"0\"/><End Value=\"999\"/>"
                             "<Current Value=\"0\"/><Increment Value=\"1\"/>"
                             "<AutoAdvance Value=\"0\"/></VariableText>"));

    const QString csv = writeFile(QStringLiteral("rows.csv"), "a\nb\nc\nd\n");
    m.start = 1;
    m.end = 3;
    m.Current = 2;
    m.increment = 2;
    m.autoAdvance = true;
    m.fileName = csv;
    bytes.clear();
    {
        QXmlStreamWriter w(&bytes);
        w.writeStartElement(QStringLiteral("VariableText"));
        m.WriteTo(w);
        w.writeEndElement();
    }
    VariableTextManager back;
    QXmlStreamReader r(bytes);
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_TRUE(back.ReadFrom(r));
    EXPECT_EQ(back.start, 1);
    EXPECT_EQ(back.end, 3);
    EXPECT_EQ(back.Current, 2);
    EXPECT_EQ(back.increment, 2);
    EXPECT_TRUE(back.autoAdvance);
    EXPECT_EQ(back.Rows().size(), 4);
    EXPECT_TRUE(g_LoadingErrors.isEmpty());
}

TEST_F(VariableTextManagerTest, ReadWarningsTable)
{
    struct Case {
        const char *children;
        int start, increment;
        bool autoAdvance;
        const char *warning; // empty: none
    };
    const Case cases[] = {
        { "<Start Value=\"7\"/>", 7, 1, false, "" },
        { "<Start>7</Start><Increment Value=\"4\"/>", 7, 4, false,
          "Line 1 : Unsupported XML tag format for 'Start'" },
        { "<Start>x</Start>", 0, 1, false,
          "Line 1 : Unsupported XML format and value for 'Start' = 'x'" },
        { "<Increment Value=\"x\"/>", 0, 1, false,
          "Line 1 : Could not convert XML Attrib 'Increment' = 'x' to Int" },
        { "<AutoAdvance Value=\"true\"/>", 0, 1, false,
          "Line 1 : Could not convert XML Attrib 'AutoAdvance' = 'true' to Bool" },
        { "<AutoAdvance Value=\"2\"/>", 0, 1, true, "" },
        { "<Start Other=\"1\" Value=\"5\"/>", 0, 1, false, "" },
        { "<Unknown><Start Value=\"3\"/></Unknown>", 0, 1, false, "" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        m = VariableTextManager();
        g_LoadingErrors.clear();
        EXPECT_TRUE(read(QString::fromLatin1(c.children)));
        EXPECT_EQ(m.start, c.start);
        EXPECT_EQ(m.increment, c.increment);
        EXPECT_EQ(m.autoAdvance, c.autoAdvance);
        if (*c.warning)
            EXPECT_EQ(g_LoadingErrors, QStringList { QString::fromLatin1(c.warning) });
        else
            EXPECT_TRUE(g_LoadingErrors.isEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    // A named file that cannot be loaded fails the read.
    m = VariableTextManager();
    EXPECT_FALSE(read(QStringLiteral("<Filename Value=\"/no/such.csv\"/><End Value=\"4\"/>")));
    EXPECT_EQ(m.end, 4);
    EXPECT_EQ(m.fileName, QStringLiteral("/no/such.csv"));
}
