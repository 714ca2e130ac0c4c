#!/usr/bin/env bash
# Tools/fuzz.sh TARGET SECONDS [libFuzzer options...]
# Builds the fuzz preset's fuzz_TARGET (clang, libFuzzer, address and undefined-behaviour
# sanitizers) with its seed corpus and fuzzes it for SECONDS. New inputs go to the target's
# working corpus, crashes, leaks and time-outs to its crash folder (both under
# build/fuzz/Tools/Fuzz/). Without arguments: lists the targets.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# Every morva_fuzz_target of Tools/Fuzz/CMakeLists.txt, in its order.
mapfile -t targets < <(sed -n 's/^morva_fuzz_target(\([a-z0-9_]*\) .*/\1/p' "$top/Tools/Fuzz/CMakeLists.txt")
if (($# < 2)); then
  echo "usage: Tools/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
if [[ ! " ${targets[*]} " =~ " ${target} " ]]; then
  echo "fuzz: unknown target '$target' (targets: ${targets[*]})" >&2
  exit 2
fi
bash "$top/Tools/setup.sh"
cd "$top"
cmake --preset fuzz -S "$top" >/dev/null
cmake --build --preset fuzz --target "fuzz_$target" morva_fuzz_corpus -j "${MORVA_FUZZ_BUILD_JOBS:-$jobs}"
dir="$top/build/fuzz/Tools/Fuzz"
# The leak check at the end of a run knows the foreign libraries' leaks as the asan tests do
# (the 2D physics world a target keeps from one input to the next among them).
export LSAN_OPTIONS="suppressions=$top/Tools/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$dir/work/$target" "$dir/crashes/$target"
exec "$dir/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$dir/crashes/$target/" "$@" "$dir/work/$target" "$dir/corpus/$target"
