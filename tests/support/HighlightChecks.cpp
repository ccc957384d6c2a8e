#include "HighlightChecks.h"

#include "ui/kit/Core_GCodeSyntaxHighlighter.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace OstraneTest {

namespace {

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

bool sameRuns(const QList<GCodeRunMarkup::Run> &a, const QList<GCodeRunMarkup::Run> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].italic != b[i].italic
            || a[i].colour.isValid() != b[i].colour.isValid()
            || a[i].colour.rgba() != b[i].colour.rgba())
            return false;
    }
    return true;
}

std::string describe(const QList<GCodeRunMarkup::Run> &runs)
{
    QString text;
    for (const auto &run : runs)
        text += QStringLiteral("[%1%2]%3 ")
                    .arg(run.italic ? QStringLiteral("I") : QString(),
                         run.colour.isValid() ? run.colour.name(QColor::HexArgb) : QString(),
                         run.text);
    return text.toStdString();
}

} // namespace

QList<HtmlLines> ReadHighlightHtml(const QStringList &documents)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 { QStringLiteral(OSTRANE_TEST_DATA_DIR "/../support/html_runs.py") });
    if (!python.waitForStarted(10000)) {
        ADD_FAILURE() << "python3 is missing: install the Debian package python3";
        return {};
    }
    python.write(QJsonDocument(QJsonArray::fromStringList(documents)).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000)) {
        ADD_FAILURE() << "html.parser did not finish";
        return {};
    }
    if (python.exitCode() != 0) {
        ADD_FAILURE() << "html.parser refused the HTML: "
                      << QString::fromUtf8(python.readAllStandardError()).toStdString();
        return {};
    }
    QList<HtmlLines> read;
    const QJsonArray all = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &document : all) {
        HtmlLines lines;
        for (const QJsonValue &line : document.toArray()) {
            QList<HtmlRun> runs;
            for (const QJsonValue &run : line.toArray())
                runs.append({ run.toArray().at(0).toString(), run.toArray().at(1).toString() });
            lines.append(runs);
        }
        read.append(lines);
    }
    if (read.size() != documents.size())
        ADD_FAILURE() << "html.parser read " << read.size() << " of " << documents.size()
                      << " documents";
    return read;
}

QList<GCodeRunMarkup::Run> ExpectedMarkupRuns(const QList<HtmlRun> &line)
{
    static const QLatin1String italic("font-style: italic;color:");
    static const QLatin1String upright("color:");
    QList<GCodeRunMarkup::Run> runs;
    for (const HtmlRun &run : line) {
        if (run.style.isEmpty()) {
            if (runs.isEmpty())
                runs.append({ run.text, QColor(), false });
            else
                runs.last().text += run.text;
            continue;
        }
        GCodeRunMarkup::Run next;
        next.text = run.text;
        next.italic = run.style.startsWith(italic);
        const QString colour = run.style.mid(next.italic ? italic.size() : upright.size());
        EXPECT_TRUE(next.italic || run.style.startsWith(upright)) << run.style.toStdString();
        EXPECT_EQ(colour.size(), 9) << run.style.toStdString();
        next.colour = QColor::fromString(colour);
        EXPECT_TRUE(next.colour.isValid()) << run.style.toStdString();
        runs.append(next);
    }
    return runs;
}

void ExpectHighlightRoundTrip(const QStringList &texts)
{
    QStringList documents;
    for (const QString &gcode : texts) {
        for (const bool meanings : { false, true })
            documents.append(
                Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(gcode, meanings, false));
    }
    const QList<HtmlLines> read = ReadHighlightHtml(documents);
    ASSERT_EQ(read.size(), documents.size());
    for (qsizetype t = 0; t < texts.size(); ++t) {
        SCOPED_TRACE("text " + std::to_string(t + 1));
        const QStringList lines = texts[t].split(QLatin1Char('\n'));
        for (const bool meanings : { false, true }) {
            SCOPED_TRACE(meanings ? "with meanings" : "without meanings");
            const HtmlLines &html = read[2 * t + (meanings ? 1 : 0)];
            const QStringList markup
                = Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(texts[t], meanings, true)
                      .split(QLatin1Char('\n'));
            ASSERT_EQ(html.size(), lines.size());
            ASSERT_EQ(markup.size(), lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QString htmlText;
                for (const HtmlRun &run : html[i])
                    htmlText += run.text;
                const QList<GCodeRunMarkup::Run> runs = GCodeRunMarkup::ReadLine(markup[i]);
                QString markupText;
                for (const auto &run : runs)
                    markupText += run.text;
                if (meanings) {
                    // Meanings add blanks and a trailing comment, nothing else.
                    const QString input = withoutBlanks(lines[i]);
                    ASSERT_EQ(withoutBlanks(htmlText).left(input.size()), input)
                        << "line " << i + 1 << ": " << htmlText.toStdString();
                } else {
                    ASSERT_EQ(htmlText, lines[i]) << "line " << i + 1;
                }
                ASSERT_EQ(markupText, htmlText) << "line " << i + 1;
                const QList<GCodeRunMarkup::Run> expected = ExpectedMarkupRuns(html[i]);
                ASSERT_TRUE(sameRuns(runs, expected))
                    << "line " << i + 1 << "\nmarkup: " << describe(runs)
                    << "\nHTML:   " << describe(expected);
            }
        }
    }
}

} // namespace OstraneTest
