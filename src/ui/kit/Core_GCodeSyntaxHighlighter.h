#pragma once

#include <QString>

// Turns G-code text into coloured text for display: each address word (a
// letter with its number) in its letter's theme colour, comments in italics,
// the current device's escape sections in their own colour, and optionally
// the plain meaning of a line's G and M words as a trailing comment. Writes
// HTML for rich-text views (the console, the custom G-code editor) or the
// run markup of GCodeRunMarkup for the preview's G-code list.
//
//   Core_GCodeSyntaxHighlighter::GetSyntaxHighlightedGCode(
//       QStringLiteral("G1 X10.5 ; move"), false, false);
//   // "<div><span style='color:#ff...'>G1</span> <span ...>X10.5</span> ..."
//
// Colours come from the application theme at every call; characters that
// cannot be printed are shown by their code ("\x0d" for a carriage return).
class Core_GCodeSyntaxHighlighter {
public:
    Core_GCodeSyntaxHighlighter() = default;

    // meanings appends what the line's G and M words do; runMarkup asks for
    // the run markup instead of HTML.
    static QString GetSyntaxHighlightedGCode(const QString &text, bool meanings, bool runMarkup);

    // The current device's "EscapeChar" (its first character), else "^".
    static QChar EscapeCharacter();
};
