#!/usr/bin/env python3
"""Checks from the include lines that every source folder uses only the folders
before it:

  platform <- link <- session <- formats <- rules <- widgets <- panes
           <- grid <- views <- tools <- shell

A folder's `core` half is part of the folder (shell may include shell/core).
The folders up to rules, every `core` folder and the engine stand-in include no
wxWidgets header and no window half of a folder; the stand-in uses nothing
after rules. Prints one line per climbing include, naming file and line, and
exits with 1 when there is one.

Usage: scripts/check_include_order.py [repository folder]
"""
import pathlib
import re
import sys

ORDER = ["platform", "link", "session", "formats", "rules", "widgets", "panes", "grid", "views", "tools", "shell"]
RANK = {name: rank for rank, name in enumerate(ORDER)}
# The last folder whose whole content is toolkit-free.
LAST_CORE_FOLDER = RANK["rules"]
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def place_of(parts):
    """(folder rank, toolkit-free) of a path inside src/, or None outside the order."""
    if not parts or parts[0] not in RANK:
        return None
    rank = RANK[parts[0]]
    return rank, rank <= LAST_CORE_FOLDER or (len(parts) > 2 and parts[1] == "core")


def problems_of(path, rank, toolkit_free, what):
    problems = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, target = match.groups()
            if bracket == "<":
                if toolkit_free and target.startswith("wx/"):
                    problems.append((number, f"includes <{target}>, a wxWidgets header, in {what}"))
                continue
            included = place_of(target.split("/"))
            if included is None:
                continue
            included_rank, included_toolkit_free = included
            if included_rank > rank:
                problems.append((number, f'includes "{target}": {ORDER[included_rank]} comes after {what}'))
            elif toolkit_free and not included_toolkit_free:
                problems.append((number, f'includes "{target}", a window half, in {what}'))
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        parts = path.relative_to(root / "src").parts
        place = place_of(parts)
        if place is None:
            continue
        rank, toolkit_free = place
        what = "/".join(parts[:2]) if len(parts) > 2 and parts[1] == "core" else parts[0]
        found += [(path, number, text) for number, text in problems_of(path, rank, toolkit_free, what)]
    for path in sorted((root / "engine-sim").rglob("*")):
        if path.suffix in SOURCE_SUFFIXES and path.is_file():
            problems = problems_of(path, LAST_CORE_FOLDER, True, "the engine stand-in")
            found += [(path, number, text) for number, text in problems]
    for path, number, text in found:
        print(f"{path.relative_to(root)}:{number}: {text}")
    if found:
        print(f"{len(found)} include(s) climb the folder order (see README.md, Layout)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
