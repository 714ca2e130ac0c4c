#!/usr/bin/env bash
# Installs what the build needs, builds the main program and the data-folder builder, writes
# a bundle folder and runs the main program on it for 120 frames. Extra arguments go to the
# main program (for example -batchmode, or -frames N to run longer).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$top/Tools/setup.sh"
cd "$top"
configure
cmake --build --preset "$preset" --target orlavo morva_build_data -j "$jobs"
bundle="$top/build/$preset/bundle"
rm -rf "$bundle"
"$top/build/$preset/Tools/DataFolderBuilder/morva_build_data" "$bundle"
exec "$top/build/$preset/Classes/orlavo" -frames 120 "$@" "$bundle"
