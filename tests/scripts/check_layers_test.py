#!/usr/bin/python3
# scripts/check-layers run on a scratch copy of the tree's sources into which one include is added that closes a
# circle: between files of one folder (directly, or through a third file) and between the folders of modules/. Each
# added include must stop it, naming the circle and the line that closes it; the copy as it is must pass.
#   tests/scripts/check_layers_test.py        (scripts/test runs it after scripts/check-layers)
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHECKED = ("configurator", "platform", "modules", "installer")


class ScratchTree:
    """A copy of the checker and of the folders it reads, in a folder of its own."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="check-layers-")
        os.makedirs(os.path.join(self.folder, "scripts"))
        shutil.copy2(os.path.join(ROOT, "scripts", "check-layers"), os.path.join(self.folder, "scripts"))
        for top in CHECKED:
            shutil.copytree(os.path.join(ROOT, top), os.path.join(self.folder, top))

    def remove(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def includes(self, name, spelled):
        with open(self.path(name), encoding="utf-8") as f:
            return f'#include "{spelled}"' in f.read()

    def add_include(self, name, spelled):
        """Appends the include as the file's last line; its line number."""
        with open(self.path(name), encoding="utf-8") as f:
            lines = f.read().splitlines()
        lines.append(f'#include "{spelled}"')
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return len(lines)

    def check(self):
        run = subprocess.run(
            ["/usr/bin/python3", self.path(os.path.join("scripts", "check-layers"))],
            capture_output=True,
            text=True,
        )
        return run.returncode, run.stdout + run.stderr


class CheckLayersStopsCircles(unittest.TestCase):
    def test_the_copy_as_it_is_passes(self):
        tree = ScratchTree()
        self.addCleanup(tree.remove)
        status, output = tree.check()
        self.assertEqual(status, 0, output)

    def test_an_include_that_closes_a_circle_stops_it(self):
        # (what the case is, the includes already there that the added one closes a circle with, the file the
        # include is added to, how it is spelled, the circle the checker must name)
        cases = [
            (
                "two files of installer/",
                [("installer/ComponentInstallation.h", "installer/Switches.h")],
                "installer/Switches.h",
                "installer/ComponentInstallation.h",
                "installer/: files include each other in a cycle: ComponentInstallation.h, Switches.h",
            ),
            (
                "three files of modules/norik/, spelled beside each other",
                [("modules/norik/mainClass.h", "DumpManager.h"), ("modules/norik/DumpManager.h", "ParamsSaver.h")],
                "modules/norik/ParamsSaver.h",
                "mainClass.h",
                "modules/norik/: files include each other in a cycle: DumpManager.h, ParamsSaver.h, mainClass.h",
            ),
            (
                "three files of configurator/kernel/",
                [
                    ("configurator/kernel/CellBlock.h", "kernel/RowTagOrder.h"),
                    ("configurator/kernel/RowTagOrder.h", "kernel/RowTag.h"),
                ],
                "configurator/kernel/RowTag.h",
                "kernel/CellBlock.h",
                "configurator/kernel/: files include each other in a cycle: CellBlock.h, RowTag.h, RowTagOrder.h",
            ),
            (
                "a file that includes itself",
                [],
                "platform/text/Variant.h",
                "platform/text/Variant.h",
                "platform/text/: files include each other in a cycle: Variant.h",
            ),
            (
                "modules/common including a header of modules/norik, which includes modules/common",
                [("modules/norik/TSignal.h", "modules/common/DAppAlg.h")],
                "modules/common/DAppAlg.h",
                "modules/norik/NorikCommon.h",
                "modules/: folders include each other in a cycle: common, norik",
            ),
        ]
        for what, already, name, spelled, circle in cases:
            with self.subTest(what):
                tree = ScratchTree()
                try:
                    for including, included in already:
                        self.assertTrue(tree.includes(including, included), f"{including} no longer includes {included}")
                    line = tree.add_include(name, spelled)
                    status, output = tree.check()
                    self.assertEqual(status, 1, output)
                    self.assertIn(circle, output)
                    self.assertIn(f"({name}:{line})", output)
                finally:
                    tree.remove()


if __name__ == "__main__":
    unittest.main()
