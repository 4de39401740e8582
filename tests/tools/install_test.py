#!/usr/bin/env python3
"""The installed game and its Debian package, from a build folder of this checkout.

InstalledGame: `cmake --install` into a temporary prefix, the tree moved elsewhere,
then the moved binary run headless to the main menu with a fresh data folder, no
resource variable, and (where the system allows a private mount namespace) the
checkout and the build folder hidden under empty mounts, so only the moved tree
can serve it. The binaries carry no path of the checkout or the build folder.

DebianPackage: CPack's .deb holds the game, its resources, desktop entry and icon
under /usr and nothing else; its dependencies name the runtime package of every
library the binary links and no -dev package; the unpacked package runs too.

Environment (set by tests/install_checks.cmake): PS_BUILD_DIR, PS_SOURCE_DIR,
PS_CMAKE, PS_CPACK, PS_CXX_FLAGS (the build's flags: a sanitizer build keeps its
source locations, so the path check is for the others).
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.path.realpath(os.environ.get("PS_BUILD_DIR", ""))
SOURCE = os.path.realpath(os.environ.get("PS_SOURCE_DIR", ""))
CMAKE = os.environ.get("PS_CMAKE", "cmake")
CPACK = os.environ.get("PS_CPACK", "cpack")

RESOURCES_UNDER = os.path.join("share", "perfect-spot", "resources")
# Beside the game itself, what a desktop needs to list and start it.
DESKTOP_FILES = [
    os.path.join("share", "applications", "perfect-spot.desktop"),
    os.path.join("share", "icons", "hicolor", "256x256", "apps", "perfect-spot.png"),
]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=kw.pop("timeout", 240), **kw)


def files_under(folder):
    out = set()
    for dirpath, _, names in os.walk(folder):
        for name in names:
            out.add(os.path.relpath(os.path.join(dirpath, name), folder))
    return out


def source_resources():
    return files_under(os.path.join(SOURCE, "resources"))


def can_hide_folders():
    return run(["unshare", "-rm", "true"], timeout=30).returncode == 0 if shutil.which("unshare") else False


def play_to_main_menu(binary, scratch):
    """Runs `binary` headless for five seconds of game time with a fresh data
    folder, from `scratch`, with the checkout and the build folder hidden where the
    system allows it. Returns (completed process, data folder, hidden)."""
    data = os.path.join(scratch, "data")
    home = os.path.join(scratch, "home")
    os.makedirs(home, exist_ok=True)
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("PERFECT_SPOT_") and k not in ("XDG_DATA_HOME", "PS_BUILD_DIR", "PS_SOURCE_DIR")}
    env.update({"HOME": home, "PERFECT_SPOT_OFFLINE": "1", "PERFECT_SPOT_LOOPBACK_ONLY": "1",
                "SDL_AUDIODRIVER": "dummy"})
    game = [binary, "--headless", "--frames", "300", "--strict", "--offline", "--data-dir", data]
    hidden = can_hide_folders()
    if hidden:
        # The build folder first: inside the checkout it is gone once that is covered.
        mounts = " && ".join("mount -t tmpfs none '%s'" % p for p in (BUILD, SOURCE))
        cmd = ["unshare", "-rm", "sh", "-c", mounts + ' && exec "$@"', "sh"] + game
    else:
        cmd = game
    return run(cmd, cwd=scratch, env=env), data, hidden


class GameRun:
    def assert_reaches_main_menu(self, binary, resources, scratch):
        result, data, hidden = play_to_main_menu(binary, scratch)
        out = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, out)
        self.assertIn("resources from '%s'" % resources, out)
        # The main menu's set-up asks for its banner; the run logged no error.
        self.assertIn("Placement Name : MainMenu", out)
        self.assertIn("last scene 'GamePlay', 0 errors", out)
        self.assertTrue(os.path.isfile(os.path.join(data, "SavedGame.json")), out)
        if not hidden:
            print("note: no private mount namespace here; the checkout stayed visible to the run")


class InstalledGame(unittest.TestCase, GameRun):
    def test_a_moved_install_runs_to_the_main_menu_on_its_own(self):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = os.path.realpath(scratch)  # the game names its folder by its real path
            first = os.path.join(scratch, "first")
            result = run([CMAKE, "--install", BUILD, "--prefix", first])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            moved = os.path.join(scratch, "elsewhere", "game")
            shutil.move(first, moved)

            tree = files_under(moved)
            expected = {os.path.join("bin", "perfect-spot"), *DESKTOP_FILES}
            expected |= {os.path.join(RESOURCES_UNDER, f) for f in source_resources()}
            self.assertEqual(expected - tree, set(), "missing from the installed tree")
            # Only the game: no test, benchmark or sample backend binary.
            self.assertEqual(sorted(os.listdir(os.path.join(moved, "bin"))), ["perfect-spot"])
            desktop = os.path.join(moved, DESKTOP_FILES[0])
            check = run(["desktop-file-validate", desktop])
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

            binary = os.path.join(moved, "bin", "perfect-spot")
            self.assert_reaches_main_menu(binary, os.path.join(moved, RESOURCES_UNDER), scratch)

    def test_the_game_binary_names_neither_the_checkout_nor_the_build_folder(self):
        if "-fsanitize" in os.environ.get("PS_CXX_FLAGS", ""):
            self.skipTest("sanitizer builds keep absolute source locations for their reports")
        with open(os.path.join(BUILD, "perfect-spot"), "rb") as f:
            content = f.read()
        for folder in (SOURCE, BUILD):
            self.assertNotIn(folder.encode(), content, folder)


def deb_depends(deb):
    field = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    names = set()
    for entry in field.split(","):
        for alternative in entry.split("|"):
            name = re.sub(r"\(.*?\)", "", alternative).strip()
            if name:
                names.add(name.split(":")[0])
    return names


def linked_packages(binary):
    """The Debian package of every library the binary links directly."""
    needed = re.findall(r"NEEDED\s+(\S+)", run(["objdump", "-p", binary]).stdout)
    resolved = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", binary]).stdout, re.M))
    packages = {}
    for lib in needed:
        path = resolved.get(lib)
        if path is None:
            packages[lib] = None
            continue
        owner = run(["dpkg", "-S", os.path.realpath(path)])
        if owner.returncode != 0:
            owner = run(["dpkg", "-S", path])
        packages[lib] = owner.stdout.split(":")[0] if owner.returncode == 0 else None
    return packages


class DebianPackage(unittest.TestCase, GameRun):
    @classmethod
    def setUpClass(cls):
        cls.scratch = os.path.realpath(tempfile.mkdtemp())
        result = run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.scratch])
        debs = [f for f in os.listdir(cls.scratch) if f.endswith(".deb")]
        if result.returncode != 0 or len(debs) != 1:
            raise AssertionError("cpack made no single .deb:\n" + result.stdout + result.stderr)
        cls.deb = os.path.join(cls.scratch, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_it_holds_the_game_under_usr_and_nothing_else(self):
        # Mode, owner, size, date, time, then the path, which may hold spaces.
        entries = [line.split(None, 5) for line in run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()]
        self.assertTrue(entries)
        self.assertEqual([e[5] for e in entries if not e[5].startswith("./usr/")], [])
        files = {e[5][len("./usr/"):] for e in entries if not e[0].startswith("d")}
        expected = {os.path.join("bin", "perfect-spot"), *DESKTOP_FILES}
        expected |= {os.path.join(RESOURCES_UNDER, f) for f in source_resources()}
        self.assertEqual(expected - files, set(), "missing from the package")
        self.assertEqual([f for f in files if f.startswith("bin/")], ["bin/perfect-spot"])
        fields = {k: run(["dpkg-deb", "-f", self.deb, k]).stdout.strip() for k in ("Package", "Section")}
        self.assertEqual(fields, {"Package": "perfect-spot", "Section": "games"})

    def test_its_dependencies_are_the_runtime_packages_the_game_links(self):
        depends = deb_depends(self.deb)
        self.assertEqual([d for d in depends if d.endswith("-dev")], [], depends)
        for lib, package in linked_packages(os.path.join(BUILD, "perfect-spot")).items():
            self.assertIsNotNone(package, "no installed package holds " + lib)
            self.assertIn(package, depends, lib)
        # Opened at run time rather than linked, so added by hand.
        self.assertTrue({"libgles2", "fonts-dejavu-core", "libcurl4", "libsdl2-mixer-2.0-0"} <= depends, depends)
        for lib in ("libavformat", "libavcodec", "libswscale", "libavutil"):
            self.assertTrue(any(re.fullmatch(lib + r"[0-9]+", d) for d in depends), (lib, depends))

    def test_the_unpacked_package_runs_to_the_main_menu(self):
        root = os.path.join(self.scratch, "unpacked")
        result = run(["dpkg-deb", "-x", self.deb, root])
        self.assertEqual(result.returncode, 0, result.stderr)
        usr = os.path.join(root, "usr")
        self.assert_reaches_main_menu(os.path.join(usr, "bin", "perfect-spot"), os.path.join(usr, RESOURCES_UNDER),
                                      self.scratch)


if __name__ == "__main__":
    unittest.main()
