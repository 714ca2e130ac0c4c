#!/usr/bin/env bash
# Installs what the build needs, builds the main program and the data-folder builder, writes
# a bundle folder and runs the main program on it for 120 frames. Extra arguments go to the
# main program (for example -batchmode, -frames N to run longer, -window to run in a desktop
# window until it is closed, -screenshots DIR for pictures of the frames).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
bash "$top/Tools/setup.sh"
cd "$top"
configure
cmake --build --preset "$preset" --target orlavo morva_build_data -j "$jobs"
bundle="$top/build/$preset/bundle"
rm -rf "$bundle"
"$top/build/$preset/Tools/DataFolderBuilder/morva_build_data" "$bundle"
# A window runs until it is closed, unless a frame count is asked for.
limit=(-frames 120)
for argument in "$@"; do
  [ "$argument" = "-window" ] && limit=()
done
exec "$top/build/$preset/Classes/orlavo" "${limit[@]}" "$@" "$bundle"
