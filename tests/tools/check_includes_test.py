#!/usr/bin/env python3
"""The include-direction check on fixture trees: a tree whose includes all point
down passes; each kind of wrong-way include, added alone, fails and is named with
its file, line and rule."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_includes.py")

# Every allowed direction once: down the layers, down the rooms, the top of
# src/game and its bench over every room, tests through generic helpers and their
# own fixtures; commented-out includes do not count.
CLEAN = {
    "src/engine/core/a.hpp": ["#pragma once", "#include <vector>", '#include "engine/core/b.hpp"',
                              '// #include "game/puzzle/z.hpp"', '/* #include "platform/p.hpp" */',
                              "/*", '#include "game/shared/s.hpp"', "*/"],
    "src/engine/core/b.hpp": ["#pragma once"],
    "src/platform/p.hpp": ['#include "engine/core/a.hpp"'],
    "src/game/shared/s.hpp": ['#include "platform/p.hpp"', '#include "game/shared/s2.hpp"'],
    "src/game/shared/s2.hpp": ["#pragma once"],
    "src/game/kit/progress/pr.hpp": ['#include "game/shared/s.hpp"'],
    "src/game/ads/crosspromo/c.hpp": ['#include "game/kit/progress/pr.hpp"'],
    "src/game/ads/mediation/m.hpp": ['#include "game/ads/crosspromo/c.hpp"'],
    "src/game/kit/flow/f.hpp": ['#include "game/ads/mediation/m.hpp"'],
    "src/game/kit/flow/f.cpp": ['#include "f.hpp"', '#include "game/kit/progress/pr.hpp"'],
    "src/game/puzzle/z.hpp": ['#include "game/kit/flow/f.hpp"', '#include "engine/core/b.hpp"'],
    "src/game/game_components.hpp": ['#include "game/puzzle/z.hpp"'],
    "src/game/bench/bench.cpp": ['#include "game/game_components.hpp"', '#include "game/shared/s.hpp"'],
    "src/main.cpp": ['#include "game/game_components.hpp"'],
    "tests/support/temp_dir.hpp": ["#include <filesystem>"],
    "tests/support/engine_helper.hpp": ['#include "support/temp_dir.hpp"', '#include "engine/core/a.hpp"'],
    "tests/support/kit_world.hpp": ['#include "support/temp_dir.hpp"', '#include "game/kit/flow/f.hpp"'],
    "tests/engine/core/fixture.hpp": ['#include "engine/core/b.hpp"'],
    "tests/engine/core/a_test.cpp": ['#include "engine/core/a.hpp"', '#include "fixture.hpp"',
                                     '#include "support/engine_helper.hpp"'],
    "tests/platform/p_test.cpp": ['#include "platform/p.hpp"', '#include "support/temp_dir.hpp"'],
    "tests/game/g_test.cpp": ['#include "support/kit_world.hpp"', '#include "game/puzzle/z.hpp"'],
    "bench/b_bench.cpp": ['#include "game/game_components.hpp"'],
}

ENGINE_RULE = "src/engine includes nothing from src/platform or src/game"
TESTS_ENGINE_RULE = "tests/engine includes only engine headers (and generic tests/support helpers)"
TESTS_PLATFORM_RULE = "tests/platform includes nothing from src/game"

# (file, the wrong-way include appended to it, what the report must say after it)
WRONG = [
    ("src/engine/core/a.hpp", '#include "platform/p.hpp"', ENGINE_RULE),
    ("src/engine/core/b.hpp", '#include "game/kit/flow/f.hpp"', ENGINE_RULE),
    ("src/engine/core/b.hpp", "#include <game/puzzle/z.hpp>", ENGINE_RULE),
    ("src/engine/core/b.hpp", '#include "../../game/shared/s.hpp"', ENGINE_RULE),
    ("src/platform/p.hpp", '#include "game/shared/s.hpp"', "src/platform includes nothing from src/game"),
    ("src/game/shared/s2.hpp", '#include "game/ads/crosspromo/c.hpp"',
     "src/game/shared may include only its own room and lower ones (lower: none); "
     "src/game/ads/crosspromo is above it"),
    ("src/game/kit/progress/pr.hpp", '#include "game/kit/flow/f.hpp"', "src/game/kit/flow is above it"),
    ("src/game/kit/progress/pr.hpp", '#include "game/ads/mediation/m.hpp"', "src/game/ads/mediation is above it"),
    ("src/game/ads/mediation/m.hpp", '#include "game/kit/flow/f.hpp"', "src/game/kit/flow is above it"),
    ("src/game/kit/flow/f.cpp", '#include "game/puzzle/z.hpp"',
     "src/game/kit/flow may include only its own room and lower ones (lower: shared, kit/progress, "
     "ads/crosspromo, ads/mediation); src/game/puzzle is above it"),
    ("src/game/puzzle/z.hpp", '#include "game/game_components.hpp"', "the top of src/game is above it"),
    ("src/game/puzzle/z.hpp", '#include "game/bench/bench.cpp"', "the top of src/game is above it"),
    ("tests/engine/core/a_test.cpp", '#include "game/shared/s.hpp"', TESTS_ENGINE_RULE),
    ("tests/engine/core/a_test.cpp", '#include "platform/p.hpp"', TESTS_ENGINE_RULE),
    ("tests/engine/core/a_test.cpp", '#include "support/kit_world.hpp"',
     TESTS_ENGINE_RULE + " (tests/support/kit_world.hpp reaches src/game/kit/flow/f.hpp)"),
    ("tests/platform/p_test.cpp", '#include "game/puzzle/z.hpp"', TESTS_PLATFORM_RULE),
    ("tests/platform/p_test.cpp", '#include "support/kit_world.hpp"',
     TESTS_PLATFORM_RULE + " (tests/support/kit_world.hpp reaches src/game/kit/flow/f.hpp)"),
]


def check(tree):
    with tempfile.TemporaryDirectory() as root:
        for rel, lines in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write("\n".join(lines) + "\n")
        return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


def reported(run):
    return [line for line in run.stdout.splitlines() if not line.startswith("check_includes: ")]


class CheckIncludes(unittest.TestCase):
    def test_a_tree_whose_includes_all_point_down_passes(self):
        run = check(CLEAN)
        self.assertEqual(reported(run), [])
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn(f"check_includes: {len(CLEAN)} files, 0 wrong-way includes", run.stdout)

    def test_each_wrong_way_include_is_named_with_its_line_and_rule(self):
        for path, include, rule in WRONG:
            with self.subTest(path=path, include=include):
                tree = dict(CLEAN)
                tree[path] = CLEAN[path] + [include]
                run = check(tree)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(len(reported(run)), 1, run.stdout)
                line = reported(run)[0]
                self.assertTrue(line.startswith(f"{path}:{len(tree[path])}: {include}: "), line)
                self.assertTrue(line.endswith(rule), line)

    def test_a_game_file_in_no_room_is_reported(self):
        tree = dict(CLEAN, **{"src/game/kit/loose.hpp": ['#include "game/shared/s.hpp"']})
        run = check(tree)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertEqual(len(reported(run)), 1, run.stdout)
        self.assertTrue(reported(run)[0].startswith("src/game/kit/loose.hpp: in no room of GAME_ROOMS"), run.stdout)


if __name__ == "__main__":
    unittest.main()
