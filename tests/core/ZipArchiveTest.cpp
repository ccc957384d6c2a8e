#include "core/ZipActionModel.h"
#include "core/ZipReader.h"
#include "core/ZipWriter.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

constexpr unsigned long long ZipTestMiB = 1024ull * 1024ull;

// Runs a helper program in `folder` and returns its exit code (-1 when it
// could not run at all).
int zipTestRunTool(const QString &program, const QStringList &arguments, const QString &folder,
                   QByteArray *output = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QByteArray zipTestPatternBytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

quint32 zipTestReadLe32(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8
        | quint32(quint8(bytes[at + 2])) << 16 | quint32(quint8(bytes[at + 3])) << 24;
}

void zipTestWriteLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Every file below `folder`, as paths relative to it.
QStringList zipTestFilesBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class ZipArchiveTest : public OstraneTest::TempFolderTest { };

TEST_F(ZipArchiveTest, WrittenArchivePassesUnzipAndReadsBack)
{
    const QString archive = path("out.zip");
    const QByteArray text = QByteArray("hello zip\n").repeated(500);
    const QByteArray binary = zipTestPatternBytes(70000, 1);
    const QString sourceFile = writeFile("src/file.bin", zipTestPatternBytes(30000, 2));
    const QString unicodeName = QStringLiteral("Ordner/Gr\u00fc\u00dfe.txt");
    {
        ZipWriter writer(archive);
        ASSERT_EQ(writer.state(), ZipWriter::StateOpen);
        EXPECT_TRUE(writer.appendData(QStringLiteral("text.txt"), text));
        EXPECT_TRUE(writer.appendData(QStringLiteral("data/binary.bin"), binary));
        EXPECT_TRUE(writer.appendData(QStringLiteral("empty.txt"), QByteArray()));
        EXPECT_TRUE(writer.appendData(QStringLiteral("folder/"), QByteArray()));
        EXPECT_TRUE(writer.appendData(unicodeName, QByteArray("u")));
        EXPECT_TRUE(writer.appendFile(QStringLiteral("copied.bin"), sourceFile));
        EXPECT_FALSE(writer.appendFile(QStringLiteral("missing.bin"), path("nope.bin")));
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(writer.state(), ZipWriter::StateNotOpen);
        EXPECT_FALSE(writer.close()) << "a second close is refused";
        EXPECT_FALSE(writer.appendData(QStringLiteral("late.txt"), QByteArray("x")));
    }

    QByteArray log;
    ASSERT_EQ(
        zipTestRunTool(QStringLiteral("unzip"), { QStringLiteral("-t"), archive }, path(), &log), 0)
        << log.constData();
    // Entries are deflated at the best level.
    ASSERT_EQ(
        zipTestRunTool(QStringLiteral("zipinfo"), { QStringLiteral("-v"), archive }, path(), &log),
        0);
    EXPECT_EQ(log.count("compression method:                             deflated"), 5)
        << log.constData();
    EXPECT_EQ(log.count("compression sub-type (deflation):               maximum"), 5)
        << log.constData();

    ZipReader reader(archive);
    ASSERT_EQ(reader.state(), ZipReader::StateOpen);
    ASSERT_EQ(reader.fileCount(), 6);
    const QStringList expectedNames = { QStringLiteral("text.txt"),
                                        QStringLiteral("data/binary.bin"),
                                        QStringLiteral("empty.txt"),
                                        QStringLiteral("folder/"),
                                        unicodeName,
                                        QStringLiteral("copied.bin") };
    for (int i = 0; i < expectedNames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.entryFilename(i), expectedNames[i]);
        EXPECT_TRUE(reader.entryStat(i));
        EXPECT_FALSE(reader.entryIsEncrypted(i));
        EXPECT_TRUE(reader.entryIsSupported(i));
        EXPECT_LT(qAbs(reader.entryTime(i).secsTo(QDateTime::currentDateTime())), 120);
    }
    EXPECT_TRUE(reader.entryIsDirectory(3));
    EXPECT_FALSE(reader.entryIsDirectory(0));
    EXPECT_EQ(reader.entrySize(1), quint64(binary.size()));
    EXPECT_EQ(reader.readData(0, ZipTestMiB), text);
    EXPECT_EQ(reader.readData(1, ZipTestMiB), binary);
    EXPECT_EQ(reader.readData(unicodeName, ZipTestMiB), QByteArray("u"));
    EXPECT_EQ(reader.readData(QStringLiteral("copied.bin"), ZipTestMiB), readFile(sourceFile));
    EXPECT_TRUE(reader.readData(3, ZipTestMiB).isEmpty()) << "a folder has no data";
}

TEST_F(ZipArchiveTest, ReadsWhatTheZipProgramWroteByteForByte)
{
    struct Fixture {
        const char *name;
        QByteArray bytes;
    };
    const Fixture fixtures[] = {
        { "tree/Upper.TXT", QByteArray("Upper case name\n") },
        { "tree/random.bin", zipTestPatternBytes(200000, 3) },
        { "tree/zeros.bin", QByteArray(300000, '\0') },
        { "tree/sub/empty.dat", QByteArray() },
    };
    for (const Fixture &fixture : fixtures)
        writeFile(QString::fromLatin1(fixture.name), fixture.bytes);

    struct Mode {
        const char *name;
        const char *level;
    };
    for (const Mode &mode : { Mode { "stored", "-0" }, Mode { "deflated", "-9" } }) {
        SCOPED_TRACE(mode.name);
        const QString archive = path(QString::fromLatin1(mode.name) + QStringLiteral(".zip"));
        ASSERT_EQ(
            zipTestRunTool(QStringLiteral("zip"),
                           { QStringLiteral("-q"), QStringLiteral("-r"),
                             QString::fromLatin1(mode.level), archive, QStringLiteral("tree") },
                           path()),
            0);
        ZipReader reader(archive);
        ASSERT_EQ(reader.state(), ZipReader::StateOpen);
        EXPECT_EQ(reader.fileCount(), 6) << "four files and two folders";
        for (const Fixture &fixture : fixtures) {
            SCOPED_TRACE(fixture.name);
            const QString name = QString::fromLatin1(fixture.name);
            const int index = reader.locate(name);
            ASSERT_GE(index, 0);
            EXPECT_FALSE(reader.entryIsDirectory(index));
            EXPECT_EQ(reader.entrySize(index), quint64(fixture.bytes.size()));
            EXPECT_EQ(reader.readData(name, ZipTestMiB), fixture.bytes);
            // Lookup ignores letter case but compares the whole stored path.
            EXPECT_EQ(reader.readData(name.toUpper(), ZipTestMiB), fixture.bytes);
            EXPECT_TRUE(reader.compareFile(name, path(name)));

            const QString extracted = path(QStringLiteral("out/") + mode.name + QStringLiteral("_")
                                           + QFileInfo(name).fileName());
            QDir().mkpath(QFileInfo(extracted).absolutePath());
            EXPECT_TRUE(reader.extractFile(index, extracted, ZipTestMiB));
            EXPECT_EQ(readFile(extracted), fixture.bytes);
        }
        EXPECT_TRUE(reader.entryIsDirectory(reader.locate(QStringLiteral("tree/"))));
        EXPECT_TRUE(reader.readData(QStringLiteral("Upper.TXT"), ZipTestMiB).isEmpty())
            << "the folder part of the name is not optional";
    }
}

TEST_F(ZipArchiveTest, SizeLimitsAndComparisons)
{
    const QString archive = path("limits.zip");
    const QByteArray bytes = zipTestPatternBytes(4096, 4);
    {
        ZipWriter writer(archive);
        ASSERT_TRUE(writer.appendData(QStringLiteral("block.bin"), bytes));
        ASSERT_TRUE(writer.appendData(QStringLiteral("nothing"), QByteArray()));
    }
    ZipReader reader(archive);
    ASSERT_EQ(reader.fileCount(), 2);

    EXPECT_TRUE(reader.readData(0, bytes.size() - 1).isEmpty());
    EXPECT_EQ(reader.readData(0, bytes.size()), bytes);
    EXPECT_FALSE(reader.extractFile(0, path("small.bin"), bytes.size() - 1));
    EXPECT_FALSE(QFileInfo::exists(path("small.bin")));

    // Comparison: equal, one byte changed, one byte longer, empty vs empty.
    const QString same = writeFile("same.bin", bytes);
    QByteArray changedBytes = bytes;
    changedBytes[4000] = char(changedBytes[4000] ^ 1);
    const QString changed = writeFile("changed.bin", changedBytes);
    const QString longer = writeFile("longer.bin", bytes + 'x');
    const QString empty = writeFile("empty.bin", QByteArray());
    const QString oneByte = writeFile("one.bin", QByteArray("1"));
    EXPECT_TRUE(reader.compareFile(0, same));
    EXPECT_FALSE(reader.compareFile(0, changed));
    EXPECT_FALSE(reader.compareFile(0, longer));
    EXPECT_FALSE(reader.compareFile(0, path("absent.bin")));
    EXPECT_FALSE(reader.compareFile(0, path())) << "a folder is no regular file";
    EXPECT_TRUE(reader.compareFile(QStringLiteral("NOTHING"), empty));
    EXPECT_FALSE(reader.compareFile(1, oneByte));
    EXPECT_FALSE(reader.compareFile(QStringLiteral("absent"), same));

    // Invalid indexes answer empty, and the failed examination is cached.
    for (int index : { -1, 2, 1000 }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(reader.entryStat(index));
        EXPECT_TRUE(reader.entryFilename(index).isEmpty());
        EXPECT_EQ(reader.entrySize(index), 0u);
        EXPECT_EQ(reader.entryTime(index), QDateTime::fromSecsSinceEpoch(0));
        EXPECT_TRUE(reader.readData(index, ZipTestMiB).isEmpty());
        EXPECT_FALSE(reader.extractFile(index, path("bad.bin"), ZipTestMiB));
    }
    EXPECT_FALSE(reader.entryFilename(0).contains(QChar(0)));
}

TEST_F(ZipArchiveTest, MissingOrBrokenArchivesAnswerEmpty)
{
    const QString garbage = writeFile("garbage.zip", QByteArray("this is not a zip archive"));
    for (const QString &file : { path("absent.zip"), garbage }) {
        SCOPED_TRACE(file.toStdString());
        ZipReader reader(file);
        EXPECT_EQ(reader.state(), ZipReader::StateNotOpen);
        EXPECT_EQ(reader.fileCount(), 0);
        EXPECT_TRUE(reader.entryFilename(0).isEmpty());
        EXPECT_FALSE(reader.entryStat(0));
        EXPECT_TRUE(reader.readData(QStringLiteral("x"), ZipTestMiB).isEmpty());
        EXPECT_FALSE(reader.extractFile(0, path("x"), ZipTestMiB));
        EXPECT_FALSE(reader.compareFile(0, garbage));
    }

    ZipReader fromMemory(QStringLiteral("label"), QByteArray("PK\x03\x04 but nothing else"));
    EXPECT_EQ(fromMemory.state(), ZipReader::StateNotOpen);

    // A writer whose file cannot be created refuses everything.
    ZipWriter nowhere(path("no/such/folder/out.zip"));
    EXPECT_EQ(nowhere.state(), ZipWriter::StateNotOpen);
    EXPECT_FALSE(nowhere.appendData(QStringLiteral("a"), QByteArray("a")));
    EXPECT_FALSE(nowhere.appendFile(QStringLiteral("b"), garbage));
    EXPECT_FALSE(nowhere.close());
    ZipWriter onFolder(path());
    EXPECT_EQ(onFolder.state(), ZipWriter::StateNotOpen);
}

TEST_F(ZipArchiveTest, DestroyedWriterLeavesCompleteArchiveAndMemoryReaderWorks)
{
    const QString archive = path("destroyed.zip");
    const QByteArray payload = zipTestPatternBytes(5000, 5);
    {
        ZipWriter writer(archive);
        ASSERT_TRUE(writer.appendData(QStringLiteral("a.bin"), payload));
    }
    EXPECT_EQ(zipTestRunTool(QStringLiteral("unzip"), { QStringLiteral("-tq"), archive }, path()),
              0);

    QByteArray bytes = readFile(archive);
    ZipReader reader(QStringLiteral("in memory"), bytes);
    bytes.fill('\0'); // the reader keeps its own copy
    ASSERT_EQ(reader.state(), ZipReader::StateOpen);
    EXPECT_EQ(reader.readData(QStringLiteral("A.BIN"), ZipTestMiB), payload);

    // An archive without entries is still a valid archive.
    const QString emptyArchive = path("empty.zip");
    {
        ZipWriter writer(emptyArchive);
        EXPECT_TRUE(writer.close());
    }
    ZipReader emptyReader(emptyArchive);
    EXPECT_EQ(emptyReader.state(), ZipReader::StateOpen);
    EXPECT_EQ(emptyReader.fileCount(), 0);

    // Rewriting an existing archive replaces it.
    {
        ZipWriter writer(archive);
        ASSERT_TRUE(writer.appendData(QStringLiteral("b.txt"), QByteArray("b")));
    }
    ZipReader rewritten(archive);
    EXPECT_EQ(rewritten.fileCount(), 1);
    EXPECT_EQ(rewritten.entryFilename(0), QStringLiteral("b.txt"));
}

// Entry names that try to leave the folder, and an entry that inflates to far
// more than its header declares: nothing may land outside the target folder
// and the lying entry must not be written at all.
TEST_F(ZipArchiveTest, HostileArchiveWritesNothingOutsideItsFolder)
{
    const QString archive = path("hostile.zip");
    const QByteArray bombBytes(8 * 1024 * 1024, '\0');
    const QStringList hostileNames = { QStringLiteral("../escape.txt"),
                                       QStringLiteral("/tmp/ostrane-zip-escape-test.txt"),
                                       QStringLiteral("..\\..\\backslash.txt"),
                                       QStringLiteral("C:\\drive.txt"),
                                       QStringLiteral("a/../../dotted.txt"),
                                       QStringLiteral(".."),
                                       QStringLiteral("ok.txt") };
    {
        ZipWriter writer(archive);
        for (const QString &name : hostileNames)
            ASSERT_TRUE(writer.appendData(name, name.toUtf8())) << name.toStdString();
        ASSERT_TRUE(writer.appendData(QStringLiteral("bomb.bin"), bombBytes));
    }
    // Make the bomb lie: patch its declared size (local and central headers)
    // down to 100 bytes.
    QByteArray bytes = readFile(archive);
    const quint32 lie = 100;
    int patched = 0;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const quint32 nameLength
            = quint32(quint8(bytes[at + 28])) | quint32(quint8(bytes[at + 29])) << 8;
        if (bytes.mid(at + 46, nameLength) != "bomb.bin")
            continue;
        ASSERT_EQ(zipTestReadLe32(bytes, at + 24), quint32(bombBytes.size()));
        zipTestWriteLe32(bytes, at + 24, lie);
        const quint32 local = zipTestReadLe32(bytes, at + 42);
        ASSERT_EQ(bytes.mid(local, 4), QByteArray("PK\x03\x04"));
        zipTestWriteLe32(bytes, local + 22, lie);
        ++patched;
    }
    ASSERT_EQ(patched, 1);
    const QString lyingArchive = writeFile("lying.zip", bytes);

    const QString target = path("target");
    ASSERT_TRUE(QDir().mkpath(target));
    ZipActionModel model;
    ZipReader reader(lyingArchive);
    ASSERT_EQ(reader.fileCount(), hostileNames.size() + 1);
    int refusedNames = 0;
    int bombIndex = -1;
    for (int i = 0; i < reader.fileCount(); ++i) {
        const QString name = reader.entryFilename(i);
        if (name == QLatin1String("bomb.bin"))
            bombIndex = i;
        const QString local = model.UniqueLocalPath(target + QLatin1Char('/'), name);
        if (local.isEmpty()) {
            ++refusedNames;
            continue;
        }
        EXPECT_EQ(QFileInfo(local).absolutePath(), QFileInfo(target).absoluteFilePath())
            << name.toStdString();
        const bool extracted = reader.extractFile(i, local, 64 * ZipTestMiB);
        EXPECT_EQ(extracted, name != QLatin1String("bomb.bin")) << name.toStdString();
    }
    EXPECT_EQ(refusedNames, 1) << "only \"..\" has no usable file name";
    ASSERT_GE(bombIndex, 0);
    EXPECT_EQ(reader.entrySize(bombIndex), lie);
    EXPECT_TRUE(reader.readData(bombIndex, 64 * ZipTestMiB).isEmpty());
    EXPECT_FALSE(reader.compareFile(bombIndex, writeFile("hundred.bin", QByteArray(100, '\0'))));

    EXPECT_EQ(
        zipTestFilesBelow(target),
        QStringList({ QStringLiteral("backslash.txt"), QStringLiteral("dotted.txt"),
                      QStringLiteral("drive.txt"), QStringLiteral("escape.txt"),
                      QStringLiteral("ok.txt"), QStringLiteral("ostrane-zip-escape-test.txt") }));
    EXPECT_FALSE(QFileInfo::exists(path("escape.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/ostrane-zip-escape-test.txt")));
    const QStringList outside = zipTestFilesBelow(path());
    for (const QString &file : outside) {
        EXPECT_TRUE(file.startsWith(QLatin1String("target/"))
                    || file == QLatin1String("hostile.zip") || file == QLatin1String("lying.zip")
                    || file == QLatin1String("hundred.bin"))
            << file.toStdString();
    }

    // An honest bomb is refused by its declared size before anything inflates.
    ZipReader honest(archive);
    const int honestBomb = honest.locate(QStringLiteral("bomb.bin"));
    ASSERT_GE(honestBomb, 0);
    EXPECT_TRUE(honest.readData(honestBomb, ZipTestMiB).isEmpty());
    EXPECT_FALSE(honest.extractFile(honestBomb, target + QStringLiteral("/bomb.bin"), ZipTestMiB));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/bomb.bin")));
}
