#!/usr/bin/env python3
"""Checks that includes point only down the layers: src/engine below src/platform
below src/game, and inside src/game the rooms in the order of GAME_ROOMS; tests of
the engine and of the platform reach no higher than what they test.

Usage: python3 tools/check_includes.py [--root DIR]
Prints "file:line: #include ...: rule" for each wrong-way include; exits 1 if any.
"""
import argparse
import os
import re
import sys

# Inside src/game the rooms stack in this order, lowest first: a file in a room may
# include its own room and the rooms below it, never one above.
GAME_ROOMS = [
    "shared",
    "kit/progress",
    "ads/crosspromo",
    "ads/mediation",
    "kit/flow",
    "puzzle",
]
# Above every room, free to include any of them: the files directly in src/game/
# (game_components.*, game_scenes.*) and these folders of src/game.
GAME_ON_TOP = ["bench"]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["src", "tests", "bench", "fuzz"]
EXTENSIONS = (".cpp", ".cc", ".cxx", ".c", ".hpp", ".hh", ".hxx", ".h", ".inl", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Ranks: a file may include files of its own rank and below.
ENGINE, PLATFORM, GAME = 0, 1, 2
TOP = GAME + len(GAME_ROOMS)  # the top of src/game
NOTHING = -1  # a file that includes nothing of src/

# Test folders held to a rank: (folder, highest rank it may reach, the rule).
TEST_LIMITS = [
    ("tests/engine", ENGINE, "tests/engine includes only engine headers (and generic tests/support helpers)"),
    ("tests/platform", PLATFORM, "tests/platform includes nothing from src/game"),
]


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def game_place(path):
    """(rank, room) of a file in src/game; room None for the top, rank None for a
    file in no room."""
    rel = path[len("src/game/"):]
    if "/" not in rel or any(under(rel, f) for f in GAME_ON_TOP):
        return TOP, None
    for i, room in sorted(enumerate(GAME_ROOMS), key=lambda e: -len(e[1])):
        if under(rel, room):
            return GAME + i, room
    return None, None


def src_rank(path):
    """Rank of a file under src/ (None: not in a layer, e.g. src/main.cpp)."""
    if under(path, "src/engine"):
        return ENGINE
    if under(path, "src/platform"):
        return PLATFORM
    if under(path, "src/game"):
        rank, _ = game_place(path)
        return TOP if rank is None else rank
    return None


def describe(rank):
    if rank == ENGINE:
        return "src/engine"
    if rank == PLATFORM:
        return "src/platform"
    if rank == TOP:
        return "the top of src/game"
    return "src/game/" + GAME_ROOMS[rank - GAME]


class Tree:
    def __init__(self, root):
        self.root = root
        self.includes = {}  # path -> [(line, spelled, resolved path or None)]
        self.reach_cache = {}
        for folder in FOLDERS:
            for dirpath, dirnames, names in os.walk(os.path.join(root, folder)):
                dirnames.sort()
                for n in sorted(names):
                    if n.endswith(EXTENSIONS):
                        rel = os.path.relpath(os.path.join(dirpath, n), root).replace(os.sep, "/")
                        self.includes[rel] = self.scan(rel)

    def scan(self, path):
        out = []
        in_comment = False
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                # Drop block comments, so a commented-out include does not count.
                code = ""
                while line:
                    if in_comment:
                        end = line.find("*/")
                        if end < 0:
                            line = ""
                        else:
                            line, in_comment = line[end + 2:], False
                    else:
                        start = line.find("/*")
                        if start < 0:
                            code, line = code + line, ""
                        else:
                            code, line, in_comment = code + line[:start], line[start + 2:], True
                m = INCLUDE.match(code)
                if m:
                    spelled = m.group(1) + m.group(2) + (">" if m.group(1) == "<" else '"')
                    out.append((number, spelled, self.resolve(path, m.group(1), m.group(2))))
        return out

    def resolve(self, path, kind, name):
        """The repository file an include names, as the build's include folders find
        it; None for a library header."""
        roots = ["tests", "src"] if under(path, "tests") else ["src"]
        candidates = ([os.path.dirname(path)] if kind == '"' else []) + roots
        for base in candidates:
            p = os.path.normpath(os.path.join(base, name)).replace(os.sep, "/")
            if not p.startswith("../") and os.path.isfile(os.path.join(self.root, p)):
                return p
        # A missing header still names its layer by its spelling.
        if name.split("/")[0] in ("engine", "platform", "game"):
            return "src/" + name
        return None

    def reach(self, path, seen=()):
        """(highest rank, the src/ file of that rank) that a file outside src/
        includes, directly or through other files outside src/."""
        if path in self.reach_cache:
            return self.reach_cache[path]
        best = (NOTHING, None)
        for _, _, target in self.includes.get(path, []):
            if target is None or target in seen:
                continue
            if under(target, "src"):
                rank = src_rank(target)
                found = (rank, target) if rank is not None else (NOTHING, None)
            else:
                found = self.reach(target, seen + (path,))
            if found[0] > best[0]:
                best = found
        if not seen:
            self.reach_cache[path] = best
        return best

    def problems(self):
        out = []
        for path in sorted(self.includes):
            if under(path, "src/game"):
                rank, _ = game_place(path)
                if rank is None:
                    out.append(f"{path}: in no room of GAME_ROOMS (tools/check_includes.py): move it into a "
                               "room or add its folder to the table")
                    continue
            for line, spelled, target in self.includes[path]:
                rule = self.broken_rule(path, target)
                if rule:
                    out.append(f"{path}:{line}: #include {spelled}: {rule}")
        return out

    def broken_rule(self, path, target):
        if target is None:
            return None
        if under(path, "src"):
            own = src_rank(path)
            if own is None or not under(target, "src"):
                return None if own is None else f"{describe(own)} includes nothing outside src/"
            theirs = src_rank(target)
            if theirs is None or theirs <= own:
                return None
            if own == ENGINE:
                return "src/engine includes nothing from src/platform or src/game"
            if own == PLATFORM:
                return "src/platform includes nothing from src/game"
            if under(target, "src/game") and game_place(target)[0] is None:
                return f"{target} is in no room of GAME_ROOMS"
            lower = ", ".join(GAME_ROOMS[: own - GAME]) or "none"
            return (f"{describe(own)} may include only its own room and lower ones (lower: {lower}); "
                    f"{describe(theirs)} is above it")
        for folder, limit, rule in TEST_LIMITS:
            if not under(path, folder):
                continue
            if under(target, folder):
                return None  # checked as a file of its own
            if under(target, "src"):
                rank, via = src_rank(target), None
            else:
                rank, via = self.reach(target)
            if rank is not None and rank > limit:
                return rule + (f" ({target} reaches {via})" if via else "")
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT, help="repository root (default: this repository)")
    tree = Tree(os.path.abspath(parser.parse_args().root))
    problems = tree.problems()
    for line in problems:
        print(line)
    print(f"check_includes: {len(tree.includes)} files, {len(problems)} wrong-way includes")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
