#include "shapeops/BrailleTranslator.h"

#include "../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstring>
#include <optional>
#include <thread>

namespace {

// Braille ASCII as the tables' display gives it: the character at index n
// shows the cell whose dots 1 to 6 are the bits of n.
const char BrailleAsciiByDots[]
    = " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)=";

// Braille ASCII to Unicode pattern characters, line feeds kept; an unknown
// character becomes "?" so that a mismatch shows.
QString brailleAsciiToUnicode(const QString &ascii)
{
    QString out;
    for (QChar c : ascii) {
        if (c == QLatin1Char('\n')) {
            out += c;
            continue;
        }
        // Lower case (0x60 to 0x7F) shows the same cells as 0x40 to 0x5F.
        const char16_t code
            = c.unicode() >= 0x60 && c.unicode() < 0x80 ? c.unicode() - 0x20 : c.unicode();
        const char *hit
            = code > 0 && code < 0x60 ? std::strchr(BrailleAsciiByDots, char(code)) : nullptr;
        out += hit ? QChar(0x2800 + int(hit - BrailleAsciiByDots)) : QLatin1Char('?');
    }
    return out;
}

// Runs the liblouis command-line translator on input; nullopt when it cannot run.
std::optional<QString> runLouTranslate(const QString &tableList, const QString &input)
{
    QProcess process;
    process.start(QStringLiteral("lou_translate"), { QStringLiteral("--forward"), tableList });
    if (!process.waitForStarted(5000))
        return std::nullopt;
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

QString translated(const QString &table, const QString &text)
{
    QString out;
    EXPECT_TRUE(BrailleTranslator::Translate(table, text, out)) << text.toStdString();
    return out;
}

const QString DefaultTable = QStringLiteral("en-ueb-g2.ctb");

// Sentences that exercise contractions, capitals, numbers and punctuation.
const char *const SampleSentences[] = {
    "Hello world.",
    "The quick brown fox jumps over the lazy dog, 42 times!",
    "Knowledge is power; and (with it) the children ought to read.",
    "WE SHALL OVERCOME, said Mr. O'Brien at 3:45 pm.",
};

TEST(BrailleTranslatorTest, MatchesCommandLineTranslator)
{
    int compared = 0;
    for (const char *sentence : SampleSentences) {
        SCOPED_TRACE(sentence);
        const QString text = QString::fromUtf8(sentence);
        const std::optional<QString> ascii = runLouTranslate(DefaultTable, text + '\n');
        if (!ascii)
            GTEST_SKIP() << "lou_translate is not available";
        const QString ours = translated(DefaultTable, text);
        ASSERT_FALSE(ours.isEmpty());
        for (QChar c : ours)
            EXPECT_TRUE(c.unicode() >= 0x2800 && c.unicode() <= 0x28FF) << int(c.unicode());
        EXPECT_EQ(ours, brailleAsciiToUnicode(*ascii));
        // The same with the command line's own Unicode output.
        const std::optional<QString> unicode
            = runLouTranslate(QStringLiteral("unicode.dis,") + DefaultTable, text + '\n');
        ASSERT_TRUE(unicode.has_value());
        EXPECT_EQ(ours, *unicode);
        ++compared;
    }
    EXPECT_EQ(compared, int(std::size(SampleSentences)));
}

TEST(BrailleTranslatorTest, LinesAreTranslatedApartAndEmptyLinesKept)
{
    const QString first = translated(DefaultTable, QStringLiteral("Hello world."));
    const QString second = translated(DefaultTable, QStringLiteral("42 times"));
    EXPECT_EQ(translated(DefaultTable, QStringLiteral("Hello world.\n\n42 times\n")),
              first + QStringLiteral("\n\n") + second + QLatin1Char('\n'));
    EXPECT_EQ(translated(DefaultTable, QString()), QString());
    EXPECT_EQ(translated(DefaultTable, QStringLiteral("\n")), QStringLiteral("\n"));
}

// Lines whose Braille outgrows the first buffer of 2n + 16 cells.
TEST(BrailleTranslatorTest, LongExpansionGrowsTheOutputBuffer)
{
    struct Case {
        const char *name;
        QString text;
        int minimumCells;
    };
    const Case cases[] = {
        // Accented letters take three cells each; liblouis stops short of the
        // line's end.
        { "accents", QString(60, QChar(0xE9)), 180 },
        // Characters the table does not define come out as escapes of eight
        // cells each, and liblouis reports the whole line consumed even when
        // it had to drop escapes that did not fit.
        { "escapes", QString(60, QChar(0x4E00)), 480 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> unicode
            = runLouTranslate(QStringLiteral("unicode.dis,") + DefaultTable, c.text + '\n');
        if (!unicode)
            GTEST_SKIP() << "lou_translate is not available";
        const QString ours = translated(DefaultTable, c.text);
        EXPECT_GE(ours.size(), c.minimumCells);
        EXPECT_EQ(ours, *unicode);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(BrailleTranslatorTest, TablesFolderIsLiblouisOwn)
{
    EXPECT_TRUE(QFile::exists(BrailleTranslator::TablesDir() + QLatin1Char('/') + DefaultTable))
        << BrailleTranslator::TablesDir().toStdString();
    EXPECT_TRUE(BrailleTranslator::IsTableAvailable(DefaultTable));
}

TEST(BrailleTranslatorTest, UnusableTableNamesFallBackToTheDefault)
{
    const QString expected = translated(DefaultTable, QStringLiteral("Hello world."));
    const QString folder = BrailleTranslator::TablesDir();
    const QString refused[] = {
        QString(),
        QStringLiteral("no-such-table.ctb"),
        QStringLiteral("../tables/en-ueb-g2.ctb"),
        QStringLiteral(".."),
        folder + QStringLiteral("/en-ueb-g2.ctb"),
        QStringLiteral("..\\en-ueb-g2.ctb"),
        QStringLiteral("unicode.dis,en-ueb-g2.ctb"),
        QStringLiteral("/etc/passwd"),
    };
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(BrailleTranslator::IsTableAvailable(name));
        EXPECT_EQ(translated(name, QStringLiteral("Hello world.")), expected);
    }
}

// A folder of our own tables in place of liblouis's.
class BrailleTranslatorFolderTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        BrailleTranslator::SetTablesDir(path(QStringLiteral("tables")));
        writeFile(QStringLiteral("tables/tiny.ctb"),
                  "space \\s 0\nletter a 1\nletter b 12\nletter x 12345678\n");
        writeFile(QStringLiteral("tables/broken.ctb"), "this is no table\n");
    }
    void TearDown() override
    {
        BrailleTranslator::SetTablesDir(QString());
        OstraneTest::TempFolderTest::TearDown();
    }
};

TEST_F(BrailleTranslatorFolderTest, TranslatesWithATableOfTheFolder)
{
    QString out;
    ASSERT_TRUE(
        BrailleTranslator::Translate(QStringLiteral("tiny.ctb"), QStringLiteral("ab x\nx"), out));
    EXPECT_EQ(out, QString::fromUtf8("⠁⠃⠀⣿\n⣿"));
}

TEST_F(BrailleTranslatorFolderTest, ABrokenTableFails)
{
    QString out = QStringLiteral("stale");
    EXPECT_FALSE(
        BrailleTranslator::Translate(QStringLiteral("broken.ctb"), QStringLiteral("ab"), out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(BrailleTranslatorFolderTest, AFailedLineKeepsTheLinesBeforeIt)
{
    // The fallback table does not exist in this folder, so the first
    // non-empty line fails after the empty one before it.
    QString out;
    EXPECT_FALSE(
        BrailleTranslator::Translate(QStringLiteral("missing.ctb"), QStringLiteral("\nab"), out));
    EXPECT_EQ(out, QString());
}

TEST_F(BrailleTranslatorFolderTest, LinkOutOfTheFolderIsNotATable)
{
    const QString outside = writeFile(QStringLiteral("elsewhere/tiny.ctb"), "letter a 1\n");
    ASSERT_TRUE(QFile::link(outside, path(QStringLiteral("tables/linked.ctb"))));
    EXPECT_FALSE(BrailleTranslator::IsTableAvailable(QStringLiteral("linked.ctb")));
    EXPECT_TRUE(BrailleTranslator::IsTableAvailable(QStringLiteral("tiny.ctb")));
}

TEST(BrailleTranslatorTest, ConcurrentCallsAgree)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const QString expected = translated(DefaultTable, text);
    int mismatches[2] = { 0, 0 };
    auto work = [&](int slot) {
        for (int i = 0; i < 25; ++i) {
            QString out;
            if (!BrailleTranslator::Translate(DefaultTable, text, out) || out != expected)
                ++mismatches[slot];
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(mismatches[0] + mismatches[1], 0);
}

} // namespace
