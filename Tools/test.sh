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
timed "$preset tests" ctest --preset "$preset" -j "$jobs" "$@" || status=$?
exit $status
