#!/usr/bin/env python3
"""Checks the folder-to-folder #include edges of src/ against an allow-list.

Every quoted include of a file in another folder, and every include of a Qt
widget header, is an edge "from -> to". An edge must be listed in the
allow-list, either for the whole folder or for one header (a seam such as
ui/kit/Core_Message.h), and every listed edge must carry a reason after "#".
Failures print the file and line of each offending include.
"""

import argparse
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


def read_allow_list(path):
    allowed = set()
    errors = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            edge, _, reason = text.partition("#")
            match = re.match(r"^(\S+)\s*->\s*(\S+)$", edge.strip())
            if not match:
                errors.append(f"{path}:{number}: not an edge: {text}")
                continue
            if not reason.strip():
                errors.append(f"{path}:{number}: the edge {edge.strip()} has no reason")
            allowed.add((match.group(1), match.group(2)))
    return allowed, errors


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
    """(allow-list errors, failures, edges in use with their counts)"""
    allowed, errors = read_allow_list(allow_path)
    used = {}
    failures = []
    for relative, number, header, source, target in edges_of(src_root, widget_names):
        used[(source, target)] = used.get((source, target), 0) + 1
        if (source, target) in allowed or (source, header.strip('"<>')) in allowed:
            continue
        failures.append(f"src/{relative}:{number}: #include {header} adds the edge "
                        f"{source} -> {target}, which the allow-list does not have")
    return errors, failures, used


def self_test():
    """The checker on a small tree: a shapes file that reaches a widget."""
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        files = {
            "src/core/Point.h": "#pragma once\n",
            "src/shapes/Shape.cpp": '#include "Shape.h"\n#include "core/Point.h"\n',
            "src/shapes/Shape.h": "#pragma once\n",
            "src/shapes/Bad.cpp": '#include "core/Point.h"\n\n#include "ui/widgets/Panel.h"\n'
                                  "#include <QPushButton>\n#include <QString>\n",
            "src/ui/widgets/Panel.h": "#pragma once\n#include <QWidget>\n",
            "allow.txt": "shapes -> core  # shapes are built of core values\n"
                         "ui/widgets -> QtWidgets  # panels are widgets\n",
            "noreason.txt": "shapes -> core\n",
        }
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        src = os.path.join(root, "src")
        widgets = {"QWidget", "QPushButton"}
        errors, failures, _ = check(src, os.path.join(root, "allow.txt"), widgets)
        expected = [
            'src/shapes/Bad.cpp:3: #include "ui/widgets/Panel.h" adds the edge shapes -> '
            "ui/widgets, which the allow-list does not have",
            "src/shapes/Bad.cpp:4: #include <QPushButton> adds the edge shapes -> QtWidgets, "
            "which the allow-list does not have",
        ]
        assert not errors, errors
        assert failures == expected, failures
        os.remove(os.path.join(src, "shapes", "Bad.cpp"))
        errors, failures, used = check(src, os.path.join(root, "allow.txt"), widgets)
        assert not errors and not failures, (errors, failures)
        assert used == {("shapes", "core"): 1, ("ui/widgets", "QtWidgets"): 1}, used
        errors, _, _ = check(src, os.path.join(root, "noreason.txt"), widgets)
        assert len(errors) == 1 and "has no reason" in errors[0], errors
    print("layering self-test: a shapes file that includes a widget header fails, with its line")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src")
    parser.add_argument("--allow")
    parser.add_argument("--qt-include-dir")
    parser.add_argument("--list", action="store_true", help="print the edges in use")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not (args.src and args.allow and args.qt_include_dir):
        parser.error("--src, --allow and --qt-include-dir are needed")

    errors, failures, used = check(args.src, args.allow, widget_headers(args.qt_include_dir))
    if args.list:
        for (source, target), count in sorted(used.items()):
            print(f"{source} -> {target}  ({count})")
    for line in errors + failures:
        print(line)
    if errors or failures:
        print(f"{len(failures)} include(s) outside the allow-list {args.allow}; an edge is added "
              "only with its reason beside it", file=sys.stderr)
        return 1
    print(f"layering: {sum(used.values())} cross-folder includes, all allowed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
