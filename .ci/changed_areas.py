#!/usr/bin/env python3
"""Chooses what CI's sanitizer and fuzz stages run: the areas a submission changed plus a fixed
core set. Changed files come from `git diff` against the commit in .ci/landed (the last landed
main); without that commit, or when the build machinery changed, everything runs.

  changed_areas.py tests BUILD_DIR   the CTest entries to run, one "name<TAB>target" line each
  changed_areas.py fuzz              the fuzz targets to run, one name a line

An area is a source folder: a test's area is the folder its executable is defined in (the
build tree mirrors the source tree), without a trailing "Tests" part; a fuzz target's areas
are the folders of the headers its source includes. An entry runs when a changed file lies in
one of its areas.
"""
import json
import os
import re
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Always run: the lowest layers, cheap to build, which everything stands on.
CORE_AREAS = ["Runtime/Core", "Platform/Quorax", "Platform/ClassLibrary"]
# A change here can change every build: everything runs.
MACHINERY = re.compile(r"^(CMakeLists\.txt|CMakePresets\.json|cmake/|\.ci/|Tools/(test|common|setup|run)\.sh|Tools/packages\.txt)")


def changed_files():
    """The changed paths, or None for "everything"."""
    if os.environ.get("MORVA_CI_ALL") == "1":
        return None
    try:
        landed = open(os.path.join(TOP, ".ci", "landed")).read().split()[0]
        out = subprocess.run(["git", "-C", TOP, "diff", "--name-only", landed, "HEAD"],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, IndexError, subprocess.CalledProcessError):
        return None
    files = [f for f in out.splitlines() if f]
    if any(MACHINERY.match(f) for f in files):
        return None
    return files


def under(path, area):
    return path == area or path.startswith(area + "/")


def selected(areas, files, core=CORE_AREAS):
    """Everything runs, or the entry is in the core set, or a change lies in one of its areas."""
    if files is None or all(a in core for a in areas):
        return True
    return any(under(f, a) for a in areas for f in files)


def test_area(build_dir, command):
    exe = os.path.realpath(command[0]) if command else ""
    build_dir = os.path.realpath(build_dir) + "/"
    if not exe.startswith(build_dir):
        return "Classes"  # scripts that run the client
    area = os.path.dirname(exe[len(build_dir):])
    return re.sub(r"/Tests(/.*)?$", "", area)


def tests(build_dir):
    files = changed_files()
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    for test in json.loads(listing)["tests"]:
        command = test.get("command") or []
        area = test_area(build_dir, command)
        if selected([area], files):
            target = os.path.basename(command[0]) if command and os.path.realpath(command[0]).startswith(
                os.path.realpath(build_dir)) else ""
            print(f"{test['name']}\t{target}")


def fuzz():
    files = changed_files()
    folder = os.path.join(TOP, "Tools", "Fuzz")
    registered = re.findall(r"morva_fuzz_target\((\w+) (\w+\.cpp)\)",
                            open(os.path.join(folder, "CMakeLists.txt")).read())
    for name, source in registered:
        text = open(os.path.join(folder, source)).read()
        areas = {"Tools/Fuzz"}
        for header in re.findall(r'#include "([^"]+)"', text):
            parts = header.split("/")
            if len(parts) > 2:
                areas.add("/".join(parts[:2]))
        # A target of only the core's parsers is in the core set.
        if selected(sorted(areas), files, CORE_AREAS + ["Tools/Fuzz"]):
            print(name)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "tests":
        tests(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == "fuzz":
        fuzz()
    else:
        sys.exit(__doc__)
