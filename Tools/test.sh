#!/usr/bin/env bash
# Installs what the build needs, builds everything and runs every test through CTest.
# Prints the build and test times last.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$top/Tools/setup.sh"
cd "$top"
t0=$(date +%s)
configure
cmake --build --preset "$preset" -j "$jobs"
t1=$(date +%s)
status=0
ctest --preset "$preset" -j "$jobs" "$@" || status=$?
t2=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"
exit $status
