#!/usr/bin/env python3
"""Measures what CI's optional stages estimate with (.ci/costs.json): for one preset, the CPU
seconds of each target's compilation and link in a build from an empty compiler cache, and of
each CTest entry (or, for the fuzz preset, each target's smoke run). Run on demand, never in
CI, with the cache pointed at an empty folder so that every compilation is a real one:

  CCACHE_DIR=$(mktemp -d) python3 .ci/measure_costs.py tsan [-j N] [--hit-cost]
  CCACHE_DIR=$(mktemp -d) python3 .ci/measure_costs.py fuzz --corpus build/default/Tools/Fuzz/corpus

It builds the preset's whole tree (the fuzz preset: its fuzz targets) into build/<preset>,
which it empties first; with --groups N only what the entries run, N entries at a time, each
group's programs removed once run (a whole sanitizer tree of programs outgrows the disk). Each build edge's time comes from ninja's log, scaled so that the sum
is the CPU time the build took; each entry's CPU time is that of its own process tree.
--hit-cost builds the tree a second time from the then-filled cache and keeps the ratio of
the compilations' times as the cost of a cache hit.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stages  # noqa: E402

TOP = stages.TOP
OBJECT_DIR = re.compile(r"(^|/)CMakeFiles/([^/]+)\.dir/")


def ninja_log_entries(build_dir, skip):
    """The log's edges after its first `skip` lines, each output's latest: (start ms, end ms,
    output, hash), each edge once however many outputs it has."""
    path = os.path.join(build_dir, ".ninja_log")
    lines = open(path).read().splitlines()[skip:] if os.path.exists(path) else []
    latest = {}
    for line in lines:
        fields = line.split("\t")
        if len(fields) != 5 or line.startswith("#"):
            continue
        start, end, _, output, digest = fields
        latest[output] = (int(start), int(end), digest)
    seen, edges = set(), []
    for output, (start, end, digest) in latest.items():
        if (start, end, digest) in seen:
            continue
        seen.add((start, end, digest))
        edges.append((start, end, output, digest))
    return edges


def log_length(build_dir):
    path = os.path.join(build_dir, ".ninja_log")
    return len(open(path).read().splitlines()) if os.path.exists(path) else 0


def attribute(edges, build_dir, graph):
    """Seconds per target and kind ("compile", "link", "other") from the edges."""
    result = {"compile": {}, "link": {}, "other": {}}
    for start, end, output, _ in edges:
        seconds = (end - start) / 1000.0
        match = OBJECT_DIR.search(output)
        path = os.path.realpath(os.path.join(build_dir, output))
        if match and match.group(2) in graph.targets:
            kind, name = "compile", match.group(2)
        elif path in graph.by_artifact:
            kind, name = "link", graph.by_artifact[path]
        elif path in graph.by_generated:
            kind, name = "other", graph.by_generated[path]
        else:
            kind, name = "other", "(unattributed)"
        result[kind][name] = result[kind].get(name, 0.0) + seconds
    return result


def timed_build(preset, targets, jobs):
    cpu0, wall0 = stages.children_cpu(), time.time()
    command = ["cmake", "--build", "--preset", preset, "-j", str(jobs)] + (["--target"] + targets if targets else [])
    if subprocess.run(command, cwd=TOP).returncode != 0:
        raise SystemExit(f"measure: the {preset} build failed")
    return time.time() - wall0, stages.children_cpu() - cpu0


def fresh_configure(spec):
    build_dir = os.path.join(TOP, "build", spec.preset)
    shutil.rmtree(build_dir, ignore_errors=True)
    return stages.configure(spec)


def measure_build(spec, jobs, fuzz_targets, resume, group_size):
    """With resume the tree of a build that stopped is finished: its edges count with this
    run's, scaled as this run's are. With group_size (test presets) the build goes a group of
    entries at a time, each group run at once (measure_in_groups)."""
    if resume:
        build_dir, graph = stages.configure(spec)
    else:
        build_dir, graph = fresh_configure(spec)
    before = log_length(build_dir)
    runs = None
    if group_size:
        runs, (wall, cpu) = measure_in_groups(spec, build_dir, graph, jobs, group_size)
    else:
        wall, cpu = timed_build(spec.preset, fuzz_targets, jobs)
    this_run = attribute(ninja_log_entries(build_dir, before), build_dir, graph)
    edges = ninja_log_entries(build_dir, 0)
    raw = attribute(edges, build_dir, graph)
    logged = sum(sum(kind.values()) for kind in this_run.values())
    scale = cpu / logged if logged > 0 else 1.0
    print(f"measure: {spec.preset} build {wall:.0f} s wall, {cpu:.0f} s CPU, {len(edges)} edges; this run's log "
          f"{logged:.0f} s (scaled by {scale:.2f})")
    costs = {kind: {name: round(seconds * scale, 1) for name, seconds in sorted(per.items())} for kind, per in raw.items()}
    costs["units"] = {name: t.units for name, t in sorted(graph.targets.items()) if t.units}
    total = sum(sum(kind.values()) for kind in raw.values()) * scale
    return build_dir, graph, costs, raw, (wall, total), runs


def measure_hit_cost(spec, jobs, fuzz_targets, cold_raw):
    build_dir, graph = fresh_configure(spec)
    skip = log_length(build_dir)
    timed_build(spec.preset, fuzz_targets, jobs)
    warm = attribute(ninja_log_entries(build_dir, skip), build_dir, graph)
    cold_compile, warm_compile = sum(cold_raw["compile"].values()), sum(warm["compile"].values())
    return round(warm_compile / cold_compile, 3) if cold_compile > 0 else stages.DEFAULT_HIT_COST


def run_entries(spec, names, jobs):
    def one(name):
        status, cpu = stages.spawn(["ctest", "--preset", spec.preset, "-R", "^" + re.escape(name) + "$"], cwd=TOP,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return name, status, cpu

    runs = {}
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, status, cpu in pool.map(one, names):
            runs[name] = round(cpu, 1)
            if status != 0:
                print(f"measure: {name} failed under {spec.preset} ({status})", flush=True)
    return runs


def measure_tests(spec, build_dir, jobs):
    return run_entries(spec, [t["name"] for t in stages.changed_areas.test_listing(build_dir)["tests"]], jobs)


def measure_in_groups(spec, build_dir, graph, jobs, group_size):
    """Builds what the entries run a group at a time, runs the group and removes the programs
    no later group runs: a whole sanitizer tree of programs needs more disk than a machine
    spares. Answers the runs and the builds' (wall, CPU)."""
    listing = stages.changed_areas.test_listing(build_dir)
    entries = sorted(((graph.targets_of_test(t), t["name"]) for t in listing["tests"]), key=lambda e: (e[0], e[1]))
    groups = [entries[i:i + group_size] for i in range(0, len(entries), group_size)]
    runs, wall, cpu = {}, 0.0, 0.0
    for index, group in enumerate(groups):
        targets = sorted({t for targets, _ in group for t in targets})
        if targets:
            w, c = timed_build(spec.preset, targets, jobs)
            wall, cpu = wall + w, cpu + c
        runs.update(run_entries(spec, [name for _, name in group], jobs))
        later = {t for g in groups[index + 1:] for targets, _ in g for t in targets}
        for name in targets:
            target = graph.targets.get(name)
            if target is not None and target.kind == "EXECUTABLE" and name not in later:
                for artifact in target.artifacts:
                    if os.path.exists(artifact):
                        os.remove(artifact)
        print(f"measure: group {index + 1} of {len(groups)} done", flush=True)
    return runs, (wall, cpu)


def measure_fuzz(spec, fuzz_targets, corpus, jobs):
    fuzz_dir = os.path.join(TOP, "build", spec.preset, "Tools", "Fuzz")
    seconds = os.environ.get("MORVA_FUZZ_SMOKE_SECONDS", "10")

    def one(target):
        name = target[len("fuzz_"):]
        return target, stages.fuzz_smoke_one(os.path.join(fuzz_dir, target), os.path.join(corpus, name), seconds)

    runs = {}
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for target, (status, _, _, cpu) in pool.map(one, fuzz_targets):
            runs[target] = round(cpu, 1)
            if status != 0:
                print(f"measure: {target} failed its smoke run ({status})", flush=True)
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("preset", choices=[s.preset for s in stages.STAGES])
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--corpus", help="the seed corpora (fuzz preset)")
    parser.add_argument("--hit-cost", action="store_true")
    parser.add_argument("--resume", action="store_true", help="finish the tree of a measurement that stopped")
    parser.add_argument("--groups", type=int, default=0, metavar="N",
                        help="build and run N entries at a time, removing programs once run (test presets)")
    parser.add_argument("--output", default=stages.COSTS_FILE)
    args = parser.parse_args()
    if not os.environ.get("CCACHE_DIR"):
        raise SystemExit("measure: point CCACHE_DIR at an empty folder (the shared cache would serve the build)")
    spec = next(s for s in stages.STAGES if s.preset == args.preset)
    fuzz_targets = []
    if spec.kind == "fuzz":
        if not args.corpus:
            raise SystemExit("measure: the fuzz preset needs --corpus")
        fuzz_targets = ["fuzz_" + n for n in re.findall(r"morva_fuzz_target\((\w+) ",
                                                          open(os.path.join(TOP, "Tools", "Fuzz", "CMakeLists.txt")).read())]
    group_size = args.groups if spec.kind != "fuzz" else 0
    build_dir, graph, costs, raw, totals, runs = measure_build(spec, args.jobs, fuzz_targets, args.resume, group_size)
    if spec.kind == "fuzz":
        costs["runs"] = measure_fuzz(spec, fuzz_targets, os.path.abspath(args.corpus), args.jobs)
    else:
        costs["runs"] = runs if runs is not None else measure_tests(spec, build_dir, args.jobs)
    table = stages.load_costs(args.output)
    commit = subprocess.run(["git", "-C", TOP, "rev-parse", "--short=8", "HEAD"], capture_output=True, text=True).stdout.strip()
    costs["measured"] = (f"{commit}, {time.strftime('%Y-%m-%d')}, -j{args.jobs}: build {totals[1]:.0f} s CPU; "
                         f"runs {sum(costs['runs'].values()):.0f} s CPU")
    table.setdefault("presets", {})[spec.preset] = costs
    if args.hit_cost:
        table["hit_cost"] = measure_hit_cost(spec, args.jobs, fuzz_targets, raw)
        print(f"measure: a cache hit costs {table['hit_cost']} of a compilation")
    table.setdefault("hit_cost", stages.DEFAULT_HIT_COST)
    with open(args.output, "w") as out:
        json.dump(table, out, indent=1, sort_keys=True)
        out.write("\n")
    print(f"measure: {spec.preset}: {costs['measured']}")


if __name__ == "__main__":
    main()
