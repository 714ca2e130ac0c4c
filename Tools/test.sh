#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test through CTest (one
# entry per test executable and collector mode; a failing entry's output names its failing
# tests). Prints the build and test times last.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$top/Tools/setup.sh"
cd "$top"
configure
timed "$preset build" cmake --build --preset "$preset" -j "$jobs"
status=0
# A failing entry runs once more before it counts: on a loaded two-core machine the collector
# stress variants have failed once (a wait or a collection landing mid-step) and passed on every
# rerun. The first run's output stays in the log, so such a failure is still seen.
# Busy entries take the cores' slots, plays a pool of their own beside them (cmake/Morva.cmake):
# two a core, at least six so a small machine overlaps their clocks' waits, at most sixteen so a
# large one does not start so many that the local platforms answer too late for their waits.
plays=$(( jobs * 2 < 6 ? 6 : (jobs * 2 > 16 ? 16 : jobs * 2) ))
pools="$top/build/$preset/test-pools.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}], "plays": [{"id": "0", "slots": %d}]}]}\n' \
  "$jobs" "$plays" > "$pools"
timed "$preset tests" ctest --preset "$preset" -j $((jobs + plays)) --resource-spec-file "$pools" \
  --repeat until-pass:2 "$@" || status=$?
# Under CI the failed entries' last lines are printed again at the log's end.
if ((status != 0)) && [[ -n "${MORVA_CI_STATE:-}" ]]; then
  python3 "$top/.ci/failed_tails.py" collect "$top/build/$preset" "$MORVA_CI_STATE/failed-tails" || true
fi
exit $status
