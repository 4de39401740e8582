#!/usr/bin/env python3
"""The format check passes a formatted fixture tree and fails one with unformatted
files, naming each of them (and its first bad line) and no other file."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_format.py")
CLANG_FORMAT = os.environ.get("CLANG_FORMAT", "clang-format")

FORMATTED = "// A formatted file.\n#pragma once\n\nint answer() { return 42; }\n"
UNFORMATTED = "// Not formatted from line 3 on.\n#pragma once\nint  answer( ){return 42;}\n"

CLEAN = {
    "src/engine/core/ok.hpp": FORMATTED,
    "tests/engine/ok_test.cpp": FORMATTED,
    "bench/ok_bench.cc": FORMATTED,
    "tools/devbackend/ok.cpp": FORMATTED,
    "tools/outside.cpp": UNFORMATTED,  # not a checked folder
    "src/notes.txt": UNFORMATTED,      # not C++
}
BROKEN = dict(CLEAN, **{
    "src/game/puzzle/bad.hpp": UNFORMATTED,
    "fuzz/bad_fuzz.cpp": UNFORMATTED,
    "tools/devbackend/bad.hpp": UNFORMATTED,
})


def run_on(tree):
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(os.path.join(ROOT, ".clang-format"), root)
        for rel, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, CHECK, "--root", root, "--clang-format", CLANG_FORMAT],
                              capture_output=True, text=True)


class CheckFormat(unittest.TestCase):
    def test_a_formatted_tree_passes(self):
        run = run_on(CLEAN)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn("4 files checked, 0 not formatted", run.stdout)

    def test_names_each_unformatted_file_and_only_those(self):
        run = run_on(BROKEN)
        self.assertEqual(run.returncode, 1, run.stdout)
        named = [line for line in run.stdout.splitlines() if "not formatted:" in line]
        self.assertEqual(named, [
            "check_format: fuzz/bad_fuzz.cpp:3: not formatted: run clang-format -i fuzz/bad_fuzz.cpp",
            "check_format: src/game/puzzle/bad.hpp:3: not formatted: run clang-format -i src/game/puzzle/bad.hpp",
            "check_format: tools/devbackend/bad.hpp:3: not formatted: run clang-format -i tools/devbackend/bad.hpp",
        ])

    def test_a_missing_clang_format_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src"))
            with open(os.path.join(root, "src", "a.cpp"), "w") as f:
                f.write(FORMATTED)
            run = subprocess.run([sys.executable, CHECK, "--root", root, "--clang-format",
                                  os.path.join(root, "no-such-clang-format")], capture_output=True, text=True)
        self.assertEqual(run.returncode, 2, run.stdout)
        self.assertIn("not found", run.stdout)


if __name__ == "__main__":
    unittest.main()
