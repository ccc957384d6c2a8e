#!/usr/bin/env python3
"""Checks the folder-to-folder #include edges of src/ against ranked tiers.

The allow-list names the tiers of src/, lowest first, and the seam headers:

    tier base: core services settings      # lines "tier NAME: FOLDER ..."
    seam ui/kit/Core_Message.h  # why      # a header any tier may include
    ui/kit -> core  # why                  # an edge between two folders

Every quoted include of a file in another folder, and every include of a Qt
widget header, is an edge "from -> to". An include that goes down to a lower
tier is allowed. One that climbs to a higher tier is refused unless its header
is a listed seam. One between two folders of the same tier, or to QtWidgets,
must be listed, either for the whole folder or for one header, and every
listed edge and seam carries a reason after "#". Failures name the file and
line of each offending include. A folder in no tier is an error, so a new
folder is placed before its first include counts.
"""

import argparse
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Folders whose subfolders are folders of their own.
NESTED = ("ui", "machine", "cnc", "nesting")
WIDGETS = "QtWidgets"
WIDGET_MODULES = ("QtWidgets", "QtOpenGLWidgets", "QtSvgWidgets", "QtMultimediaWidgets",
                  "QtQuickWidgets", "QtPrintSupport")


def folder_of(relative):
    parts = relative.replace(os.sep, "/").split("/")
    if len(parts) > 2 and parts[0] in NESTED:
        return parts[0] + "/" + parts[1]
    return parts[0] if len(parts) > 1 else "."


def widget_headers(qt_include_dir):
    names = set()
    for module in WIDGET_MODULES:
        path = os.path.join(qt_include_dir, module)
        if os.path.isdir(path):
            names.update(n for n in os.listdir(path) if not n.endswith(".h"))
    return names


class Rules:
    def __init__(self):
        self.tiers = []  # [(name, [folder patterns])], lowest first
        self.seams = set()
        self.allowed = set()

    def rank(self, folder):
        """(index, name) of the folder's tier, or None."""
        if folder == WIDGETS:
            return None
        for index, (name, patterns) in enumerate(self.tiers):
            if any(fnmatch.fnmatchcase(folder, p) for p in patterns):
                return index, name
        return None


def read_allow_list(path):
    rules = Rules()
    errors = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            body, _, reason = text.partition("#")
            body = body.strip()
            tier = re.match(r"^tier\s+(\S+)\s*:\s*(.+)$", body)
            if tier:
                rules.tiers.append((tier.group(1), tier.group(2).split()))
                continue
            seam = re.match(r"^seam\s+(\S+)$", body)
            edge = re.match(r"^(\S+)\s*->\s*(\S+)$", body)
            if not (seam or edge):
                errors.append(f"{path}:{number}: neither a tier, a seam nor an edge: {text}")
                continue
            if not reason.strip():
                errors.append(f"{path}:{number}: {body} has no reason")
            if seam:
                rules.seams.add(seam.group(1))
            else:
                rules.allowed.add((edge.group(1), edge.group(2)))
    # A listed edge that climbs would let every header of its target through.
    for source, target in sorted(rules.allowed):
        low, high = rules.rank(source), rules.rank(folder_of(target) if "." in target else target)
        if low and high and high[0] > low[0]:
            errors.append(f"{path}: the edge {source} -> {target} climbs from tier {low[1]} to "
                          f"tier {high[1]}; list its header as a seam instead")
    return rules, errors


def edges_of(src_root, widget_names):
    for directory, dirs, files in os.walk(src_root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".hpp", ".cc")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src_root).replace(os.sep, "/")
            source = folder_of(relative)
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    kind, header = match.groups()
                    if kind == '"':
                        if "/" not in header or not os.path.isfile(os.path.join(src_root, header)):
                            continue
                        target = folder_of(header)
                        if target == source:
                            continue
                        yield relative, number, '"' + header + '"', source, target
                    else:
                        module, _, base = header.rpartition("/")
                        if module in WIDGET_MODULES or (not module and base in widget_names):
                            yield relative, number, "<" + header + ">", source, WIDGETS


def check(src_root, allow_path, widget_names):
    """(allow-list errors, failures, edges in use with their counts, climbing lines,
    edges in use other than seam includes)"""
    rules, errors = read_allow_list(allow_path)
    used = {}
    failures = []
    climbing = []
    unranked = set()
    used_headers = set()
    through_seams = set()
    for relative, number, header, source, target in edges_of(src_root, widget_names):
        used[(source, target)] = used.get((source, target), 0) + 1
        used_headers.add((source, header.strip('"<>')))
        where = f"src/{relative}:{number}: #include {header}"
        low, high = rules.rank(source), rules.rank(target)
        for folder, rank in ((source, low), (target, high)):
            if rank is None and folder != WIDGETS and folder not in unranked:
                unranked.add(folder)
                errors.append(f"{where}: the folder {folder} is in no tier of {allow_path}")
        bare = header.strip('"<>')
        if low and high and high[0] > low[0]:
            climbing.append(f"{where} ({source} -> {target})")
            if bare in rules.seams:
                through_seams.add((source, target))
                continue
            failures.append(f"{where} climbs from {source} in tier {low[1]} to {target} in tier "
                            f"{high[1]}; only a listed seam header may be included from below")
            continue
        if low and high and high[0] < low[0]:
            continue
        if (source, target) in rules.allowed or (source, bare) in rules.allowed:
            continue
        failures.append(f"{where} adds the edge {source} -> {target}, which the allow-list "
                        "does not have")
    # A listed edge or seam nothing uses any more is a stale reason.
    headers = {(source, header) for source, header in used_headers}
    for source, target in sorted(rules.allowed):
        if (source, target) not in used and (source, target) not in headers:
            errors.append(f"{allow_path}: the edge {source} -> {target} is not used; remove it")
    for seam in sorted(rules.seams):
        if not any(header == seam for _, header in headers):
            errors.append(f"{allow_path}: the seam {seam} is not used; remove it")
    # Cycles are read without the seam includes: a seam is the sanctioned
    # way up, like the functions a higher tier installs when the library loads.
    plain = {edge: count for edge, count in used.items() if edge not in through_seams}
    return errors, failures, used, climbing, plain


def cycles(used):
    """Strongly connected folder groups of more than one folder (Tarjan)."""
    graph = {}
    for source, target in used:
        if target != WIDGETS:
            graph.setdefault(source, set()).add(target)
            graph.setdefault(target, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def print_graph(used, plain, climbing, rules):
    for (source, target), count in sorted(used.items()):
        print(f"{source} -> {target}  ({count})")
    groups = cycles(plain)
    print(f"cycles (seam includes left out): {len(groups)}")
    for group in groups:
        tiers = sorted({(rules.rank(f) or (-1, "none"))[1] for f in group})
        pairs = sum(1 for a in group for b in group if a < b and (a, b) in plain and (b, a) in plain)
        print(f"  {len(group)} folders in tier(s) {', '.join(tiers)}, {pairs} pair(s) "
              f"including each other: {' '.join(group)}")
    print(f"climbing lines: {len(climbing)}")
    for line in climbing:
        print(f"  {line}")


def self_test():
    """The checker on a small tree: climbing, seams, same-tier edges, unranked folders."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        files = {
            "src/core/Point.h": "#pragma once\n",
            "src/shapes/Shape.cpp": '#include "Shape.h"\n#include "core/Point.h"\n',
            "src/shapes/Shape.h": "#pragma once\n",
            "src/shapes/Bad.cpp": '#include "core/Point.h"\n\n#include "ui/widgets/Panel.h"\n'
                                  "#include <QPushButton>\n#include <QString>\n",
            "src/shapes/Tells.cpp": '#include "ui/kit/Message.h"\n',
            "src/text/Font.cpp": '#include "shapes/Shape.h"\n',
            "src/ui/kit/Message.h": "#pragma once\n",
            "src/ui/widgets/Panel.h": "#pragma once\n#include <QWidget>\n",
            "allow.txt": "tier base: core\ntier model: shapes text\ntier top: ui/*\n"
                         "seam ui/kit/Message.h  # shapes tell the user\n"
                         "ui/widgets -> QtWidgets  # panels are widgets\n"
                         "text -> shapes  # text lays out into shapes\n",
            "noreason.txt": "tier all: *\nshapes -> core\n",
            "climbs.txt": "tier base: core\ntier model: shapes text\ntier top: ui/*\n"
                          "shapes -> ui/widgets  # a climbing edge\n",
            "untiered.txt": "tier base: core\ntier model: shapes text\n",
        }
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        src = os.path.join(root, "src")
        widgets = {"QWidget", "QPushButton"}
        allow = os.path.join(root, "allow.txt")
        errors, failures, _, climbing, plain = check(src, allow, widgets)
        expected = [
            'src/shapes/Bad.cpp:3: #include "ui/widgets/Panel.h" climbs from shapes in tier model '
            "to ui/widgets in tier top; only a listed seam header may be included from below",
            "src/shapes/Bad.cpp:4: #include <QPushButton> adds the edge shapes -> QtWidgets, "
            "which the allow-list does not have",
        ]
        assert not errors, errors
        assert failures == expected, failures
        # The seam climbs too, but is allowed.
        assert len(climbing) == 2 and "Tells.cpp:1" in climbing[1], climbing
        assert ("shapes", "ui/kit") not in plain, plain
        os.remove(os.path.join(src, "shapes", "Bad.cpp"))
        errors, failures, used, _, _ = check(src, allow, widgets)
        assert not errors and not failures, (errors, failures)
        assert used == {("shapes", "core"): 1, ("shapes", "ui/kit"): 1, ("text", "shapes"): 1,
                        ("ui/widgets", "QtWidgets"): 1}, used
        # A same-tier edge needs its line.
        with open(allow, "w", encoding="utf-8") as f:
            f.write(files["allow.txt"].replace("text -> shapes  # text lays out into shapes\n", ""))
        _, failures, _, _, _ = check(src, allow, widgets)
        assert failures == ['src/text/Font.cpp:1: #include "shapes/Shape.h" adds the edge '
                            "text -> shapes, which the allow-list does not have"], failures
        errors, _, _, _, _ = check(src, os.path.join(root, "noreason.txt"), widgets)
        assert len(errors) == 1 and "has no reason" in errors[0], errors
        errors, _, _, _, _ = check(src, os.path.join(root, "climbs.txt"), widgets)
        assert any("climbs from tier model to tier top" in e for e in errors), errors
        with open(allow, "a", encoding="utf-8") as f:
            f.write("shapes -> text  # a reason nothing uses\n")
        errors, _, _, _, _ = check(src, allow, widgets)
        assert errors == [f"{allow}: the edge shapes -> text is not used; remove it"], errors
        errors, _, _, _, _ = check(src, os.path.join(root, "untiered.txt"), widgets)
        assert any("ui/kit is in no tier" in e for e in errors), errors
        assert cycles({("a", "b"): 1, ("b", "a"): 1, ("b", "c"): 1}) == [["a", "b"]]
    print("layering self-test: a climbing include is refused with its file, line and both "
          "tiers; a seam header is allowed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src")
    parser.add_argument("--allow")
    parser.add_argument("--qt-include-dir")
    parser.add_argument("--list", action="store_true",
                        help="print the edges in use, the folder cycles and the climbing lines")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    # Run bare from a checkout (as the landing script does), it checks that
    # checkout against its own allow-list and the system's Qt headers.
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args.src = args.src or os.path.join(root, "src")
    args.allow = args.allow or os.path.join(root, "tests", "layering", "include-allow-list.txt")
    if not args.qt_include_dir:
        for candidate in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6",
                          "/usr/include/qt6"):
            if os.path.isdir(os.path.join(candidate, "QtWidgets")):
                args.qt_include_dir = candidate
                break
    if not args.qt_include_dir:
        parser.error("--qt-include-dir is needed: no Qt 6 headers found in the usual places")

    errors, failures, used, climbing, plain = check(args.src, args.allow,
                                                    widget_headers(args.qt_include_dir))
    if args.list:
        print_graph(used, plain, climbing, read_allow_list(args.allow)[0])
    for line in errors + failures:
        print(line)
    if errors or failures:
        print(f"{len(failures)} include(s) outside the tiers and allow-list {args.allow}; an "
              "edge is added only with its reason beside it", file=sys.stderr)
        return 1
    print(f"layering: {sum(used.values())} cross-folder includes, all allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
