#!/usr/bin/python3
# scripts/check-format run on a scratch copy of itself and the repository's .clang-format, over files written here:
# it passes formatted files, stops on one clang-format would change, and stops when clang-format itself fails (a file
# it cannot read, or a clang-format that ends with an error of its own) rather than passing what it never checked.
#   tests/scripts/check_format_test.py        (scripts/test runs it after scripts/check-format)
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

FORMATTED = "int sum(int a, int b)\n{\n    return a + b;\n}\n"
UNFORMATTED = "int sum( int a,int b ) { return a+b; }\n"


class ScratchTree:
    """The checker and the style in a folder of their own, with the files to check beside them."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="check-format-")
        os.makedirs(os.path.join(self.folder, "scripts"))
        shutil.copy2(os.path.join(ROOT, "scripts", "check-format"), os.path.join(self.folder, "scripts"))
        shutil.copy2(os.path.join(ROOT, ".clang-format"), self.folder)

    def remove(self):
        shutil.rmtree(self.folder)

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)

    def check(self, files, path=None):
        env = dict(os.environ)
        if path:
            env["PATH"] = path + os.pathsep + env["PATH"]
        run = subprocess.run([os.path.join(self.folder, "scripts", "check-format")] + files, capture_output=True,
                             text=True, cwd=self.folder, env=env)
        return run.returncode, run.stdout + run.stderr


class CheckFormatStopsWhatItCannotPass(unittest.TestCase):
    def setUp(self):
        self.tree = ScratchTree()
        self.addCleanup(self.tree.remove)
        self.tree.write("good.cpp", FORMATTED)
        self.tree.write("bad.cpp", UNFORMATTED)

    def test_formatted_files_pass_and_an_unformatted_one_stops_it(self):
        status, output = self.tree.check(["good.cpp"])
        self.assertEqual(status, 0, output)
        self.assertIn("1 files formatted", output)
        status, output = self.tree.check(["good.cpp", "bad.cpp"])
        self.assertEqual(status, 1, output)
        self.assertIn("check-format: bad.cpp is not formatted", output)

    def test_a_failure_of_clang_format_itself_stops_it(self):
        # A file clang-format cannot read: no finding names a line of it.
        status, output = self.tree.check(["good.cpp", "missing.cpp"])
        self.assertEqual(status, 1, output)
        self.assertIn("check-format: clang-format failed", output)
        # A clang-format that fails on everything, with a message of its own and its error status.
        tools = os.path.join(self.tree.folder, "tools")
        os.makedirs(tools)
        fake = os.path.join(tools, "clang-format")
        with open(fake, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\necho 'clang-format: cannot load the style' >&2\nexit 1\n")
        os.chmod(fake, 0o755)
        status, output = self.tree.check(["good.cpp"], path=tools)
        self.assertEqual(status, 1, output)
        self.assertIn("cannot load the style", output)
        self.assertIn("check-format: clang-format failed", output)


if __name__ == "__main__":
    unittest.main()
