#!/usr/bin/env bash
# Times the client's start-up against the bare programs, in alternating runs, and prints the
# medians: launch to the exit after the first presented frame (`orlavo -frames 2 BUNDLE`,
# headless) beside morva_bare_first_frame (the graphics start alone) and the same program
# replaying the client's own GL work of that run (the recipe libmorva_gl_capture.so records
# from a run of the client: programs, textures, buffers, state, draws, clears, blits,
# reads). Each kind runs warm (its caches kept from the run before) and cold (a new home
# folder for the client and a new folder for Mesa's shader cache, which
# Mesa otherwise keeps in the user's own home whatever HOME says, for the client and the
# bare programs alike).
#   Tools/startup-bench.sh [RUNS] [CLIENT]
# RUNS: runs of each kind (default 11); CLIENT: the program to time (default the build's
# orlavo; another build's copy compares two). MORVA_STARTUP_CPUS: the taskset list (default
# 9). Needs the targets orlavo, morva_build_data and benchmarks (or the two start-up ones).
# Prints one line per kind: median and range of wall milliseconds and of peak resident KB.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$top/build/${MORVA_PRESET:-default}"
runs="${1:-11}"
client="${2:-$build/Classes/orlavo}"
cpus="${MORVA_STARTUP_CPUS:-9}"
bare="$build/Benchmarks/morva_bare_first_frame"
capture="$build/Benchmarks/libmorva_gl_capture.so"

work="$(mktemp -d "${TMPDIR:-/tmp}/startup-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/Tools/DataFolderBuilder/morva_build_data" "$work/bundle" > "$work/build.log" 2>&1
mkdir -p "$work/home" "$work/capture-home"

# The recipe from a run of its own, pinned as the timed runs are (a program loaded from a
# driver binary is replayed from the same bytes, which the driver takes back only on the
# processors it made them for).
HOME="$work/capture-home" MORVA_GL_CAPTURE="$work/recipe.txt" LD_PRELOAD="$capture" \
  taskset -c "$cpus" "$client" -frames 2 "$work/bundle" > "$work/capture.log" 2>&1
echo "recipe: $(grep -ac '^link ' "$work/recipe.txt") programs linked, $(grep -ac '^programbinary ' "$work/recipe.txt") from binaries," \
  "$(grep -acE '^draw(arrays|elements) ' "$work/recipe.txt") draws," \
  "$(grep -acE '^(storage|image) ' "$work/recipe.txt") texture images, $(grep -ac '^read ' "$work/recipe.txt") read-backs"

# One timed run: wall milliseconds and peak resident KB appended to the kind's file.
timed() {
  local kind="$1"; shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/rss" taskset -c "$cpus" "$@" > "$work/out.log" 2>&1 ||
    { echo "$kind: the run failed (its output: $work/out.log)" >&2; trap - EXIT; exit 1; }
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000000 )) $(tail -1 "$work/rss")" >> "$work/$kind"
}

# Warm-up: the warm kinds start from caches their own earlier run filled.
HOME="$work/home" taskset -c "$cpus" "$client" -frames 2 "$work/bundle" > /dev/null 2>&1
taskset -c "$cpus" "$bare" "$work/recipe.txt" > /dev/null 2>&1
for ((i = 0; i < runs; ++i)); do
  fresh="$work/cold-$i"
  mkdir -p "$fresh/home" "$fresh/mesa"
  HOME="$work/home" timed client-warm "$client" -frames 2 "$work/bundle"
  timed bare-warm "$bare" "$work/recipe.txt"
  timed bare-start "$bare"
  HOME="$fresh/home" MESA_SHADER_CACHE_DIR="$fresh/mesa" timed client-cold "$client" -frames 2 "$work/bundle"
  MESA_SHADER_CACHE_DIR="$fresh/mesa-bare" timed bare-cold "$bare" "$work/recipe.txt"
  rm -rf "$fresh"
done

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%d (%d-%d)", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), cpus $cpus, $runs runs each"
for kind in client-warm bare-warm client-cold bare-cold bare-start; do
  printf '%-12s %s ms, peak resident %s KB\n' "$kind" "$(cut -d' ' -f1 "$work/$kind" | median)" \
    "$(cut -d' ' -f2 "$work/$kind" | median)"
done
