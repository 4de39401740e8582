#!/usr/bin/env python3
"""Checks that the committed generated resources are what their generators write:
runs every generator into a temporary folder and compares each file it wrote with
resources/ (the sample backend's fixture generators with their fixture folder), so a
hand edit of a generated file (or output left uncommitted) fails.

Usage: python3 tools/check_generated.py [--against DIR]   (DIR default: resources/)
Prints one line per file that differs or is missing; exits 1 if there is any.
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESOURCES = os.path.join(ROOT, "resources")
NEWLINE = b"\n"

# Every generator of committed files, each given the output folder as its one
# argument, in this order: make_levels embeds the main menu panel that
# shell_screens writes into the same folder. The sounds are compared too: sox in
# repeatable mode (-R) fixes its dither and the OGG stream's serial number, so two
# runs give the same bytes.
GENERATORS = [
    [sys.executable, "tools/scene_parts/icons.py"],
    [sys.executable, "tools/scene_parts/shell_screens.py"],
    [sys.executable, "tools/scene_parts/selection.py"],
    [sys.executable, "tools/scene_parts/store.py"],
    [sys.executable, "tools/scene_parts/consent_dialogue.py"],
    [sys.executable, "tools/scene_parts/house_ads.py"],
    [sys.executable, "tools/make_levels.py"],
    ["bash", "tools/make_sounds.sh"],
]
# Generators of the sample backend's fixtures, each compared with its own folder
# (whatever --against names): the house-ad creatives, which ImageMagick and ffmpeg
# write without timestamps and single-threaded, so reruns give the same bytes.
FIXTURE_GENERATORS = [
    (["bash", "tools/devbackend/make_creatives.sh"], "tools/devbackend/fixtures"),
]


def files_under(folder):
    out = {}
    for dirpath, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(dirpath, name)
            out[os.path.relpath(path, folder)] = path
    return out


def stamps(folder):
    """What changes when a file is written: size and modification time."""
    result = {}
    for rel, path in files_under(folder).items():
        st = os.stat(path)
        result[rel] = (st.st_size, st.st_mtime_ns)
    return result


def first_difference(a, b):
    """Where two files first differ, as 'line N' for text, else 'byte N'."""
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            break
    else:
        i = min(len(a), len(b))
    if b"\0" in a[:8192] or b"\0" in b[:8192]:
        return f"byte {i}"
    return f"line {a[:i].count(NEWLINE) + 1}"


def generate(out, generators=None):
    """Runs the generators (default: GENERATORS) into `out`; returns {relative path:
    generator} and the problems (a generator that failed)."""
    written, problems = {}, []
    for command in GENERATORS if generators is None else generators:
        name = command[-1]
        before = stamps(out)
        run = subprocess.run(command + [out], cwd=ROOT, capture_output=True, text=True)
        if run.returncode != 0:
            problems.append(f"{name} failed (exit {run.returncode}): {run.stderr.strip() or run.stdout.strip()}")
            continue
        after = stamps(out)
        changed = [rel for rel, stamp in after.items() if before.get(rel) != stamp]
        if not changed:
            problems.append(f"{name} wrote nothing into {out}")
        for rel in changed:
            written[rel] = name
    return written, problems


def compare(out, against, written):
    problems = []
    for rel in sorted(written):
        committed = os.path.join(against, rel)
        shown = os.path.relpath(committed, ROOT) if committed.startswith(ROOT + os.sep) else committed
        if not os.path.isfile(committed):
            problems.append(f"{shown} is missing ({written[rel]} writes it)")
            continue
        with open(os.path.join(out, rel), "rb") as f:
            fresh = f.read()
        with open(committed, "rb") as f:
            kept = f.read()
        if fresh != kept:
            problems.append(f"{shown} differs from what {written[rel]} writes (first at "
                            f"{first_difference(kept, fresh)}): edit the generator, not the file, and run it again")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--against", default=RESOURCES, help="folder to compare with (default: resources/)")
    against = os.path.abspath(parser.parse_args().against)

    resources_before = stamps(RESOURCES)
    with tempfile.TemporaryDirectory(prefix="check_generated.") as out:
        written, problems = generate(out)
        problems += compare(out, against, written)
    # A generator that ignored its argument would have written into resources/ and
    # compared nothing: catch that too.
    touched = sorted(rel for rel, stamp in stamps(RESOURCES).items() if resources_before.get(rel) != stamp)
    problems += [f"resources/{rel} was rewritten in place: a generator ignored its output folder" for rel in touched]

    for command, folder in FIXTURE_GENERATORS:
        committed = os.path.join(ROOT, folder)
        before = stamps(committed)
        with tempfile.TemporaryDirectory(prefix="check_generated.") as out:
            fixtures, failed = generate(out, [command])
            problems += failed + compare(out, committed, fixtures)
        written.update({os.path.join(folder, rel): name for rel, name in fixtures.items()})
        touched = sorted(rel for rel, stamp in stamps(committed).items() if before.get(rel) != stamp)
        problems += [f"{folder}/{rel} was rewritten in place: a generator ignored its output folder"
                     for rel in touched]

    for line in problems:
        print(f"check_generated: {line}")
    print(f"check_generated: {len(written)} generated files compared, {len(problems)} problems")
    return 1 if problems or not written else 0


if __name__ == "__main__":
    sys.exit(main())
