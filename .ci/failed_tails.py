#!/usr/bin/env python3
"""The last lines of each failed CTest entry's output, kept for the end of CI's log.

A long run's log is read from its two ends: a failing entry's own output sits in the middle,
and the build tree that holds it may go before the run ends. So right after a failing ctest
run, `collect BUILD_DIR FILE` appends each failed entry's tail (from the tree's LastTest.log)
to FILE; `show FILE` prints what was collected, last in the log.
"""
import os
import re
import sys

TAIL_LINES = 40
# Lines that carry nothing when a tail is this short.
NOISE = re.compile(r"^\s*$|^\(Filename: |^You are using download over http")
TESTING = re.compile(r"^[0-9]+/[0-9]+ Testing: (.+)$")
# A test program's own failing cases: the tail may hold only its summary, so the lines that
# say why each case failed are kept as well.
CASE_RUN = re.compile(r"^\[ RUN      \] (\S+)$")
CASE_FAILED = re.compile(r"^\[  FAILED  \] (\S+) \(\d+ ms\)$")
FAILURE = re.compile(r"Failure$|^CHECK failed|^ERROR: AddressSanitizer|^WARNING: ThreadSanitizer")
FAILURE_CONTEXT = 8  # lines kept after each failure line
FAILURE_LINES = 40   # at most this many from an entry's failing cases


def failed_blocks(log_text):
    """(entry name, its output lines, its result line) for each entry that did not pass."""
    name, output, in_output, result = None, [], False, ""
    for line in log_text.splitlines():
        found = TESTING.match(line)
        if found:
            name, output, in_output, result = found.group(1).strip(), [], False, ""
            continue
        if name is None:
            continue
        if line == "Output:":
            in_output = True
            continue
        if line == "<end of output>":
            in_output = False
            continue
        if in_output:
            if not line.startswith("-" * 20) or output:
                output.append(line)
            continue
        if line.startswith("Test ") and not line.startswith("Test time"):
            result = line
            if result != "Test Passed.":
                yield name, output, result
            name = None


def failure_lines(output):
    """Each failing case's first and last lines and each of its failure lines with a few after
    it, at most FAILURE_LINES; empty when the output shows no failing case."""
    kept, start = [], None
    for i, line in enumerate(output):
        run = CASE_RUN.match(line)
        if run:
            start = i
            continue
        failed = CASE_FAILED.match(line)
        if failed is None or start is None:
            continue
        case, keep_until = output[start:i + 1], -1
        for j, l in enumerate(case):
            if FAILURE.search(l):
                keep_until = j + FAILURE_CONTEXT
            if j <= keep_until or j == 0 or j == len(case) - 1:
                kept.append(l)
        start = None
    return kept[:FAILURE_LINES]


def still_failed(temporary):
    """The entries ctest lists as failed at the end (a rerun that passed is not among them);
    None when it wrote no list."""
    listed = os.path.join(temporary, "LastTestsFailed.log")
    if not os.path.exists(listed):
        return None
    with open(listed, errors="replace") as f:
        return {line.strip().partition(":")[2] for line in f if ":" in line}


def collect(build_dir, out_file):
    temporary = os.path.join(build_dir, "Testing", "Temporary")
    log = os.path.join(temporary, "LastTest.log")
    if not os.path.exists(log):
        return
    with open(log, errors="replace") as f:
        text = f.read()
    failed = still_failed(temporary)
    # An entry run twice keeps its last failed run only.
    last = {}
    for name, output, result in failed_blocks(text):
        if failed is None or name in failed:
            last[name] = (output, result)
    with open(out_file, "a") as out:
        for name, (output, result) in last.items():
            quiet = [l for l in output if not NOISE.match(l)]
            tree = os.path.basename(build_dir.rstrip('/'))
            why = failure_lines(quiet)
            if why:
                out.write(f"=== {name} ({tree}): its failing cases:\n")
                out.write("".join(l + "\n" for l in why))
            out.write(f"=== {name} ({tree}): {result} Its last lines:\n")
            out.write("".join(l + "\n" for l in quiet[-TAIL_LINES:]))


def show(out_file):
    if os.path.exists(out_file) and os.path.getsize(out_file) > 0:
        print("ci: the failed entries' last lines:")
        with open(out_file, errors="replace") as f:
            sys.stdout.write(f.read())


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "collect":
        collect(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "show":
        show(sys.argv[2])
    else:
        sys.exit("usage: failed_tails.py collect BUILD_DIR FILE | show FILE")
