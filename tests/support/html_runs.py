#!/usr/bin/env python3
"""Reads documents of highlighted G-code HTML with Python's html.parser: a
JSON list of documents on standard input, and on standard output a JSON list
with, for each document, its lines: each a list of runs [style, text], style
null for text outside a span. Character references are
resolved by the parser. The document must be one <div> per line holding text
and <span style='...'> runs, nothing nested deeper and nothing else; anything
else exits 1 with the reason on standard error."""

import html.parser
import json
import sys


class Refused(Exception):
    pass


class LineReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.lines = []
        self.open = []  # [] outside, ["div"] in a line, ["div", style] in a span
        self.element = 0  # counts start tags, so two alike spans stay two runs

    def refuse(self, what):
        line, column = self.getpos()
        raise Refused("%s at %d:%d" % (what, line, column))

    def handle_starttag(self, tag, attrs):
        self.element += 1
        if tag == "div" and not self.open and not attrs:
            self.open = ["div"]
            self.lines.append([])
        elif tag == "span" and self.open == ["div"]:
            if len(attrs) != 1 or attrs[0][0] != "style" or not attrs[0][1]:
                self.refuse("a span without one style")
            self.open.append(attrs[0][1])
        else:
            self.refuse("unexpected <%s>" % tag)

    def handle_endtag(self, tag):
        self.element += 1
        if tag == "span" and len(self.open) == 2:
            self.open.pop()
        elif tag == "div" and self.open == ["div"]:
            self.open = []
        else:
            self.refuse("unexpected </%s>" % tag)

    def handle_startendtag(self, tag, attrs):
        self.refuse("empty element <%s/>" % tag)

    def handle_data(self, data):
        if not self.open:
            self.refuse("text outside a line")
        style = self.open[1] if len(self.open) == 2 else None
        runs = self.lines[-1]
        # The parser may hand one run's text over in pieces.
        if runs and runs[-1][0] == style and runs[-1][2] == self.element:
            runs[-1][1] += data
        else:
            runs.append([style, data, self.element])

    def handle_comment(self, data):
        self.refuse("a comment")

    def handle_decl(self, decl):
        self.refuse("a declaration")

    def handle_pi(self, data):
        self.refuse("a processing instruction")

    def unknown_decl(self, data):
        self.refuse("an unknown declaration")


def main():
    documents = json.loads(sys.stdin.buffer.read().decode("utf-8"))
    results = []
    for number, text in enumerate(documents):
        reader = LineReader()
        try:
            reader.feed(text)
            reader.close()
            if reader.open:
                raise Refused("a line left open")
        except Refused as error:
            sys.stderr.write("document %d: %s\n" % (number + 1, error))
            return 1
        results.append([[[style, data] for style, data, _ in runs] for runs in reader.lines])
    sys.stdout.write(json.dumps(results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
