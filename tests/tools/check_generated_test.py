#!/usr/bin/env python3
"""The generated-resources check fails on a hand-edited, a corrupted and a missing
generated file (in a copy of resources/), naming each, and on nothing else."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "tools", "check_generated.py")


def hand_edit(path):
    with open(path) as f:
        text = f.read()
    assert '"Perfect Spot"' in text
    with open(path, "w") as f:
        f.write(text.replace('"Perfect Spot"', '"Perfect Spot!"', 1))


def flip_last_byte(path):
    with open(path, "r+b") as f:
        f.seek(-1, os.SEEK_END)
        last = f.read(1)
        f.seek(-1, os.SEEK_END)
        f.write(bytes([last[0] ^ 0xFF]))


# (file inside resources/, what is done to it, what the report must say about it)
FAULTS = [
    ("scenes/SplashScreen.json", hand_edit, "differs from what tools/scene_parts/shell_screens.py writes (first at line"),
    ("Levels/UI/Heart.png", flip_last_byte, "differs from what tools/make_levels.py writes (first at byte"),
    ("Quorlin/Panels/Store.json", os.remove, "is missing (tools/scene_parts/store.py writes it)"),
]


class CheckGenerated(unittest.TestCase):
    def test_names_each_changed_or_missing_file_and_only_those(self):
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "resources")
            shutil.copytree(os.path.join(ROOT, "resources"), copy)
            for rel, fault, _ in FAULTS:
                fault(os.path.join(copy, rel))
            run = subprocess.run([sys.executable, CHECK, "--against", copy], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        problems = [line for line in run.stdout.splitlines() if " compared, " not in line]
        for rel, _, expected in FAULTS:
            with self.subTest(rel):
                self.assertTrue(any(rel in line and expected in line for line in problems), run.stdout)
        self.assertEqual(len(problems), len(FAULTS), run.stdout)
        self.assertIn(f"{len(FAULTS)} problems", run.stdout)


if __name__ == "__main__":
    unittest.main()
