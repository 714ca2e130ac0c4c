#!/usr/bin/env bash
# Installs what the build needs, builds the main program and runs it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$top/Tools/setup.sh"
cd "$top"
configure
cmake --build --preset "$preset" --target orlavo -j "$jobs"
exec "$top/build/$preset/Classes/orlavo" "$@"
