#!/usr/bin/env python3
"""The analytics report on a small fixture log: it draws a PNG of sensible size and
prints the counts the fixture holds (a level's start counted once although the
scene's start follows it, a line cut short skipped, levels in numeric order); with
no analytics file it refuses and draws nothing."""
import os
import struct
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "analytics_report")
FIXTURE = os.path.join(ROOT, "tests", "tools", "fixtures", "analytics")

EXPECTED = [
    "level 0: starts 1, wins 1, fails 0",
    "level 1: starts 2, wins 1, fails 1",
    "level 2: starts 1, wins 0, fails 1",
    "level 10: starts 1, wins 0, fails 1",
    "scene starts: 5",
    "house ad icon: impressions 2, clicks 0",
    "house ad interstitialvideo: impressions 1, clicks 1",
    "house ad native: impressions 2, clicks 1",
    "house ad video: impressions 1, clicks 0",
]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def run(*args):
    # The tool's own interpreter line picks Debian's python3, where matplotlib is.
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)


class AnalyticsReport(unittest.TestCase):
    def test_draws_the_fixture_and_prints_its_counts(self):
        with tempfile.TemporaryDirectory() as out:
            png = os.path.join(out, "report.png")
            result = run(FIXTURE, png)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertTrue(lines[0].endswith(": 24 events, 1 unreadable lines skipped"), lines[0])
            self.assertEqual(lines[1:], EXPECTED)
            size = png_size(png)
            self.assertIsNotNone(size, "not a PNG")
            width, height = size
            self.assertTrue(1000 <= width <= 3000 and 400 <= height <= 2000, size)
            self.assertGreater(width, height, "two panels side by side")
            self.assertGreater(os.path.getsize(png), 20000, "a picture with something drawn in it")

    def test_without_an_analytics_file_it_refuses_and_draws_nothing(self):
        with tempfile.TemporaryDirectory() as data:
            png = os.path.join(data, "report.png")
            result = run(data, png)
            self.assertEqual(result.returncode, 2)
            self.assertIn("no analytics.jsonl", result.stderr)
            self.assertFalse(os.path.exists(png))
            self.assertEqual(run(data).returncode, 2, "two arguments are needed")


if __name__ == "__main__":
    unittest.main()
