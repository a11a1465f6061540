#!/usr/bin/env python3
"""The package check rejects a package whose executable lacks its application manifest or whose manifest
says the wrong thing: each case is the built package with one change made to the executable's bytes, checked
by scripts/check-package as scripts/package runs it (the scene document's decoding is not what these cases
are about, so a program that always succeeds stands in for the scene tests).

    tests/package/check_package_test.py <package.zip>
"""
import importlib.machinery
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-package")
PACKAGE = None


def load_check():
    """scripts/check-package as a module, for its reading of Windows programs."""
    loader = importlib.machinery.SourceFileLoader("check_package", CHECK)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def without_manifest(exe):
    """The executable with its manifest's resource type (24) renumbered, so that nothing finds it: Windows
    looks a manifest up by type 24 and id 1, as the check does."""
    pe = load_check().Pe(exe)
    root = pe.offset(pe.dirs[2][0])
    data = bytearray(exe)
    named, ids = struct.unpack_from("<HH", data, root + 12)
    for i in range(named, named + ids):
        entry = root + 16 + 8 * i
        if struct.unpack_from("<I", data, entry)[0] == 24:
            # 25 is no type Windows defines; the entries stay in order (24 is the highest numbered type here).
            struct.pack_into("<I", data, entry, 25)
            return bytes(data)
    raise ValueError("the executable carries no manifest to take away")


def replaced(old, new):
    def change(exe):
        assert len(old) == len(new), "a change of the same length keeps the executable's layout"
        assert exe.count(old) == 1, "%r stands once in the executable" % old
        return exe.replace(old, new)
    return change


class PackageCheck(unittest.TestCase):
    def check(self, change):
        with zipfile.ZipFile(PACKAGE) as z:
            files = {name: z.read(name) for name in z.namelist()}
        if change:
            files["lumivane.exe"] = change(files["lumivane.exe"])
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "package.zip")
            with zipfile.ZipFile(path, "w") as z:
                for name, data in files.items():
                    z.writestr(name, data)
            return subprocess.run([sys.executable, CHECK, path, "/bin/true"], capture_output=True, text=True)

    def test_the_package_as_built_passes(self):
        run = self.check(None)
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_manifest_that_is_missing_or_says_the_wrong_thing_fails(self):
        cases = [
            ("no manifest", without_manifest, "carries no application manifest"),
            ("awareness in the older settings' namespace",
             replaced(b"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                      b"http://schemas.microsoft.com/SMI/2005/WindowsSettings"),
             "no per-monitor v2 DPI awareness"),
            ("only system-wide awareness before 1607", replaced(b">true/pm<", b">true   <"),
             "no per-monitor DPI awareness for Windows before 10 1607"),
            ("the old common controls", replaced(b'version="6.0.0.0"', b'version="5.8.0.0"'),
             "does not depend on the common controls version 6"),
            ("Windows 10 left out", replaced(b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                             b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9b}"),
             "does not name Windows 10 and 11 as supported"),
            ("another run level", replaced(b'level="asInvoker"', b'level="highestAv"'),
             "does not ask to run as invoker"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                run = self.check(change)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(message, run.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        sys.exit(2)
    PACKAGE = sys.argv.pop(1)
    unittest.main(verbosity=2)
