#!/usr/bin/python3
# "scripts/fuzz --check" run on a scratch copy of itself, with a cmake and a ninja of this test's own on the path:
# the ninja hands it the compile commands of sources written here, which the real compiler then checks. It passes when
# every source compiles, and exits non-zero when one does not, whichever of them it is.
#   tests/scripts/fuzz_check_test.py        (scripts/test runs it before scripts/fuzz --check)
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

COMPILES = "int answer() { return 42; }\n"
DOES_NOT_COMPILE = "int answer() { return undeclared; }\n"
COMPILER = shutil.which("c++") or "/usr/bin/c++"


class ScratchTree:
    """The script in a folder of its own, the sources it is to check, and the tools that stand in for the build."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="fuzz-check-")
        os.makedirs(os.path.join(self.folder, "scripts"))
        os.makedirs(os.path.join(self.folder, "build", "fuzz"))
        os.makedirs(os.path.join(self.folder, "tools"))
        shutil.copy2(os.path.join(ROOT, "scripts", "fuzz"), os.path.join(self.folder, "scripts"))
        self.tool("cmake", "exit 0")

    def remove(self):
        shutil.rmtree(self.folder)

    def tool(self, name, body):
        path = os.path.join(self.folder, "tools", name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def sources(self, texts):
        """Writes the sources, and a ninja that gives their compile commands as the build would write them."""
        lines = []
        for i, text in enumerate(texts):
            source = os.path.join(self.folder, "source%d.cpp" % i)
            with open(source, "w", encoding="utf-8") as f:
                f.write(text)
            lines.append("/usr/bin/ccache %s -std=c++20 -Werror -MD -MT s%d.o -MF s%d.o.d -o s%d.o -c %s"
                         % (COMPILER, i, i, i, source))
        self.tool("ninja", "cat <<'EOF'\n" + "\n".join(lines) + "\nEOF")

    def check(self):
        env = dict(os.environ, PATH=os.path.join(self.folder, "tools") + os.pathsep + os.environ["PATH"])
        run = subprocess.run([os.path.join(self.folder, "scripts", "fuzz"), "--check"], capture_output=True,
                             text=True, env=env)
        return run.returncode, run.stdout + run.stderr


class FuzzCheckStopsOnASourceThatDoesNotCompile(unittest.TestCase):
    def setUp(self):
        self.tree = ScratchTree()
        self.addCleanup(self.tree.remove)

    def test_sources_that_compile_pass(self):
        # Few enough sources of one set of flags to be checked as they are, and enough to share a precompiled header.
        for count in (2, 5):
            with self.subTest(count=count):
                self.tree.sources([COMPILES] * count)
                status, output = self.tree.check()
                self.assertEqual(status, 0, output)
                self.assertIn("fuzz: the %d sources of the fuzz preset's fuzz targets compile" % count, output)
                # Only checked: nothing is written.
                self.assertEqual(os.listdir(os.path.join(self.tree.folder, "build", "fuzz")), [])

    def test_a_source_that_does_not_compile_stops_it(self):
        for count, position in ((3, 0), (3, 1), (3, 2), (5, 4)):
            with self.subTest(count=count, position=position):
                texts = [COMPILES] * count
                texts[position] = DOES_NOT_COMPILE
                self.tree.sources(texts)
                status, output = self.tree.check()
                self.assertNotEqual(status, 0, output)
                self.assertIn("undeclared", output)
                self.assertNotIn("fuzz targets compile", output)


if __name__ == "__main__":
    unittest.main()
