#!/usr/bin/env bash
# Runs every benchmark program of a build twice, in its default order and with random
# interleaving, briefly, and says which did not run to their end or measured nothing.
#   Tools/bench-sweep.sh [OUT_DIR] [PROGRAM...]
# The programs are build/$MORVA_PRESET/Benchmarks/morva_*_bench (target "benchmarks", built
# beforehand) or the names given. OUT_DIR (default build/$MORVA_PRESET/bench-sweep) receives,
# per program and order, its console output (NAME.ORDER.log) and JSON (NAME.ORDER.json).
# MORVA_SWEEP_MIN_TIME: the minimum time per benchmark (default 0.05 s, the library's plain
# seconds); MORVA_SWEEP_TIMEOUT: seconds a program may run (default 1200); MORVA_SWEEP_JOBS:
# programs run at once (default 2; the job benchmarks measure scaling, so keep it low);
# MORVA_SWEEP_CPUS: a CPU list for taskset (unset: no pinning).
# A program fails when it exits non-zero or by a signal, runs out of time, prints "ERROR
# OCCURRED" (SkipWithError), an uncaught exception or "already running", or when a benchmark
# it ran in both orders took under a fifth of its time in the other order, by the wall and
# by the processor alike (a measurement that did nothing in one of them; a wall time alone
# that far apart is the machine's load). Prints one line per program and order; exits 1 on any failure.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${MORVA_PRESET:-default}"
build="$top/build/$preset"
out="${1:-$build/bench-sweep}"
shift || true
min_time="${MORVA_SWEEP_MIN_TIME:-0.05}"
timeout_s="${MORVA_SWEEP_TIMEOUT:-1200}"
jobs="${MORVA_SWEEP_JOBS:-2}"
mkdir -p "$out"

programs=()
if (($# > 0)); then
  for name in "$@"; do programs+=("$build/Benchmarks/$name"); done
else
  for path in "$build"/Benchmarks/morva_*_bench; do [[ -x "$path" ]] && programs+=("$path"); done
fi
if ((${#programs[@]} == 0)); then
  echo "bench-sweep: no benchmark programs in $build/Benchmarks (build the target \"benchmarks\")" >&2
  exit 2
fi

pin=()
[[ -n "${MORVA_SWEEP_CPUS:-}" ]] && pin=(taskset -c "$MORVA_SWEEP_CPUS")

# run_one PROGRAM ORDER: one run, its status in OUT/NAME.ORDER.rc.
run_one() {
  local program="$1" order="$2" name
  name="$(basename "$program")"
  # Said either way: a program may choose interleaving by itself.
  local extra=(--benchmark_enable_random_interleaving=false)
  [[ "$order" == interleaved ]] && extra=(--benchmark_enable_random_interleaving=true)
  local start=$SECONDS status=0
  # Programs read their data folders relative to the build (as CTest runs them).
  (cd "$build" && timeout --signal=TERM --kill-after=30 "$timeout_s" "${pin[@]}" "$program" \
      --benchmark_min_time="$min_time" --benchmark_out="$out/$name.$order.json" \
      --benchmark_out_format=json "${extra[@]}") > "$out/$name.$order.log" 2>&1 || status=$?
  printf '%s %s\n' "$status" "$((SECONDS - start))" > "$out/$name.$order.rc"
}

running=0
for program in "${programs[@]}"; do
  for order in default interleaved; do
    run_one "$program" "$order" &
    running=$((running + 1))
    if ((running >= jobs)); then
      wait -n
      running=$((running - 1))
    fi
  done
done
wait

python3 - "$out" "${programs[@]}" <<'EOF'
import json, os, re, sys

out, programs = sys.argv[1], sys.argv[2:]
# A benchmark faster than this share of its time in the other order measured nothing there.
NO_OP_SHARE = 0.2
# Below this many nanoseconds per iteration in both orders, timer noise decides the ratio.
NOISE_FLOOR_NS = 50.0
BAD_TEXT = [("ERROR OCCURRED", "a benchmark stopped with an error"),
            ("terminate called", "an uncaught exception"),
            ("already running", "the job system was started twice")]
NS_PER = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
failed = False

def times(path):
    try:
        with open(path) as f:
            doc = json.load(f)
    except (OSError, ValueError):
        return {}
    result = {}
    for b in doc.get("benchmarks", []):
        if "real_time" not in b:
            continue
        # Programs that report aggregates only give their medians.
        if b.get("run_type") == "iteration":
            name = b["name"]
        elif b.get("aggregate_name") == "median":
            name = b.get("run_name", b["name"])
        else:
            continue
        unit = NS_PER.get(b.get("time_unit", "ns"), 1.0)
        result.setdefault(name, []).append((b["real_time"] * unit, b.get("cpu_time", b["real_time"]) * unit))
    return {name: sorted(v)[len(v) // 2] for name, v in result.items()}

for program in programs:
    name = os.path.basename(program)
    measured = {}
    for order in ("default", "interleaved"):
        base = os.path.join(out, f"{name}.{order}")
        problems = []
        try:
            status, seconds = open(base + ".rc").read().split()
        except (OSError, ValueError):
            status, seconds = "?", "?"
        if status == "124" or status == "137":
            problems.append("ran out of time")
        elif status != "0":
            problems.append(f"exit status {status}")
        try:
            log = open(base + ".log", errors="replace").read()
        except OSError:
            log = ""
        for text, what in BAD_TEXT:
            if text in log:
                line = next(l for l in log.splitlines() if text in l)
                problems.append(f"{what}: {line.strip()[:160]}")
        measured[order] = times(base + ".json")
        count = len(measured[order])
        state = "ok" if not problems else "FAILED"
        failed |= bool(problems)
        what = f"{count} benchmarks" if os.path.exists(base + ".json") else "a timing program of its own (no benchmark output)"
        print(f"{name} {order}: {state}, {what}, {seconds} s" + ("".join(f"\n    {p}" for p in problems)))
    a, b = measured["default"], measured["interleaved"]
    def apart(x, y):
        lo, hi = min(x, y), max(x, y)
        return hi > NOISE_FLOOR_NS and lo < NO_OP_SHARE * hi
    for bench in sorted(set(a) & set(b)):
        (wall_a, cpu_a), (wall_b, cpu_b) = a[bench], b[bench]
        if apart(wall_a, wall_b) and apart(cpu_a, cpu_b):
            failed = True
            print(f"    FAILED {bench}: {wall_a:.0f} ns in the default order, {wall_b:.0f} ns interleaved")
    missing = sorted(set(a) ^ set(b))
    if missing:
        failed = True
        print(f"    FAILED: ran in one order only: {', '.join(missing[:5])}")
sys.exit(1 if failed else 0)
EOF
