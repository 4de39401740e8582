#!/usr/bin/env python3
"""Checks that every C++ source and header under src/, tests/, bench/, fuzz/ and
tools/devbackend/ is formatted as .clang-format says (clang-format --dry-run
-Werror), naming each file that is not.

Usage: python3 tools/check_format.py [--root DIR] [--clang-format PROGRAM]
Exits 1 if any file is unformatted, 2 if clang-format itself could not run.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A folder that does not exist is skipped; tools/ holds Python generators besides
# the sample backend's C++.
FOLDERS = ["src", "tests", "bench", "fuzz", "tools/devbackend"]
EXTENSIONS = (".cpp", ".cc", ".cxx", ".c", ".hpp", ".hh", ".hxx", ".h", ".inl", ".ipp")
# One line a file (--ferror-limit=1): "path:line:column: error: code should be clang-formatted".
VIOLATION = re.compile(r"^(.+?):(\d+):\d+: error: code should be clang-formatted")


def sources(root):
    out = []
    for folder in FOLDERS:
        for dirpath, dirnames, names in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            out += [os.path.relpath(os.path.join(dirpath, n), root) for n in sorted(names) if n.endswith(EXTENSIONS)]
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT, help="repository root (default: this repository)")
    parser.add_argument("--clang-format", default="clang-format", help="the clang-format program")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    files = sources(root)
    if not files:
        print(f"check_format: no C++ files under {', '.join(FOLDERS)} in {root}")
        return 2
    # The style comes from the .clang-format nearest each file, as with `clang-format -i`.
    try:
        run = subprocess.run([args.clang_format, "--dry-run", "-Werror", "--ferror-limit=1", "--style=file"] + files,
                             cwd=root, capture_output=True, text=True)
    except FileNotFoundError:
        print(f"check_format: {args.clang_format} not found: run scripts/setup")
        return 2
    unformatted = {}
    for line in run.stderr.splitlines():
        m = VIOLATION.match(line)
        if m:
            unformatted.setdefault(m.group(1), m.group(2))
    if run.returncode != 0 and not unformatted:
        print(f"check_format: clang-format failed (exit {run.returncode}):\n{run.stderr.strip()}")
        return 2

    for path, line in sorted(unformatted.items()):
        print(f"check_format: {path}:{line}: not formatted: run clang-format -i {path}")
    print(f"check_format: {len(files)} files checked, {len(unformatted)} not formatted")
    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main())
