#!/usr/bin/env python3
"""Tests of CI's stage planning (.ci/stages.py, .ci/changed_areas.py): tiers from a real git
history, the area a test belongs to, the budget, and which entries a plan takes."""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import changed_areas  # noqa: E402
import failed_tails  # noqa: E402
import stages  # noqa: E402
from changed_areas import TIER_CHANGED, TIER_CORE, TIER_REST  # noqa: E402


def git(repo, *args):
    return subprocess.run(["git", "-C", repo, "-c", "user.name=ci", "-c", "user.email=ci@localhost"] + list(args),
                          check=True, capture_output=True, text=True).stdout.strip()


class ChangesTest(unittest.TestCase):
    def setUp(self):
        self.repo = tempfile.mkdtemp()
        git(self.repo, "init", "-q")
        self.write("Runtime/Core/Thing.cpp", "a")
        self.write("Runtime/Audio/Mix.cpp", "a")
        self.write("cmake/Build.cmake", "a")
        self.write(".ci/landed", "an earlier main\n")
        git(self.repo, "add", "-A")
        git(self.repo, "commit", "-qm", "first")
        self.landed = git(self.repo, "rev-parse", "HEAD")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.repo], check=True)

    def write(self, path, text):
        full = os.path.join(self.repo, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def commit(self, *paths):
        for path in paths:
            self.write(path, "changed")
        git(self.repo, "add", "-A")
        git(self.repo, "commit", "-qm", "change")

    def tiers(self, changes):
        return {area: changed_areas.tier([area], changes) for area in ["Runtime/Audio", "Runtime/Core", "Game/Lobby"]}

    def test_tiers_by_what_changed(self):
        cases = [
            # changed paths, environment, expected tiers (None: not wanted)
            (["Runtime/Audio/Mix.cpp"], {}, {"Runtime/Audio": TIER_CHANGED, "Runtime/Core": TIER_CORE, "Game/Lobby": None}),
            # Machinery asks for everything, yet changes no area by itself.
            (["cmake/Build.cmake"], {}, {"Runtime/Audio": TIER_REST, "Runtime/Core": TIER_CORE, "Game/Lobby": TIER_REST}),
            (["cmake/Build.cmake", "Runtime/Audio/Mix.cpp"], {},
             {"Runtime/Audio": TIER_CHANGED, "Runtime/Core": TIER_CORE, "Game/Lobby": TIER_REST}),
            (["Runtime/Core/Thing.cpp"], {"MORVA_CI_ALL": "1"},
             {"Runtime/Audio": TIER_REST, "Runtime/Core": TIER_CHANGED, "Game/Lobby": TIER_REST}),
            # Naming the landed main is every submission's first change, not machinery.
            ([], {}, {"Runtime/Audio": None, "Runtime/Core": TIER_CORE, "Game/Lobby": None}),
            # A folder whose name only starts like an area's is another area.
            (["Runtime/AudioExtra/x.cpp"], {}, {"Runtime/Audio": None, "Runtime/Core": TIER_CORE, "Game/Lobby": None}),
        ]
        for paths, environ, expected in cases:
            with self.subTest(paths=paths, environ=environ):
                git(self.repo, "reset", "-q", "--hard", self.landed)
                # The submission names the main it starts from, as every one does.
                self.write(".ci/landed", self.landed + "\n")
                self.commit(*paths)
                changes = changed_areas.read_changes(self.repo, environ)
                self.assertEqual(self.tiers(changes), expected)

    def test_a_fuzz_target_changes_with_its_source_its_parsers_and_the_support_only(self):
        registrations = "morva_fuzz_target(core_parse FuzzCore.cpp)\nmorva_fuzz_target(mix FuzzMix.cpp)\n"
        self.write("Tools/Fuzz/CMakeLists.txt", registrations)
        self.write("Tools/Fuzz/FuzzCore.cpp", '#include "Tools/Fuzz/FuzzSupport.h"\n#include "Runtime/Core/Parse.h"\n')
        self.write("Tools/Fuzz/FuzzMix.cpp", '#include "Tools/Fuzz/FuzzSupport.h"\n#include "Runtime/Audio/Mix.h"\n')
        self.write("Tools/Fuzz/FuzzSupport.h", "")
        git(self.repo, "add", "-A")
        git(self.repo, "commit", "-qm", "fuzz")
        base = git(self.repo, "rev-parse", "HEAD")
        cases = [
            (["Tools/Fuzz/FuzzMix.cpp"], {"core_parse": TIER_CORE, "mix": TIER_CHANGED}),
            (["Runtime/Audio/Mix.cpp"], {"core_parse": TIER_CORE, "mix": TIER_CHANGED}),
            (["Runtime/Core/Thing.cpp"], {"core_parse": TIER_CHANGED}),
            # Another target's registration or seeds change neither.
            (["Tools/Fuzz/Seeds/FuzzSeeds.cpp"], {"core_parse": TIER_CORE}),
            (["Tools/Fuzz/FuzzSupport.h"], {"core_parse": TIER_CHANGED, "mix": TIER_CHANGED}),
        ]
        for paths, expected in cases:
            with self.subTest(paths=paths):
                git(self.repo, "reset", "-q", "--hard", base)
                self.write(".ci/landed", base + "\n")
                if "Tools/Fuzz/Seeds/FuzzSeeds.cpp" in paths:
                    self.write("Tools/Fuzz/CMakeLists.txt", registrations + "morva_fuzz_target(new FuzzNew.cpp)\n")
                    self.write("Tools/Fuzz/FuzzNew.cpp", '#include "Game/Lobby/New.h"\n')
                    expected = dict(expected, new=TIER_CHANGED)
                self.commit(*paths)
                changes = changed_areas.read_changes(self.repo, {})
                self.assertEqual(dict((n, t) for t, n in changed_areas.fuzz_tiers(changes, self.repo)), expected)

    def test_a_fuzz_targets_entries_take_its_tier_not_the_fuzz_build_files(self):
        self.write("Tools/Fuzz/CMakeLists.txt", "morva_fuzz_target(core_parse FuzzCore.cpp)\nmorva_fuzz_target(mix FuzzMix.cpp)\n")
        self.write("Tools/Fuzz/FuzzCore.cpp", '#include "Runtime/Core/Parse.h"\n')
        self.write("Tools/Fuzz/FuzzMix.cpp", '#include "Runtime/Audio/Mix.h"\n')
        git(self.repo, "add", "-A")
        git(self.repo, "commit", "-qm", "fuzz")
        self.write(".ci/landed", git(self.repo, "rev-parse", "HEAD") + "\n")
        # A new target registered beside the others, with an entry of the fuzz folder's own.
        self.write("Tools/Fuzz/CMakeLists.txt", "morva_fuzz_target(core_parse FuzzCore.cpp)\nmorva_fuzz_target(mix FuzzMix.cpp)\n"
                   "morva_fuzz_target(new FuzzNew.cpp)\n")
        self.commit("Tools/Fuzz/FuzzNew.cpp")
        listing = {"backtraceGraph": {"files": [os.path.join(self.repo, "Tools/Fuzz/CMakeLists.txt")], "nodes": [{"file": 0}]},
                   "tests": [{"name": n, "backtrace": 0} for n in
                             ["fuzz_core_parse.Seeds", "fuzz_mix.Seeds", "fuzz_new.Seeds", "fuzz_support_checks"]]}
        changes = changed_areas.read_changes(self.repo, {})
        old_top = changed_areas.TOP
        changed_areas.TOP = self.repo  # the listing's paths are the repository's
        try:
            found = {n: t for t, n, _ in changed_areas.listed_tiers(listing, changes, self.repo)}
        finally:
            changed_areas.TOP = old_top
        self.assertEqual(found, {"fuzz_core_parse.Seeds": TIER_CORE, "fuzz_new.Seeds": TIER_CHANGED,
                                 "fuzz_support_checks": TIER_CHANGED})

    def test_an_unknown_landed_commit_wants_everything_and_changes_nothing(self):
        self.write(".ci/landed", "0123456789abcdef0123456789abcdef01234567\n")
        changes = changed_areas.read_changes(self.repo, {})
        self.assertIsNone(changes.files)
        self.assertTrue(changes.everything)
        self.assertEqual(self.tiers(changes), {"Runtime/Audio": TIER_REST, "Runtime/Core": TIER_CORE, "Game/Lobby": TIER_REST})


class AreaTest(unittest.TestCase):
    def test_a_test_belongs_to_the_folder_whose_build_file_adds_it(self):
        top = changed_areas.TOP
        listing = {
            "backtraceGraph": {
                "files": [os.path.join(top, "cmake/Morva.cmake"), os.path.join(top, "Game/CMakeLists.txt"),
                          os.path.join(top, "Game/Lobby/CMakeLists.txt")],
                # add_test in a helper, called by a function of Game/, called from Game/Lobby.
                "nodes": [{"file": 2}, {"file": 1, "parent": 0}, {"file": 0, "parent": 1}],
            },
        }
        self.assertEqual(changed_areas.defining_folder(listing, {"backtrace": 2}), "Game/Lobby")
        self.assertEqual(changed_areas.defining_folder(listing, {}), "")

    def test_tests_folders_belong_to_their_area(self):
        for folder, area in [("Runtime/Core/Tests", "Runtime/Core"), ("Classes/Tests/Scenarios", "Classes"),
                             ("Platform/ClassLibrary/Tests/EngineAssembly", "Platform/ClassLibrary"),
                             ("Tools/Fuzz", "Tools/Fuzz"), ("Tests", "")]:
            self.assertEqual(changed_areas.area_of_folder(folder), area)


class BudgetTest(unittest.TestCase):
    def test_the_budget_runs_from_warm_to_cold_with_the_misses(self):
        for hits, misses, expected in [(0, 100, 4500), (100, 0, 2100), (50, 50, 3300), (0, 0, 4500)]:
            self.assertAlmostEqual(stages.run_budget(hits, misses, {}), expected)
        self.assertEqual(stages.run_budget(100, 0, {"MORVA_CI_BUDGET_SECONDS": "600"}), 600)

    def test_effective_cores_stay_between_one_and_the_core_count(self):
        self.assertEqual(stages.effective_cores(100, 150, 2), 1.5)
        self.assertEqual(stages.effective_cores(100, 900, 2), 2)
        self.assertEqual(stages.effective_cores(100, 20, 2), 1)
        self.assertEqual(stages.effective_cores(0, 0, 16), 12)


def graph(build_dir="/b"):
    T = stages.Target
    targets = {
        "core": T("core", "STATIC_LIBRARY", [], [build_dir + "/libcore.a"], "Runtime/Core", 4, []),
        "audio": T("audio", "STATIC_LIBRARY", ["core"], [build_dir + "/libaudio.a"], "Runtime/Audio", 2, []),
        "core_tests": T("core_tests", "EXECUTABLE", ["core"], [build_dir + "/core_tests"], "Runtime/Core/Tests", 1, []),
        "audio_tests": T("audio_tests", "EXECUTABLE", ["audio"], [build_dir + "/audio_tests"], "Runtime/Audio/Tests", 1, []),
        "audio_scenario": T("audio_scenario", "EXECUTABLE", ["audio"], [build_dir + "/audio_scenario"], "Runtime/Audio/Tests", 1, []),
        # A custom command's output comes as its rule file.
        "corpus": T("corpus", "UTILITY", [], [], "Tools/Fuzz", 0, [build_dir + "/corpus/.written.rule"]),
        # Not measured: its cost comes from its three units.
        "new_tests": T("new_tests", "EXECUTABLE", ["core"], [build_dir + "/new_tests"], "Game/New", 3, []),
    }
    return stages.BuildGraph(targets)


COSTS = stages.PresetCosts({
    "compile": {"core": 400.0, "audio": 200.0, "core_tests": 100.0, "audio_tests": 50.0, "audio_scenario": 10.0},
    "link": {"core_tests": 20.0, "audio_tests": 20.0, "audio_scenario": 20.0},
    "units": {"core": 4, "audio": 2, "core_tests": 1, "audio_tests": 1, "audio_scenario": 1},
    "runs": {"core_tests": 30.0, "audio_tests": 10.0, "audio_scenario": 5.0},
})


class PlanTest(unittest.TestCase):
    def entries(self):
        E = stages.Entry
        return [E("tsan", "new_tests", TIER_REST, ["new_tests"]),
                E("tsan", "audio_scenario", TIER_CHANGED, ["audio_scenario"]),
                E("tsan", "core_tests", TIER_CORE, ["core_tests"]),
                E("tsan", "audio_tests", TIER_CHANGED, ["audio_tests"])]

    def test_the_closure_follows_dependencies(self):
        self.assertEqual(graph().closure(["audio_tests"]), {"audio_tests", "audio", "core"})
        self.assertEqual(graph().closure(["missing"]), set())

    def test_entries_are_taken_by_tier_and_share_what_they_build(self):
        g = graph()
        taken, left = stages.plan(self.entries(), {"tsan": 0}, {"tsan": g}, {"tsan": COSTS}, 1.0, 2.0, 1e9)
        self.assertEqual([e.name for e in taken], ["audio_scenario", "audio_tests", "core_tests", "new_tests"])
        self.assertEqual(left, [])
        cpu = {e.name: e.cpu for e in taken}
        # The first changed entry builds both libraries; the second only its own program.
        self.assertAlmostEqual(cpu["audio_scenario"], 5 + 400 + 200 + 10 + 20)
        self.assertAlmostEqual(cpu["audio_tests"], 10 + 50 + 20)
        self.assertAlmostEqual(cpu["core_tests"], 30 + 100 + 20)
        # Unmeasured: three units at the high per-unit figure, a link and a run at the defaults.
        self.assertAlmostEqual(cpu["new_tests"], COSTS.run_default + 3 * COSTS.unit_default + COSTS.link_default)
        self.assertGreaterEqual(COSTS.unit_default, 100.0)
        self.assertAlmostEqual(taken[0].wall, taken[0].cpu / 2.0)

    def test_what_does_not_fit_is_left_out_and_smaller_entries_still_fit(self):
        g = graph()
        # Room for the changed areas (635 + 80 s CPU on 1 core) and 150 s more: the core
        # tests fit, the unmeasured program does not.
        taken, left = stages.plan(self.entries(), {"tsan": 0}, {"tsan": g}, {"tsan": COSTS}, 1.0, 1.0, 635 + 80 + 150)
        self.assertEqual([e.name for e in taken], ["audio_scenario", "audio_tests", "core_tests"])
        self.assertEqual([e.name for e in left], ["new_tests"])
        taken, left = stages.plan(self.entries(), {"tsan": 0}, {"tsan": g}, {"tsan": COSTS}, 1.0, 1.0, 560)
        # Neither changed entry fits with the libraries it would build first; the core tests
        # (550 s with the core library) fit in their place.
        self.assertEqual([e.name for e in taken], ["core_tests"])
        self.assertEqual([e.name for e in left], ["audio_scenario", "audio_tests", "new_tests"])

    def test_cache_hits_scale_compilation_not_links_or_runs(self):
        taken, _ = stages.plan([stages.Entry("tsan", "core_tests", TIER_CORE, ["core_tests"])], {"tsan": 0},
                               {"tsan": graph()}, {"tsan": COSTS}, 0.1, 1.0, 1e9)
        self.assertAlmostEqual(taken[0].cpu, 30 + (400 + 100) * 0.1 + 20)

    def test_stages_rank_within_a_tier_and_variants_after_plain_entries(self):
        E = stages.Entry
        entries = [E("asan", "a_tests", TIER_CHANGED, []), E("asan", "a_tests.GCStress", TIER_CHANGED, [], variant=True),
                   E("fuzz", "fuzz_x", TIER_CHANGED, []), E("tsan", "t_tests", TIER_CORE, []),
                   E("tsan", "b_tests", TIER_CHANGED, []), E("asan", "0_tests.NoCollect", TIER_CHANGED, [], variant=True)]
        empty = stages.BuildGraph({})
        taken, _ = stages.plan(entries, {"tsan": 0, "fuzz": 1, "asan": 2}, {k: empty for k in ("tsan", "fuzz", "asan")},
                               {k: COSTS for k in ("tsan", "fuzz", "asan")}, 1.0, 1.0, 1e9)
        self.assertEqual([e.name for e in taken],
                         ["b_tests", "fuzz_x", "a_tests", "0_tests.NoCollect", "a_tests.GCStress", "t_tests"])

    def test_an_unmeasured_preset_is_estimated_from_its_proxy(self):
        measured = {"tsan": {"runs": {"a": 1.0}}, "fuzz": {"runs": {"b": 2.0}}}
        self.assertEqual(stages.preset_costs(measured, "asan"), measured["tsan"])
        self.assertEqual(stages.preset_costs(dict(measured, asan={"runs": {"c": 3.0}}), "asan"), {"runs": {"c": 3.0}})
        self.assertEqual(stages.preset_costs(measured, "other"), {})

    def test_cheaper_entries_come_first_within_a_tier_and_stage(self):
        E = stages.Entry
        # Alone (runs unmeasured under these names: 30 s), the core tests cost 550 s and the audio
        # tests 700: by name the core tests would come last.
        entries = [E("tsan", "z_core_tests", TIER_CHANGED, ["core_tests"]), E("tsan", "a_audio_tests", TIER_CHANGED, ["audio_tests"])]
        taken, _ = stages.plan(entries, {"tsan": 0}, {"tsan": graph()}, {"tsan": COSTS}, 1.0, 1.0, 1e9)
        self.assertEqual([e.name for e in taken], ["z_core_tests", "a_audio_tests"])
        self.assertEqual([e.alone for e in taken], [550.0, 700.0])

    def test_the_stages_take_turns_within_a_tier(self):
        E = stages.Entry
        runs = stages.PresetCosts({"runs": {n: 100.0 for n in ["t1", "t2", "t3", "f1", "f2", "f3"]}})
        entries = [E("tsan", n, TIER_CHANGED, []) for n in ["t1", "t2", "t3"]] + [E("fuzz", n, TIER_CHANGED, []) for n in ["f1", "f2", "f3"]]
        empty = stages.BuildGraph({})
        taken, left = stages.plan(entries, {"tsan": 0, "fuzz": 1}, {"tsan": empty, "fuzz": empty},
                                  {"tsan": runs, "fuzz": runs}, 1.0, 1.0, 400)
        # By stage alone the tsan entries would take the whole budget.
        self.assertEqual([e.name for e in taken], ["t1", "f1", "t2", "f2"])
        self.assertEqual([e.name for e in left], ["t3", "f3"])

    def test_a_fuzz_smoke_run_costs_its_seconds_at_least(self):
        costs = stages.PresetCosts({"runs": {"fuzz_a": 4.0, "fuzz_b": 30.0}}, run_floor=10.0)
        self.assertEqual([costs.run_cpu(n) for n in ["fuzz_a", "fuzz_b", "fuzz_new"]], [10.0, 30.0, 30.0])

    def test_a_test_needs_its_program_the_programs_it_is_given_and_its_required_files(self):
        g = graph()
        test = {"command": ["/usr/bin/bash", "/src/Run.sh", "/b/audio_tests", "/b/core_tests", "--flag"],
                "properties": [{"name": "REQUIRED_FILES", "value": ["/b/corpus/.written"]}]}
        self.assertEqual(g.targets_of_test(test), ["audio_tests", "core_tests", "corpus"])
        self.assertEqual(g.targets_of_test({"command": ["/usr/bin/python3", "/src/x.py"]}), [])


    def test_an_entry_needs_the_programs_of_the_fixtures_it_requires(self):
        g = graph()
        tests = [
            {"name": "writer", "command": ["/b/core_tests", "--write"], "properties": [{"name": "FIXTURES_SETUP", "value": ["folder"]}]},
            {"name": "reader", "command": ["/b/audio_tests"], "properties": [{"name": "FIXTURES_REQUIRED", "value": ["folder"]}]},
        ]
        self.assertEqual(stages.fixture_setup_targets(g, tests), {"folder": {"core_tests"}})
        self.assertEqual(stages.property_values(tests[1], "FIXTURES_REQUIRED"), ["folder"])
        self.assertEqual(stages.property_values(tests[1], "FIXTURES_SETUP"), [])
        # The writer's program stays while the reader is still to run in a later group.
        E = stages.Entry
        first = [E("tsan", "writer", TIER_CORE, ["core_tests"])]
        later = [[E("tsan", "reader", TIER_CORE, ["audio_tests", "core_tests"])]]
        self.assertEqual(stages.programs_done(g, first, later), [])


class GroupTest(unittest.TestCase):
    def test_a_group_lets_go_of_the_programs_no_later_group_needs(self):
        E = stages.Entry
        first = [E("tsan", "audio_tests", TIER_CHANGED, ["audio_tests"]), E("tsan", "core_tests", TIER_CORE, ["core_tests"])]
        later = [[E("tsan", "core_tests.more", TIER_CORE, ["core_tests"])], [E("tsan", "new_tests", TIER_REST, ["new_tests"])]]
        # The core tests run again later, and libraries are never let go of.
        self.assertEqual(stages.programs_done(graph(), first, later), ["/b/audio_tests"])
        self.assertEqual(stages.programs_done(graph(), first, []), ["/b/audio_tests", "/b/core_tests"])


    def test_groups_stay_under_the_cap_with_one_entry_at_least(self):
        entries = []
        for wall in [50, 60, 30, 500, 10]:
            e = stages.Entry("tsan", str(wall), TIER_CORE, [])
            e.wall = wall
            entries.append(e)
        self.assertEqual([[e.name for e in g] for g in stages.groups(entries, 100)], [["50"], ["60", "30"], ["500"], ["10"]])

    def test_groups_hold_no_more_targets_than_the_disk_allows(self):
        entries = []
        for name, targets in [("a", ["p1"]), ("a2", ["p1"]), ("b", ["p2"]), ("c", ["p3"]), ("d", ["p3", "p4"])]:
            e = stages.Entry("asan", name, TIER_CORE, targets)
            e.wall = 1.0
            entries.append(e)
        self.assertEqual([[e.name for e in g] for g in stages.groups(entries, 100, 2)], [["a", "a2", "b"], ["c", "d"]])
        self.assertEqual([[e.name for e in g] for g in stages.groups(entries, 100, 1)], [["a", "a2"], ["b"], ["c"], ["d"]])
        asan = stages.STAGES[2]
        # Half the disk above the 6 GB floor at 0.6 GB a program; one at least.
        self.assertEqual(stages.programs_per_group(asan, 36.0, {}), 25)
        self.assertEqual(stages.programs_per_group(asan, 6.5, {}), 1)
        self.assertEqual(stages.programs_per_group(asan, 36.0, {"MORVA_CI_MIN_FREE_GB": "30"}), 5)

    def test_a_stage_builds_only_with_its_floor_of_free_disk(self):
        tsan, fuzz = stages.STAGES[0], stages.STAGES[1]
        cases = [
            # stage, GB free, environment, builds
            (tsan, 20.0, {}, True),
            (tsan, stages.MIN_FREE_GB["ctest"], {}, True),
            (tsan, 4.0, {}, False),
            (fuzz, 4.0, {}, True),
            (fuzz, 1.5, {}, False),
            (tsan, 4.0, {"MORVA_CI_MIN_FREE_GB": "2"}, True),
            (fuzz, 4.0, {"MORVA_CI_MIN_FREE_GB": "10"}, False),
        ]
        for stage, free, environ, builds in cases:
            reason = stages.disk_shortfall(stage, free, environ)
            self.assertEqual(reason is None, builds, (stage.key, free, environ))
            if reason:
                self.assertIn(f"{free:.1f} GB free", reason)

    def test_free_disk_is_read_where_a_tree_will_be(self):
        missing = os.path.join(tempfile.gettempdir(), "no-such-tree", "build", "tsan")
        self.assertAlmostEqual(stages.free_gb(missing), stages.shutil.disk_usage(tempfile.gettempdir()).free / 1e9, delta=1.0)

    def test_a_stage_stops_by_name_once_the_disk_is_short_and_says_when_a_build_filled_it(self):
        E = stages.Entry
        taken = [E("tsan", "audio_tests", TIER_CHANGED, ["audio_tests"]), E("tsan", "audio_scenario", TIER_CHANGED, ["audio_scenario"]),
                 E("tsan", "core_tests", TIER_CORE, ["core_tests"]), E("fuzz", "fuzz_x", TIER_CHANGED, ["fuzz_x"])]
        for e in taken:
            e.wall = 100.0  # one entry a group
        disk, calls = [20.0], []

        class Fake(stages.Actions):
            @staticmethod
            def free_gb(path):
                return disk[0]

            @staticmethod
            def build(stage, targets, jobs):
                calls.append(("build", targets))
                if targets == ["audio_scenario"]:
                    disk[0] = 2.0  # this build fills the disk and fails
                    return 1
                return 0

            @staticmethod
            def run_ctest(stage, names, jobs):
                calls.append(("run", names))
                return 0

            @staticmethod
            def drop_programs(paths):
                calls.append(("drop", paths))

            @staticmethod
            def drop_tree(stage):
                calls.append(("tree", stage.key))

        state = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", state])
        tsan, fuzz = stages.STAGES[0], stages.STAGES[1]
        context = {"stages": [tsan, fuzz], "ranks": {"tsan": 0, "fuzz": 1}, "budget": 1800.0, "jobs": 2,
                   "timing_file": os.path.join(state, "timing"), "start": stages.time.time(),
                   "build_dirs": {"tsan": state, "fuzz": state}, "graphs": {"tsan": graph(), "fuzz": stages.BuildGraph({})}}
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = stages.execute(context, taken, "/no/corpus", Fake)
        text = out.getvalue()
        self.assertEqual(status, 1, "the failed build fails the run")
        self.assertEqual(calls, [("build", ["audio_tests"]), ("run", ["audio_tests"]), ("drop", ["/b/audio_tests"]),
                                 ("build", ["audio_scenario"]), ("tree", "tsan"), ("tree", "fuzz")])
        self.assertIn("tsan+ubsan build: failed with 2.0 GB free on disk: the disk may have filled", text)
        self.assertRegex(text, r"tsan\+ubsan: left out, 2\.0 GB free on disk, under the 6 GB its build needs \(1\):\n +core_tests")
        self.assertRegex(text, r"fuzz: left out, 2\.0 GB free on disk, under the 3 GB its build needs \(1\):\n +fuzz_x")
        self.assertIn("ci: failed: tsan+ubsan build", text)

    def test_the_clock_leaves_out_a_group_once_the_estimates_ran_late(self):
        now = [1000.0]
        clock = stages.Clock(2000.0, lambda: now[0])
        self.assertTrue(clock.fits(600, 300))
        self.assertFalse(clock.fits(600, 500))
        # The groups so far took twice their estimate: 600 s of estimate is 1200 s now.
        clock.record(100, 200)
        self.assertFalse(clock.fits(600, 0))
        self.assertTrue(clock.fits(400, 50))
        # A run far past its estimates is corrected by at most the range's top.
        clock.record(0, 10000)
        self.assertEqual(clock.correction(), stages.CORRECTION_RANGE[1])


class FailedTailsTest(unittest.TestCase):
    # Two entries as ctest writes them: one passed, one failed with more lines than a tail.
    LOG = "\n".join(
        ["Start testing: Jan 02 12:57 UTC", "-" * 58,
         "1/2 Testing: quick", "1/2 Test: quick", 'Command: "/b/quick"', 'Directory: /b', '"quick" start time: x',
         "Output:", "-" * 58, "all good", "<end of output>", "Test time =   0.10 sec", "-" * 58, "Test Passed.",
         '"quick" end time: x', "-" * 58, "",
         "2/2 Testing: slow.GCStress", "2/2 Test: slow.GCStress", 'Command: "/b/slow"', 'Directory: /b',
         '"slow.GCStress" start time: x', "Output:", "-" * 58]
        + [f"line {i}" for i in range(100)]
        + ["", "(Filename: artifacts/x.gen Line: 51)", "CHECK failed: line 99 of the scenario",
           "<end of output>", "Test time =  28.20 sec", "-" * 58, "Test Failed.", '"slow.GCStress" end time: x', "-" * 58,
           "End testing: Jan 02 12:58 UTC", ""])

    def test_only_failed_entries_and_their_last_lines_without_noise(self):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "asan", "Testing", "Temporary"))
            with open(os.path.join(tree, "asan", "Testing", "Temporary", "LastTest.log"), "w") as f:
                f.write(self.LOG)
            out = os.path.join(tree, "tails")
            failed_tails.collect(os.path.join(tree, "asan"), out)
            failed_tails.collect(os.path.join(tree, "missing"), out)  # no log: nothing, no error
            lines = open(out).read().splitlines()
            # Once ctest lists what failed at the end, an entry that passed its rerun is left out.
            with open(os.path.join(tree, "asan", "Testing", "Temporary", "LastTestsFailed.log"), "w") as f:
                f.write("7:another\n")
            rerun = os.path.join(tree, "rerun")
            failed_tails.collect(os.path.join(tree, "asan"), rerun)
            self.assertFalse(os.path.exists(rerun) and open(rerun).read())
        self.assertEqual(lines[0], "=== slow.GCStress (asan): Test Failed. Its last lines:")
        self.assertEqual(len(lines), 1 + failed_tails.TAIL_LINES)
        self.assertEqual(lines[-1], "CHECK failed: line 99 of the scenario")
        self.assertEqual(lines[-2], "line 99")
        self.assertFalse(any("quick" in l or "good" in l or "Filename" in l for l in lines))

    def test_a_test_programs_failing_case_is_kept_though_its_tail_is_only_the_summary(self):
        output = (["[ RUN      ] Fine.Case", "[       OK ] Fine.Case (1 ms)", "[ RUN      ] Hall.Seat"]
                  + [f"noise {i}" for i in range(30)]
                  + ["/src/HallTests.cpp:12: Failure", "Expected equality of these values:", "  seat", "    3"]
                  + [f"after {i}" for i in range(30)]
                  + ["[  FAILED  ] Hall.Seat (7 ms)"]
                  + [f"summary {i}" for i in range(60)])
        log = "\n".join(["1/1 Testing: hall_tests", "Output:", "-" * 58] + output
                        + ["<end of output>", "Test Failed.", ""])
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "b", "Testing", "Temporary"))
            with open(os.path.join(tree, "b", "Testing", "Temporary", "LastTest.log"), "w") as f:
                f.write(log)
            out = os.path.join(tree, "tails")
            failed_tails.collect(os.path.join(tree, "b"), out)
            lines = open(out).read().splitlines()
        self.assertEqual(lines[0], "=== hall_tests (b): its failing cases:")
        cases = lines[1:lines.index("=== hall_tests (b): Test Failed. Its last lines:")]
        self.assertEqual(cases[0], "[ RUN      ] Hall.Seat")
        self.assertIn("/src/HallTests.cpp:12: Failure", cases)
        self.assertIn("    3", cases)
        self.assertEqual(cases[-1], "[  FAILED  ] Hall.Seat (7 ms)")
        self.assertFalse(any(l.startswith("noise") or "Fine.Case" in l for l in cases))
        self.assertNotIn("after 29", cases)
        self.assertEqual(lines[-1], "summary 59")


if __name__ == "__main__":
    unittest.main()
