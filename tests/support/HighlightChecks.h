#pragma once

// Checks of the G-code highlighter's two forms against each other and
// against the text they colour. The HTML is read by Python's html.parser
// (tests/support/html_runs.py), an outside reader, and the run markup by the
// preview's reader.

#include "preview/GCodeRunMarkup.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OstraneTest {

// One run of the HTML as html.parser read it: style empty outside a span.
struct HtmlRun {
    QString style;
    QString text;
};

using HtmlLines = QList<QList<HtmlRun>>;

// The lines of each document of highlighted HTML as html.parser reads them
// (one python3 run for all); fails the test and returns nothing when the
// parser refuses a document or python3 is missing.
QList<HtmlLines> ReadHighlightHtml(const QStringList &documents);

// The runs the run markup of the same line must give: the HTML's spans, each
// with the uncoloured text after it, and any uncoloured text before the
// first span as a run without colour.
QList<GCodeRunMarkup::Run> ExpectedMarkupRuns(const QList<HtmlRun> &line);

// Both forms of text, with meanings and without: HTML that html.parser reads
// back into the input's lines, run markup whose runs give the same lines with
// the HTML's colours, and with meanings the input still at the start of each
// line (blanks aside). The texts must be printable; one python3 run checks
// them all.
void ExpectHighlightRoundTrip(const QStringList &texts);

} // namespace OstraneTest
