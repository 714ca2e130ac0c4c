#!/usr/bin/env python3
"""Tells how much a CTest entry or fuzz target matters to this submission, for CI's optional
stages (.ci/stages.py): a tier per entry, lower first.

  TIER_CHANGED  an area the submission changed since the last landed main (.ci/landed)
  TIER_CORE     the fixed core set: the lowest layers, which everything stands on
  TIER_REST     everything else, wanted only when everything is asked for: the landed commit
                is unknown, the build machinery changed, or MORVA_CI_ALL=1

An area is a source folder without a trailing "Tests" part: a test's area is the folder whose
build file defines it; a fuzz target's areas are the folders of the headers its source
includes, with its own source and the fuzz support it runs on. A build machinery change asks for everything but changes no area
by itself: the areas the submission really changed still come first.

  changed_areas.py tests BUILD_DIR   "tier<TAB>name" a line, for the entries that are wanted
  changed_areas.py fuzz              the same for the fuzz targets
"""
import json
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIER_CHANGED, TIER_CORE, TIER_REST = 0, 1, 2
TIER_NAMES = {TIER_CHANGED: "changed areas", TIER_CORE: "core set", TIER_REST: "the rest"}
# The lowest layers, cheap to build, which everything stands on.
CORE_AREAS = ["Runtime/Core", "Platform/Quorax", "Platform/ClassLibrary"]
# A change here can change every build: everything is wanted. The landed commit's record is
# not one: each submission names the main it starts from there.
MACHINERY = re.compile(r"^(CMakeLists\.txt|CMakePresets\.json|cmake/|\.ci/(?!landed$)|Tools/(test|common|setup|run)\.sh|Tools/packages\.txt)")


class Changes:
    """The changed paths (None when the landed commit is unknown) and whether everything is
    wanted."""

    def __init__(self, files, everything):
        self.files = files
        self.everything = everything


def read_changes(top=TOP, environ=os.environ):
    everything = environ.get("MORVA_CI_ALL") == "1"
    try:
        with open(os.path.join(top, ".ci", "landed")) as record:
            landed = record.read().split()[0]
        out = subprocess.run(["git", "-C", top, "diff", "--name-only", landed, "HEAD"],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, IndexError, subprocess.CalledProcessError):
        return Changes(None, True)
    files = [f for f in out.splitlines() if f]
    return Changes(files, everything or any(MACHINERY.match(f) for f in files))


def under(path, area):
    return path == area or path.startswith(area + "/")


def tier(areas, changes, core=CORE_AREAS):
    """The entry's tier, or None when it is not wanted."""
    if changes.files is not None and any(under(f, a) for a in areas for f in changes.files):
        return TIER_CHANGED
    if all(a in core for a in areas):
        return TIER_CORE
    return TIER_REST if changes.everything else None


def area_of_folder(folder):
    return re.sub(r"(^|/)Tests(/.*)?$", "", folder)


def defining_folder(listing, test):
    """The source folder whose build file added the test: the outermost frame of its
    backtrace (a function defined elsewhere is called from there)."""
    graph = listing.get("backtraceGraph") or {}
    nodes, files = graph.get("nodes") or [], graph.get("files") or []
    node = test.get("backtrace")
    if node is None or not nodes:
        return ""
    while nodes[node].get("parent") is not None:
        node = nodes[node]["parent"]
    path = files[nodes[node]["file"]]
    path = os.path.realpath(path if os.path.isabs(path) else os.path.join(TOP, path))
    return os.path.dirname(os.path.relpath(path, os.path.realpath(TOP)))


# A word of a generated CTestTestfile.cmake: [=[bracketed]=], "quoted" or bare.
WORD = re.compile(r'\[(=*)\[(.*?)\]\1\]|"((?:[^"\\]|\\.)*)"|([^\s()"]+)', re.S)


def test_commands(build_dir):
    """Each test's command as the build files give it, by name: CTest's own listing leaves it
    out while the program is not built yet."""
    commands = {}
    for root, dirs, files in os.walk(build_dir):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        if "CTestTestfile.cmake" not in files:
            continue
        for line in open(os.path.join(root, "CTestTestfile.cmake"), errors="replace"):
            if not line.startswith("add_test("):
                continue
            words = []
            for bracket, inner, quoted, bare in WORD.findall(line[len("add_test("):]):
                if inner or bracket:
                    words.append(inner)
                elif quoted:
                    words.append(re.sub(r"\\(.)", r"\1", quoted))
                else:
                    words.append(bare)
            if len(words) >= 2:
                commands[words[0]] = words[1:]
    return commands


def test_listing(build_dir):
    out = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], check=True,
                         capture_output=True, text=True).stdout
    listing = json.loads(out)
    missing = [t for t in listing["tests"] if not t.get("command")]
    if missing:
        commands = test_commands(build_dir)
        for test in missing:
            test["command"] = commands.get(test["name"], [])
    return listing


# A fuzz folder's entry that runs one fuzz target (its seeds' replay).
FUZZ_ENTRY = re.compile(r"^fuzz_(\w+)\.")


def listed_tiers(listing, changes, top=TOP):
    """(tier, name, test record) for every wanted entry of a CTest listing. An entry of a fuzz
    target has that target's tier: a change to the fuzz folder's build file (a new target)
    changes no other target's entries."""
    fuzz = None
    for test in listing["tests"]:
        area = area_of_folder(defining_folder(listing, test))
        match = FUZZ_ENTRY.match(test["name"])
        if area == "Tools/Fuzz" and match:
            if fuzz is None:
                fuzz = fuzz_target_tiers(changes, top)
            t = fuzz[match.group(1)] if match.group(1) in fuzz else tier([area], changes)
        else:
            t = tier([area], changes)
        if t is not None:
            yield t, test["name"], test


def test_tiers(build_dir, changes):
    """(tier, name, test record) for every wanted entry of a build tree."""
    return listed_tiers(test_listing(build_dir), changes)


# The fuzz folder's sources that every target runs on.
FUZZ_SHARED = ["Tools/Fuzz/FuzzSupport.h", "Tools/Fuzz/FuzzSupport.cpp"]


def fuzz_tiers(changes, top=TOP):
    """(tier, target name) for every wanted fuzz target."""
    for name, t in fuzz_target_tiers(changes, top).items():
        if t is not None:
            yield t, name


def fuzz_target_tiers(changes, top=TOP):
    """Every registered fuzz target's tier (None: not wanted), in registration order. A
    target's areas are the folders of the headers its source includes, its source and the
    support it runs on: a new target beside it, or its seeds, change no other target."""
    return dict(_fuzz_target_tiers(changes, top))


def _fuzz_target_tiers(changes, top):
    folder = os.path.join(top, "Tools", "Fuzz")
    with open(os.path.join(folder, "CMakeLists.txt")) as build_file:
        registered = re.findall(r"morva_fuzz_target\((\w+) (\w+\.cpp)\)", build_file.read())
    for name, source in registered:
        with open(os.path.join(folder, source)) as source_file:
            text = source_file.read()
        folders = set()
        for header in re.findall(r'#include "([^"]+)"', text):
            parts = header.split("/")
            if len(parts) > 2 and "/".join(parts[:2]) != "Tools/Fuzz":
                folders.add("/".join(parts[:2]))
        areas = sorted(folders) + ["Tools/Fuzz/" + source] + FUZZ_SHARED
        if changes.files is not None and any(under(f, a) for a in areas for f in changes.files):
            yield name, TIER_CHANGED
        elif all(a in CORE_AREAS for a in folders):
            yield name, TIER_CORE  # a target of only the core's parsers
        else:
            yield name, TIER_REST if changes.everything else None


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tests":
        for t, name, _ in test_tiers(sys.argv[2], read_changes()):
            print(f"{t}\t{name}")
    elif len(sys.argv) == 2 and sys.argv[1] == "fuzz":
        for t, name in fuzz_tiers(read_changes()):
            print(f"{t}\t{name}")
    else:
        sys.exit(__doc__)
