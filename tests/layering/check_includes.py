#!/usr/bin/env python3
"""Fails on every #include "..." that points up or across the layers.

Reads the table of layers (layers.txt beside this script), maps each source
under src/, tools/, bench/ and tests/ to its layer by folder, resolves each
quoted include the way the build does (the including file's folder, then src/,
then tests/ for the tests' fixtures) and prints one line per forbidden arrow:

    src/platform/display/Clip.cpp:6: display -> runtime (platform/runtime/Runtime.h)

Exit status: 0 when every arrow is allowed, 1 when some are not (or a source
lies outside every layer's folders), 2 when the table cannot be used.

--expect FILE compares the lines found with FILE instead, so a fixture tree
can show that a forbidden include is caught: 0 when they are the same.
"""

import argparse
import os
import re
import sys

SCANNED = ("src", "tools", "bench", "tests")
# The check's own fixture is a tree of deliberately wrong includes.
SKIPPED = ("tests/layering/fixture",)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class TableError(Exception):
    pass


def read_table(path):
    """Returns (folders: list of (folder, layer), allowed: layer -> set of layers)."""
    folders, allowed = [], {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) < 3:
                raise TableError(f"{path}:{number}: expected a layer, its folders and what it may include")
            layer, where, reach = fields[0], fields[1], fields[2:]
            if layer in allowed:
                raise TableError(f"{path}:{number}: layer {layer} is named twice")
            allowed[layer] = set() if reach == ["-"] else set(reach)
            for folder in where.split(","):
                folders.append((folder.strip("/"), layer))
    for layer, reach in allowed.items():
        unknown = sorted(reach - allowed.keys())
        if unknown:
            raise TableError(f"{path}: layer {layer} may include unknown layers: {', '.join(unknown)}")
    circle = find_circle(allowed)
    if circle:
        raise TableError(f"{path}: the arrows form a circle: {' -> '.join(circle)}")
    # Longest folder first, so a nested folder wins over the one around it.
    folders.sort(key=lambda entry: len(entry[0]), reverse=True)
    return folders, allowed


def find_circle(allowed):
    """A list of layers that come back to the first, or None."""
    state = {}  # layer -> "open" while on the path, "done" after

    def visit(layer, path):
        state[layer] = "open"
        path.append(layer)
        for lower in sorted(allowed[layer] - {layer}):
            if state.get(lower) == "open":
                return path[path.index(lower):] + [lower]
            if lower not in state:
                found = visit(lower, path)
                if found:
                    return found
        path.pop()
        state[layer] = "done"
        return None

    for layer in sorted(allowed):
        if layer not in state:
            found = visit(layer, [])
            if found:
                return found
    return None


def layer_of(relative, folders):
    for folder, layer in folders:
        if relative == folder or relative.startswith(folder + "/"):
            return layer
    return None


def resolve(root, including, target):
    """The include's file relative to root, or None when it lies elsewhere
    (a system or generated header, a test helper)."""
    for base in (os.path.dirname(including), "src", "tests"):
        candidate = os.path.normpath(os.path.join(base, target))
        # A header configured at build time is judged by its template.
        for name in (candidate, candidate + ".in"):
            if os.path.isfile(os.path.join(root, name)):
                return name.replace(os.sep, "/")
    return None


def sources(root):
    for top in SCANNED:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            here = os.path.relpath(folder, root).replace(os.sep, "/")
            if here in SKIPPED:
                subfolders[:] = []
                continue
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def scanned(relative):
    return relative.split("/", 1)[0] in SCANNED


def check(root, folders, allowed):
    problems = []
    for relative in sorted(sources(root)):
        layer = layer_of(relative, folders)
        if layer is None:
            problems.append(f"{relative}: lies in no layer's folder; give its folder a layer in layers.txt")
            continue
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, relative, match.group(1))
                if target is None or not scanned(target):
                    continue
                to = layer_of(target, folders)
                if to is None or to == layer or to in allowed[layer]:
                    continue
                problems.append(f"{relative}:{number}: {layer} -> {to} ({match.group(1)})")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(here)),
                        help="the checkout to read (default: the one holding this script)")
    parser.add_argument("--table", default=os.path.join(here, "layers.txt"))
    parser.add_argument("--expect", help="a file of the lines the check must print, for a fixture tree")
    args = parser.parse_args()

    try:
        folders, allowed = read_table(args.table)
    except (OSError, TableError) as error:
        print(error, file=sys.stderr)
        return 2
    problems = check(args.root, folders, allowed)

    if args.expect:
        with open(args.expect, encoding="utf-8") as expected_file:
            expected = [line.rstrip("\n") for line in expected_file if line.strip()]
        if problems == expected:
            return 0
        print("expected these lines:", *expected, "got these:", *problems, sep="\n  ")
        return 1

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layers in {args.table}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
