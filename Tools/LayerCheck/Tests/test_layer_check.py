#!/usr/bin/env python3
# Tests of the layer check: each runs the check as CTest runs it, on a copy of the clean
# fixture tree (Fixtures/Clean, every layer including only layers below it) with includes
# planted into it.
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(os.path.dirname(HERE), "layer_check.py")
CLEAN = os.path.join(HERE, "Fixtures", "Clean")


class LayerCheckTests(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.temp.name, "tree")
        self.fresh()

    def fresh(self):
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.copytree(CLEAN, self.root)

    def tearDown(self):
        self.temp.cleanup()

    def plant(self, rel, *includes):
        """Appends include lines to a fixture file (made when missing); the first planted
        line's number."""
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        lines = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        first = len(lines) + 1
        lines += [f'#include "{i}"' for i in includes]
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return first

    def known(self, *entries):
        path = os.path.join(self.temp.name, "known.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("# allowed for now\n" + "".join(f"{a} {b}\n" for a, b in entries))
        return path

    def run_check(self, *extra):
        done = subprocess.run([sys.executable, CHECK, "--root", self.root, *extra],
                              capture_output=True, text=True)
        return done.returncode, done.stdout

    def test_clean_tree_passes(self):
        code, out = self.run_check("--counts")
        self.assertEqual(code, 0, out)
        self.assertIn("Game layer violations: 0 includes", out)

    def test_each_violation_is_named_with_file_line_and_header(self):
        # (file, planted include, the layers the report names)
        cases = [
            ("Game/Common/Base.h", "Game/UI/Panel.h", "Game/Common -> Game/UI"),
            ("Game/Session/Wire.h", "Game/Lobby/Hall.h", "Game/Session -> Game/Lobby"),
            ("Game/UI/Panel.h", "Game/Games/GameA/A.h", "Game/UI -> Game/Games/GameA"),
            ("Game/Games/Common/Shared.h", "Game/Games/GameB/B.h", "Game/Games/Common -> Game/Games/GameB"),
            ("Game/GameImages.h", "Game/Common/Base.h", "Game -> Game/Common"),
            ("Game/Games/GameA/A.h", "Game/Games/GameB/B.h", "Game/Games/GameA -> Game/Games/GameB"),
            ("Game/Games/GameB/B.cpp", "Game/Games/GameA/ASupport.h", "Game/Games/GameB -> Game/Games/GameA"),
        ]
        for rel, include, layers in cases:
            with self.subTest(file=rel, include=include):
                self.fresh()
                line = self.plant(rel, include)
                code, out = self.run_check()
                self.assertEqual(code, 1, out)
                self.assertEqual(out.strip(), f"{rel}:{line}: includes {include} ({layers})")

    def test_includes_that_keep_the_order_pass(self):
        # Downward, within a layer, into Games/Common from a game, outside Game/, and any
        # include of a test file.
        self.plant("Game/Lobby/Hall.h", "Game/Common/Base.h", "Game/Lobby/Hall.h")
        self.plant("Game/Games/GameA/ASupport.h", "Game/Games/Common/Shared.h", "Runtime/Objects/Object.h")
        self.plant("Game/Games/GameA/Tests/ATests.cpp", "Game/Games/GameB/B.h")
        self.plant("Game/Tests/Support.h", "Game/Games/GameB/B.h")
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_an_include_beside_the_file_is_read_from_its_folder(self):
        line = self.plant("Game/Games/Common/Shared.h", "../GameA/ASupport.h")
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        self.assertIn(f"Game/Games/Common/Shared.h:{line}: includes Game/Games/GameA/ASupport.h", out)

    def test_known_list_allows_its_entries_and_only_shrinks(self):
        self.plant("Game/Common/Base.h", "Game/UI/Panel.h")
        line = self.plant("Game/Games/GameA/A.h", "Game/Games/GameB/B.h")
        listed = self.known(("Game/Common/Base.h", "Game/UI/Panel.h"))
        code, out = self.run_check("--known", listed)
        self.assertEqual(code, 1, out)
        self.assertEqual(out.strip(), f"Game/Games/GameA/A.h:{line}: includes Game/Games/GameB/B.h "
                                      "(Game/Games/GameA -> Game/Games/GameB)")

        both = self.known(("Game/Common/Base.h", "Game/UI/Panel.h"), ("Game/Games/GameA/A.h", "Game/Games/GameB/B.h"))
        code, out = self.run_check("--known", both)
        self.assertEqual(code, 0, out)

        stale = self.known(("Game/Common/Base.h", "Game/UI/Panel.h"), ("Game/Games/GameA/A.h", "Game/Games/GameB/B.h"),
                           ("Game/Session/Wire.h", "Game/Lobby/Hall.h"))
        code, out = self.run_check("--known", stale)
        self.assertEqual(code, 1, out)
        self.assertIn("listed Game/Session/Wire.h Game/Lobby/Hall.h no longer occurs", out)

    def test_list_prints_each_violation_once_in_the_lists_form(self):
        self.plant("Game/Common/Base.h", "Game/UI/Panel.h", "Game/UI/Panel.h")
        self.plant("Game/Games/GameA/A.h", "Game/Games/GameB/B.h")
        code, out = self.run_check("--list")
        self.assertEqual(code, 0, out)
        self.assertEqual(out.splitlines(), ["Game/Common/Base.h Game/UI/Panel.h", "Game/Games/GameA/A.h Game/Games/GameB/B.h"])
        code, out = self.run_check("--known", self.known(*[tuple(l.split()) for l in out.splitlines()]))
        self.assertEqual(code, 0, out)

    def test_counts_per_folder_pair(self):
        self.plant("Game/Common/Base.h", "Game/UI/Panel.h", "Game/Lobby/Hall.h")
        self.plant("Game/Session/Wire.h", "Game/UI/Panel.h")
        code, out = self.run_check("--counts")
        self.assertEqual(code, 1, out)
        self.assertIn("Game layer violations: 3 includes", out)
        self.assertRegex(out, r"\n +1  Game/Common -> Game/UI\n")
        self.assertRegex(out, r"\n +1  Game/Common -> Game/Lobby\n")
        self.assertRegex(out, r"\n +1  Game/Session -> Game/UI\n")

    def test_engine_includes_are_counted_against_the_library_order_not_enforced(self):
        self.plant("Runtime/Core/Log.h", "Runtime/Objects/Object.h")
        self.plant("Runtime/Core/Tests/LogTests.cpp", "Runtime/Objects/Object.h")
        code, out = self.run_check("--engine")
        self.assertEqual(code, 0, out)
        self.assertIn("Engine includes up the library order (not enforced): 1 includes", out)
        self.assertIn("1  Runtime/Core (core) -> Runtime/Objects (objects)", out)

    def test_a_tree_without_game_is_refused(self):
        shutil.rmtree(os.path.join(self.root, "Game"))
        code, _ = self.run_check()
        self.assertEqual(code, 2)


if __name__ == "__main__":
    unittest.main()
