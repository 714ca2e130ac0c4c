#!/usr/bin/env python3
"""CI's optional stages, after the default build and tests: the thread and undefined-behaviour
sanitizers over test programs and scenarios, the fuzz smoke run, and on machines of 8 or more
cores the address and undefined-behaviour sanitizers over the changed areas' tests.

  stages.py run CORPUS_DIR   plan, build and run the stages (CI's state folder in MORVA_CI_STATE)
  stages.py summary          the run's timing summary against the limit and the budget
  stages.py plan             configure the stages' trees and print the plan, building nothing

The run has a wall-clock budget: 35 minutes when the compiler cache served every compilation
of the default build, 75 when it served none, in proportion between (MORVA_CI_BUDGET_SECONDS
sets another), under CI's 90-minute limit. Every wanted entry is ranked: its tier first
(changed areas, core set, the rest: changed_areas.py), then plain entries before those that
repeat another's work (collector-mode variants, fuzz targets' seed replays, which the fuzz
stage does too); within that the stages take turns, each about as much CPU, the cheaper
entries of a stage first (tsan before fuzz before asan at a tie). In that order an entry is taken when its
estimated cost fits what is left of the budget after a safety margin; each entry not taken is
printed by name. An entry's cost is its measured CPU time (.ci/costs.json) plus the build of
the targets it needs that no entry taken before it in its stage needs: compile time scaled by
the default build's cache hit rate, and link time. CPU time becomes wall time through the
default build's own parallelism (CPU over wall, at most the core count). Each stage then
builds and runs its entries group by group; before a group, the wall clock (and how far the
estimates were off so far) decides whether it still fits beside what later stages took, and a
group that does not is left out and printed.
"""
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import changed_areas  # noqa: E402
import failed_tails  # noqa: E402

TOP = changed_areas.TOP
COSTS_FILE = os.path.join(TOP, ".ci", "costs.json")
LIMIT_SECONDS = 90 * 60
COLD_BUDGET_SECONDS = 75 * 60
WARM_BUDGET_SECONDS = 35 * 60
# Kept free for the stages' ends, tree removal and the summary.
MARGIN_FRACTION = 0.04
MIN_MARGIN_SECONDS = 120
# A group's estimated wall time at most this share of the budget (and at least the floor):
# small enough to stop in time, large enough to keep the cores busy.
GROUP_FRACTION = 1.0 / 12
MIN_GROUP_SECONDS = 150
# A compilation served by the cache costs this share of a real one (hashing, the copy out).
DEFAULT_HIT_COST = 0.04
# How far the running estimate may correct itself from what the groups so far took.
CORRECTION_RANGE = (0.5, 3.0)
ASAN_MIN_CORES = 8
# Free disk a stage must find before it configures and before each group it builds: a
# group's build writes a few GB of instrumented objects and programs, and a build that fills
# the disk fails halfway (MORVA_CI_MIN_FREE_GB sets another floor).
MIN_FREE_GB = {"ctest": 6.0, "fuzz": 3.0}
# Disk one linked program of a stage's tree takes at most (GB): each sanitizer program carries
# the whole engine. A group's programs go only once they have run, so a group holds no more
# programs than half the disk above the floor takes when its stage starts.
PROGRAM_GB = {"ctest": 0.6, "fuzz": 0.3}
VARIANT = re.compile(r"\.(NoCollect|GCStress)(\.Shard[0-9]+)?$")
SEED_REPLAY = re.compile(r"^fuzz_\w+\.Seeds$")


class StageSpec:
    def __init__(self, key, preset, label, rank, kind, min_cores=1, variants="rank"):
        self.key, self.preset, self.label, self.rank, self.kind = key, preset, label, rank, kind
        self.min_cores = min_cores
        # "skip": collector-mode variants repeat the plain entry (the heap never collects);
        # "rank": they run, after the plain entries of their tier.
        self.variants = variants


STAGES = [
    StageSpec("tsan", "tsan", "tsan+ubsan", 0, "ctest", variants="skip"),
    StageSpec("fuzz", "fuzz", "fuzz", 1, "fuzz"),
    StageSpec("asan", "asan", "asan+ubsan", 2, "ctest", min_cores=ASAN_MIN_CORES),
]


# [SECTION] Budget
def run_budget(hits, misses, environ=os.environ):
    """The run's wall-clock budget in seconds, from the default build's cache hits."""
    if environ.get("MORVA_CI_BUDGET_SECONDS"):
        return float(environ["MORVA_CI_BUDGET_SECONDS"])
    total = hits + misses
    miss_fraction = misses / total if total > 0 else 1.0
    return WARM_BUDGET_SECONDS + (COLD_BUDGET_SECONDS - WARM_BUDGET_SECONDS) * miss_fraction


def margin(budget):
    return max(MIN_MARGIN_SECONDS, MARGIN_FRACTION * budget)


def effective_cores(default_build_wall, default_build_cpu, jobs):
    """How many cores' worth of work the machine did in the default build."""
    if default_build_wall <= 0 or default_build_cpu <= 0:
        return max(1.0, 0.75 * jobs)
    return min(float(jobs), max(1.0, default_build_cpu / default_build_wall))


def cache_stats():
    """(hits, misses) of the compiler cache since its statistics were zeroed."""
    try:
        out = subprocess.run(["ccache", "--print-stats"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return 0, 0
    hits = misses = 0
    for line in out.splitlines():
        key, _, value = line.partition("\t")
        if key in ("direct_cache_hit", "preprocessed_cache_hit"):
            hits += int(value)
        elif key == "cache_miss":
            misses += int(value)
    return hits, misses


# [SECTION] Disk
def free_gb(path):
    """Free space in GB on the file system that holds `path` (or would hold it)."""
    while path and not os.path.exists(path):
        path = os.path.dirname(path)
    return shutil.disk_usage(path or "/").free / 1e9


def disk_floor(stage, environ=os.environ):
    value = environ.get("MORVA_CI_MIN_FREE_GB")
    return float(value) if value else MIN_FREE_GB[stage.kind]


def programs_per_group(stage, free, environ=os.environ):
    """How many programs a group of the stage may build with `free` GB free (one at least)."""
    return max(1, int(0.5 * (free - disk_floor(stage, environ)) / PROGRAM_GB[stage.kind]))


def disk_shortfall(stage, free, environ=os.environ):
    """Why the stage may not build now with `free` GB free, or None when it may."""
    floor = disk_floor(stage, environ)
    if free >= floor:
        return None
    return f"{free:.1f} GB free on disk, under the {floor:g} GB its build needs"


# [SECTION] Build graph
def ensure_codemodel_query(build_dir):
    query = os.path.join(build_dir, ".cmake", "api", "v1", "query")
    os.makedirs(query, exist_ok=True)
    open(os.path.join(query, "codemodel-v2"), "a").close()


class Target:
    def __init__(self, name, kind, deps, artifacts, folder, units, generated):
        self.name, self.kind, self.deps, self.artifacts = name, kind, deps, artifacts
        self.folder, self.units, self.generated = folder, units, generated


class BuildGraph:
    """The targets of a configured tree (CMake's file API): what each depends on, what it
    makes, how many units it compiles."""

    def __init__(self, targets):
        self.targets = targets
        self.by_artifact = {}
        self.by_generated = {}
        for t in targets.values():
            for a in t.artifacts:
                self.by_artifact[os.path.realpath(a)] = t.name
            for g in t.generated:
                self.by_generated.setdefault(os.path.realpath(g), t.name)
                # A custom command's output is listed as its rule file.
                if g.endswith(".rule"):
                    self.by_generated.setdefault(os.path.realpath(g[:-len(".rule")]), t.name)

    @staticmethod
    def read(build_dir):
        reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
        indices = sorted(f for f in os.listdir(reply) if f.startswith("index-"))
        index = json.load(open(os.path.join(reply, indices[-1])))
        codemodel = json.load(open(os.path.join(reply, index["reply"]["codemodel-v2"]["jsonFile"])))
        config = codemodel["configurations"][0]
        raw = {}
        for entry in config["targets"]:
            raw[entry["id"]] = json.load(open(os.path.join(reply, entry["jsonFile"])))
        source_dir = codemodel["paths"]["source"]
        targets = {}
        for data in raw.values():
            sources = data.get("sources") or []
            units = sum(1 for s in sources if "compileGroupIndex" in s)
            generated = [s["path"] if os.path.isabs(s["path"]) else os.path.join(source_dir, s["path"])
                         for s in sources if s.get("isGenerated")]
            artifacts = [os.path.join(build_dir, a["path"]) if not os.path.isabs(a["path"]) else a["path"]
                         for a in data.get("artifacts") or []]
            deps = [raw[d["id"]]["name"] for d in data.get("dependencies") or [] if d["id"] in raw]
            targets[data["name"]] = Target(data["name"], data["type"], deps, artifacts,
                                           data["paths"]["build"], units, generated)
        return BuildGraph(targets)

    def closure(self, names):
        seen, todo = set(), list(names)
        while todo:
            name = todo.pop()
            if name in seen or name not in self.targets:
                continue
            seen.add(name)
            todo.extend(self.targets[name].deps)
        return seen

    def targets_of_test(self, test):
        """The targets a CTest entry runs or reads: its program, the programs among its
        arguments, and the makers of its REQUIRED_FILES."""
        found = []
        for word in test.get("command") or []:
            name = self.by_artifact.get(os.path.realpath(word))
            if name:
                found.append(name)
        for prop in test.get("properties") or []:
            if prop.get("name") == "REQUIRED_FILES":
                values = prop["value"] if isinstance(prop["value"], list) else [prop["value"]]
                for path in values:
                    name = self.by_generated.get(os.path.realpath(path)) or self.by_artifact.get(os.path.realpath(path))
                    if name:
                        found.append(name)
        return sorted(set(found))


# [SECTION] Costs
def percentile(values, fraction, fallback):
    values = sorted(v for v in values if v > 0)
    if not values:
        return fallback
    return values[min(len(values) - 1, int(fraction * len(values)))]


class PresetCosts:
    """Measured CPU seconds of one preset's targets and entries, with safe defaults for what
    was not measured: a high share of the measured ones, by compiled unit for a target."""

    def __init__(self, data, run_floor=0.0):
        # A run takes at least this (a fuzz smoke run fuzzes for its seconds however loaded
        # the machine was when it was measured).
        self.run_floor = run_floor
        self.compile = data.get("compile", {})
        self.link = data.get("link", {})
        self.other = data.get("other", {})
        self.units = data.get("units", {})
        self.runs = data.get("runs", {})
        per_unit = [self.compile[t] / self.units[t] for t in self.compile if self.units.get(t)]
        self.unit_default = percentile(per_unit, 0.75, 60.0)
        self.link_default = percentile(list(self.link.values()), 0.75, 20.0)
        self.run_default = percentile(list(self.runs.values()), 0.9, 60.0)

    def target_cpu(self, target, hit_scale):
        """CPU seconds to build one target (not what it depends on)."""
        name = target.name
        if name in self.compile or name in self.link or name in self.other:
            return self.compile.get(name, 0.0) * hit_scale + self.link.get(name, 0.0) + self.other.get(name, 0.0)
        compile_cpu = target.units * self.unit_default * hit_scale
        links = target.kind in ("EXECUTABLE", "SHARED_LIBRARY", "MODULE_LIBRARY")
        return compile_cpu + (self.link_default if links else 0.0)

    def run_cpu(self, name):
        return max(self.run_floor, self.runs.get(name, self.run_default))


# A preset not yet measured is estimated from one that instruments its units alike.
COST_PROXY = {"asan": "tsan"}


def preset_costs(all_costs, preset):
    return all_costs.get(preset) or all_costs.get(COST_PROXY.get(preset, ""), {})


def load_costs(path=COSTS_FILE):
    try:
        return json.load(open(path))
    except (OSError, ValueError):
        return {}


# [SECTION] Entries and the plan
class Entry:
    def __init__(self, stage, name, tier, targets, variant=False):
        # variant: an entry that repeats another's work (a collector-mode variant, or a fuzz
        # target's seed replay, which the fuzz stage does too): after the plain entries.
        self.stage, self.name, self.tier, self.targets, self.variant = stage, name, tier, targets, variant
        self.alone = 0.0  # estimated CPU seconds with nothing built before it
        self.share = 0.0  # CPU seconds its stage spends on its tier before it
        self.cpu = 0.0  # estimated when planned: its run and the builds it alone needs
        self.wall = 0.0
        self.new_targets = []

    def key(self, ranks):
        return (self.tier, self.variant, self.share, ranks[self.stage], self.name)


def share_out(entries, graphs, costs, hit_scale):
    """Sets each entry's share: within its stage, tier and kind, the cheaper first, what the
    stage spends before it. Ranked by share, the stages take turns within a tier, each about
    as much CPU, so no stage starves another on a small machine."""
    built, spent = {}, {}
    for entry in entries:
        graph, cost = graphs[entry.stage], costs[entry.stage]
        entry.alone = cost.run_cpu(entry.name) + sum(cost.target_cpu(graph.targets[t], hit_scale)
                                                     for t in graph.closure(entry.targets))
    for entry in sorted(entries, key=lambda e: (e.stage, e.tier, e.variant, e.alone, e.name)):
        graph, cost = graphs[entry.stage], costs[entry.stage]
        group = (entry.stage, entry.tier, entry.variant)
        entry.share = spent.get(group, 0.0)
        new = graph.closure(entry.targets) - built.setdefault(entry.stage, set())
        spent[group] = entry.share + cost.run_cpu(entry.name) + sum(cost.target_cpu(graph.targets[t], hit_scale) for t in new)
        built[entry.stage] |= new


def plan(entries, ranks, graphs, costs, hit_scale, cores, available):
    """Takes entries in rank order while they fit `available` seconds of wall time; returns
    (taken, left out). `graphs` and `costs` are per stage; an entry pays for the targets of
    its closure that no entry taken before it in its stage needs."""
    share_out(entries, graphs, costs, hit_scale)
    built = {stage: set() for stage in graphs}
    taken, left_out, used = [], [], 0.0
    for entry in sorted(entries, key=lambda e: e.key(ranks)):
        graph, cost = graphs[entry.stage], costs[entry.stage]
        new = sorted(graph.closure(entry.targets) - built[entry.stage])
        cpu = cost.run_cpu(entry.name) + sum(cost.target_cpu(graph.targets[t], hit_scale) for t in new)
        entry.cpu, entry.wall, entry.new_targets = cpu, cpu / cores, new
        if used + entry.wall <= available:
            used += entry.wall
            built[entry.stage].update(new)
            taken.append(entry)
        else:
            left_out.append(entry)
    return taken, left_out


def groups(entries, cap, max_targets=None):
    """Consecutive runs of entries of at most `cap` estimated wall seconds and at most
    `max_targets` targets of their own (one entry at least)."""
    group, wall, targets = [], 0.0, set()
    for entry in entries:
        grown = targets | set(entry.targets)
        if group and (wall + entry.wall > cap or (max_targets is not None and len(grown) > max_targets)):
            yield group
            group, wall, grown = [], 0.0, set(entry.targets)
        group.append(entry)
        wall += entry.wall
        targets = grown
    if group:
        yield group


class Clock:
    """The deadline and how far the estimates were off so far."""

    def __init__(self, deadline, now=time.time):
        self.deadline, self.now = deadline, now
        self.estimated = self.actual = 0.0

    def correction(self):
        if self.estimated < 60.0:
            return 1.0
        low, high = CORRECTION_RANGE
        return min(high, max(low, self.actual / self.estimated))

    def fits(self, wall, reserve):
        return self.now() + (wall + reserve) * self.correction() <= self.deadline

    def record(self, estimated, actual):
        self.estimated += estimated
        self.actual += actual


def print_names(title, names, out=None):
    if not names:
        return
    out = out or sys.stdout
    print(f"  {title} ({len(names)}):", file=out)
    line = "   "
    for name in names:
        if len(line) + len(name) + 1 > 100:
            print(line, file=out)
            line = "   "
        line += " " + name
    print(line, file=out)


# [SECTION] Running
def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


class Part:
    """Wall and CPU seconds of one named part of a stage, over its several runs."""

    def __init__(self, name):
        self.name, self.wall, self.cpu, self.ran = name, 0.0, 0.0, False

    def run(self, function, *args):
        wall0, cpu0 = time.time(), children_cpu()
        try:
            return function(*args)
        finally:
            self.wall += time.time() - wall0
            self.cpu += children_cpu() - cpu0
            self.ran = True

    def write(self, timing_file):
        if self.ran and timing_file:
            with open(timing_file, "a") as out:
                out.write(f"{self.name}\t{round(self.wall)}\t{round(self.cpu)}\n")


def call(command, **kwargs):
    print("+ " + " ".join(command[:8]) + (" ..." if len(command) > 8 else ""), flush=True)
    return subprocess.run(command, cwd=TOP, **kwargs).returncode


def build(stage, targets, jobs):
    if not targets:
        return 0
    return call(["cmake", "--build", "--preset", stage.preset, "-j", str(jobs), "--target"] + sorted(targets))


def run_ctest(stage, names, jobs):
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
    status = call(["ctest", "--preset", stage.preset, "-j", str(jobs), "-R", pattern])
    if status != 0 and os.environ.get("MORVA_CI_STATE"):
        # The tree may go before the run ends: the failed entries' tails are kept now.
        failed_tails.collect(os.path.join(TOP, "build", stage.preset), os.path.join(os.environ["MORVA_CI_STATE"], "failed-tails"))
    return status


def spawn(command, **kwargs):
    """Runs a command; (exit status, CPU seconds of it and what it waited for)."""
    process = subprocess.Popen(command, **kwargs)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return process.returncode, usage.ru_utime + usage.ru_stime


def fuzz_smoke_one(binary, seeds, seconds):
    """Replays the seeds, then fuzzes from them; (status, one-line report, log tail, CPU
    seconds)."""
    work = tempfile.mkdtemp()
    try:
        corpus = os.path.join(work, "corpus")
        os.mkdir(corpus)
        env = dict(os.environ)
        env["LSAN_OPTIONS"] = f"suppressions={TOP}/Tools/lsan-suppressions.txt:print_suppressions=0"
        with open(os.path.join(work, "log"), "w") as log:
            status, cpu = spawn([binary, "-runs=0", seeds], stdout=log, stderr=subprocess.STDOUT, env=env)
            if status == 0:
                status, more = spawn([binary, f"-max_total_time={seconds}", "-timeout=25", "-rss_limit_mb=2048",
                                      "-print_final_stats=1", f"-artifact_prefix={work}/", corpus, seeds],
                                     stdout=log, stderr=subprocess.STDOUT, env=env)
                cpu += more
        text = open(os.path.join(work, "log"), errors="replace").read()
        units = re.search(r"stat::number_of_executed_units: *[0-9]+", text)
        return status, units.group(0) if units else "no stats", "\n".join(text.splitlines()[-40:]), cpu
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run_fuzz(stage, names, jobs, corpus):
    fuzz_dir = os.path.join(TOP, "build", stage.preset, "Tools", "Fuzz")
    seconds = os.environ.get("MORVA_FUZZ_SMOKE_SECONDS", "10")
    failed = 0

    def one(name):
        return name, fuzz_smoke_one(os.path.join(fuzz_dir, "fuzz_" + name), os.path.join(corpus, name), seconds)

    # One target per core at a time; each target is one process.
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, (status, report, tail, _) in pool.map(one, [n[len("fuzz_"):] for n in names]):
            print(f"fuzz smoke: {name}: {report}", flush=True)
            if status != 0:
                print(tail)
                print(f"fuzz smoke: {name} failed ({status})", flush=True)
                failed += 1
    return 1 if failed else 0


# [SECTION] The stages
def configure(stage):
    build_dir = os.path.join(TOP, "build", stage.preset)
    ensure_codemodel_query(build_dir)
    status = subprocess.run(["cmake", "--preset", stage.preset, "-S", TOP], cwd=TOP, stdout=subprocess.DEVNULL).returncode
    if status != 0:
        raise SystemExit(f"ci: configuring the {stage.preset} preset failed")
    return build_dir, BuildGraph.read(build_dir)


def property_values(test, name):
    """A CTest entry's values of one property, as a list."""
    for prop in test.get("properties") or []:
        if prop.get("name") == name:
            return prop["value"] if isinstance(prop["value"], list) else [prop["value"]]
    return []


def fixture_setup_targets(graph, tests):
    """Per fixture, the targets of the entries that set it up: CTest runs those before any
    entry that requires the fixture, in whichever group that entry falls, so their programs
    must stay as long as such an entry is still to run."""
    setups = {}
    for test in tests:
        for fixture in property_values(test, "FIXTURES_SETUP"):
            setups.setdefault(fixture, set()).update(graph.targets_of_test(test))
    return setups


def stage_entries(stage, build_dir, graph, changes):
    """(wanted entries, number of entries of the stage)."""
    if stage.kind == "fuzz":
        found = list(changed_areas.fuzz_tiers(changes))
        total = len(changed_areas.fuzz_target_tiers(changes))
        return [Entry(stage.key, "fuzz_" + name, t, ["fuzz_" + name]) for t, name in found], total
    entries, total = [], 0
    listing = changed_areas.test_listing(build_dir)["tests"]
    setups = fixture_setup_targets(graph, listing)
    for t, name, test in changed_areas.test_tiers(build_dir, changes):
        if VARIANT.search(name) and stage.variants == "skip":
            continue
        variant = bool(VARIANT.search(name) or SEED_REPLAY.match(name))
        targets = graph.targets_of_test(test)
        if not targets:
            continue  # runs no program of this build: nothing for a sanitizer to see
        for fixture in property_values(test, "FIXTURES_REQUIRED"):
            targets = sorted(set(targets) | setups.get(fixture, set()))
        entries.append(Entry(stage.key, name, t, targets, variant))
    total = len(listing)
    return entries, total


def programs_done(graph, group, later_groups):
    """The programs the group built that no later group of its stage runs or links."""
    later = graph.closure([t for g in later_groups for e in g for t in e.targets])
    done = graph.closure([t for e in group for t in e.targets]) - later
    return sorted(a for name in done if graph.targets[name].kind == "EXECUTABLE" for a in graph.targets[name].artifacts)


def drop_programs(paths):
    """On a CI machine a group's programs go once run: a sanitizer tree of every program
    needs more disk than a machine spares."""
    if os.environ.get("CI") != "true":
        return
    for path in paths:
        try:
            os.remove(path)
        except OSError:
            pass


def drop_tree(stage):
    if os.environ.get("CI") == "true":
        shutil.rmtree(os.path.join(TOP, "build", stage.preset), ignore_errors=True)


def read_timing(timing_file):
    parts = {}
    if timing_file and os.path.exists(timing_file):
        for line in open(timing_file):
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3:
                parts[fields[0]] = (float(fields[1]), float(fields[2]))
    return parts


def prepare(planning_only=False):
    """Configures the stages and plans them: (the plan's state, taken, left out)."""
    state = os.environ.get("MORVA_CI_STATE") or tempfile.mkdtemp()
    timing_file = os.path.join(state, "timing")
    start = float(os.environ.get("MORVA_CI_START", time.time()))
    jobs = os.cpu_count() if not hasattr(os, "sched_getaffinity") else len(os.sched_getaffinity(0))
    # A plan on its own has no default build to learn from: it plans as for an empty cache.
    hits, misses = (0, 0) if planning_only else cache_stats()
    budget = run_budget(hits, misses)
    default_wall, default_cpu = read_timing(timing_file).get("default build", (0.0, 0.0))
    cores = effective_cores(default_wall, default_cpu, jobs)
    hit_cost = load_costs().get("hit_cost", DEFAULT_HIT_COST)
    hit_scale = (misses + hits * hit_cost) / (hits + misses) if hits + misses > 0 else 1.0
    if not planning_only:
        json.dump({"budget": budget, "hits": hits, "misses": misses, "cores": cores},
                  open(os.path.join(state, "budget.json"), "w"))

    changes = changed_areas.read_changes()
    stages = [s for s in STAGES if jobs >= s.min_cores]
    for s in STAGES:
        if s not in stages:
            print(f"{s.label} stage: not on {jobs} cores (it needs {s.min_cores})")

    planning = Part("stage planning")
    graphs, costs, entries, totals, build_dirs = {}, {}, [], {}, {}
    all_costs = load_costs().get("presets", {})

    def configure_all():
        for s in list(stages):
            build_dir = os.path.join(TOP, "build", s.preset)
            shortfall = disk_shortfall(s, free_gb(build_dir))
            if shortfall:
                print(f"{s.label} stage: skipped, {shortfall}")
                stages.remove(s)
                continue
            build_dirs[s.key], graphs[s.key] = configure(s)
            floor = float(os.environ.get("MORVA_FUZZ_SMOKE_SECONDS", "10")) if s.kind == "fuzz" else 0.0
            costs[s.key] = PresetCosts(preset_costs(all_costs, s.preset), floor)
            found, totals[s.key] = stage_entries(s, build_dirs[s.key], graphs[s.key], changes)
            entries.extend(found)
    planning.run(configure_all)
    if not planning_only:
        planning.write(timing_file)

    elapsed = time.time() - start
    if planning_only:
        # What the default build and tests would have taken before the stages.
        elapsed += float(os.environ.get("MORVA_CI_PLAN_GONE", "0"))
    available = budget - elapsed - margin(budget)
    ranks = {s.key: s.rank for s in stages}
    taken, left_out = plan(entries, ranks, graphs, costs, hit_scale, cores, max(0.0, available))
    print(f"ci plan: budget {budget:.0f} s ({hits} of {hits + misses} compilations from the cache), "
          f"{elapsed:.0f} s gone, {max(0.0, available):.0f} s for the stages on {cores:.1f} effective cores"
          + ("; everything is wanted" if changes.everything else ""))
    for s in stages:
        mine = [e for e in entries if e.stage == s.key]
        chosen = [e for e in taken if e.stage == s.key]
        counts = ", ".join(f"{changed_areas.TIER_NAMES[t]} {sum(e.tier == t for e in chosen)} of {sum(e.tier == t for e in mine)}"
                           for t in sorted(changed_areas.TIER_NAMES) if any(e.tier == t for e in mine))
        print(f"{s.label} stage: {len(chosen)} of {totals[s.key]} entries ({counts or 'none wanted'}); "
              f"estimated {sum(e.cpu for e in chosen):.0f} s CPU, {sum(e.wall for e in chosen):.0f} s wall")
        if planning_only:
            print_names("taken", [f"{e.name}[{changed_areas.TIER_NAMES[e.tier]}]" for e in chosen])
        print_names("left out, past the budget", [e.name for e in left_out if e.stage == s.key])
    context = {"state": state, "timing_file": timing_file, "start": start, "budget": budget, "jobs": jobs,
               "stages": stages, "ranks": ranks, "build_dirs": build_dirs, "graphs": graphs}
    return context, taken, left_out


def plan_only():
    """Configures the stages' trees and prints the plan a run would start from, building
    nothing: the budget as for an empty cache unless MORVA_CI_BUDGET_SECONDS sets one, with
    MORVA_CI_PLAN_GONE seconds counted as taken by the default build and tests."""
    prepare(planning_only=True)
    return 0


class Actions:
    """What a stage does to the machine, so that a test can stand in for it."""
    free_gb = staticmethod(free_gb)
    build = staticmethod(build)
    run_ctest = staticmethod(run_ctest)
    run_fuzz = staticmethod(run_fuzz)
    drop_programs = staticmethod(drop_programs)
    drop_tree = staticmethod(drop_tree)


def run(corpus):
    context, taken, _ = prepare()
    return execute(context, taken, corpus)


def execute(context, taken, corpus, act=Actions):
    """Builds and runs the taken entries stage by stage, group by group; 1 when any failed."""
    stages, ranks, budget, jobs = context["stages"], context["ranks"], context["budget"], context["jobs"]
    timing_file = context["timing_file"]
    clock = Clock(context["start"] + budget - margin(budget))
    failures = []
    cap = max(MIN_GROUP_SECONDS, GROUP_FRACTION * budget)
    for s in stages:
        mine = [e for e in taken if e.stage == s.key]
        later = [e for e in taken if ranks[e.stage] > s.rank]
        built, ran = Part(f"{s.label} build"), Part(f"{s.label} {'smoke' if s.kind == 'fuzz' else 'tests'}")
        all_groups = list(groups(mine, cap, programs_per_group(s, act.free_gb(context["build_dirs"][s.key]))))
        for index, group in enumerate(all_groups):
            shortfall = disk_shortfall(s, act.free_gb(context["build_dirs"][s.key]))
            if shortfall:
                # Not the code's fault: what is left of the stage is left out, by name.
                print_names(f"{s.label}: left out, {shortfall}", [e.name for g in all_groups[index:] for e in g])
                break
            wall = sum(e.wall for e in group)
            reserve = sum(e.wall for e in later)
            if not clock.fits(wall, reserve):
                print_names(f"{s.label}: left out, the wall clock is past this group's time", [e.name for e in group])
                continue
            began = time.time()
            targets = sorted({t for e in group for t in e.targets})
            if built.run(act.build, s, targets, jobs) != 0:
                failures.append(f"{s.label} build")
                free = act.free_gb(context["build_dirs"][s.key])
                if disk_shortfall(s, free):
                    print(f"{s.label} build: failed with {free:.1f} GB free on disk: the disk may have filled")
                clock.record(wall, time.time() - began)
                continue
            names = [e.name for e in group]
            if s.kind == "fuzz":
                status = ran.run(act.run_fuzz, s, names, jobs, corpus)
            else:
                status = ran.run(act.run_ctest, s, names, jobs)
            if status != 0:
                failures.append(f"{s.label} {'smoke' if s.kind == 'fuzz' else 'tests'}")
            act.drop_programs(programs_done(context["graphs"][s.key], group, all_groups[index + 1:]))
            clock.record(wall, time.time() - began)
        built.write(timing_file)
        ran.write(timing_file)
        if mine:
            print(f"{s.label} stage: estimated {sum(e.wall for e in mine):.0f} s wall, took {built.wall + ran.wall:.0f} s")
        act.drop_tree(s)
    if failures:
        print("ci: failed: " + ", ".join(sorted(set(failures))))
        return 1
    return 0


def summary():
    state = os.environ["MORVA_CI_STATE"]
    start = float(os.environ["MORVA_CI_START"])
    jobs = len(os.sched_getaffinity(0))
    info = {}
    try:
        info = json.load(open(os.path.join(state, "budget.json")))
    except (OSError, ValueError):
        pass
    total = time.time() - start
    print(f"ci summary (on {jobs} cores):")
    cpu = 0.0
    for name, (wall, part_cpu) in read_timing(os.path.join(state, "timing")).items():
        print(f"  {name:<28} {wall:6.0f} s wall {part_cpu:7.0f} s CPU")
        cpu += part_cpu
    print(f"  {'all parts':<28} {'':6}        {cpu:7.0f} s CPU")
    if info.get("hits", 0) + info.get("misses", 0) > 0:
        print(f"  compiler cache hits, default build: {info['hits']} of {info['hits'] + info['misses']} compilations "
              f"({100.0 * info['hits'] / (info['hits'] + info['misses']):.0f}%)")
    hits, misses = cache_stats()
    if hits + misses > 0:
        print(f"  compiler cache hits, whole run: {hits} of {hits + misses} compilations ({100.0 * hits / (hits + misses):.0f}%)")
    else:
        print("  compiler cache hits: no compiler cache")
    budget = info.get("budget")
    verdict = lambda limit: "within" if total <= limit else "PAST"
    budget_text = (f"budget {budget:.0f} s ({WARM_BUDGET_SECONDS // 60} min with a warm cache to "
                   f"{COLD_BUDGET_SECONDS // 60} with an empty one): {verdict(budget)} it" if budget else "no budget set")
    print(f"  total: {total:.0f} s wall ({total / 60:.1f} min); {budget_text}; "
          f"limit {LIMIT_SECONDS} s: {verdict(LIMIT_SECONDS)} it")
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "run":
        sys.exit(run(sys.argv[2]))
    if len(sys.argv) == 2 and sys.argv[1] == "summary":
        sys.exit(summary())
    if len(sys.argv) == 2 and sys.argv[1] == "plan":
        sys.exit(plan_only())
    sys.exit(__doc__)
