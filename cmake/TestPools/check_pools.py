#!/usr/bin/env python3
"""Every CTest entry of a build folder is in exactly one pool, and the plays pool holds the
play scripts (Tools/play.sh) and nothing else: an entry outside the pools would run beside
the cores' busy entries uncounted."""
import json
import os
import subprocess
import sys
import tempfile


def pools_of(test):
    for prop in test.get("properties", []):
        if prop["name"] == "RESOURCE_GROUPS":
            return [req[".type"] for group in prop["value"] for req in group["requirements"]]
    return []


def listing_of(build_dir):
    # Listed from a folder of its own: CTest writes its log where it lists, and the build
    # folder's log belongs to the run this check is part of.
    with tempfile.TemporaryDirectory() as scratch:
        with open(os.path.join(scratch, "CTestTestfile.cmake"), "w") as top:
            top.write(f'subdirs("{os.path.abspath(build_dir)}")\n')
        return subprocess.run(["ctest", "--test-dir", scratch, "--show-only=json-v1"], check=True,
                              capture_output=True, text=True).stdout


def main(build_dir):
    listing = listing_of(build_dir)
    faults = []
    seen = {"plays": 0, "cpus": 0}
    for test in json.loads(listing)["tests"]:
        pools = pools_of(test)
        plays = any(arg.endswith("Tools/play.sh") for arg in test.get("command", []))
        if pools != (["plays"] if plays else ["cpus"]):
            faults.append(f"{test['name']}: pools {pools or 'none'}")
        else:
            seen[pools[0]] += 1
    faults += [f"no entry in the {pool} pool" for pool, count in seen.items() if count == 0]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
