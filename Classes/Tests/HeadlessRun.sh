#!/usr/bin/env bash
# The client end to end: build a bundle folder, run the client for 60 display-link frames,
# check its life-cycle, start-up and unload lines, that managed code met no unbound internal
# call, that the frames were paced by the display link (30 frames per second when the game
# sets no rate: at least 1.5 s), and its exit code.
#   HeadlessRun.sh <morva_build_data> <orlavo> [--build=<builder option>]... [switches...]
# With --build=--archive the data folder holds only "data.morva3d" and "Managed", and the
# client must read it from the archive.
set -uo pipefail
builder="$1"; player="$2"; shift 2
build_options=()
while [ $# -gt 0 ] && [ "${1#--build=}" != "$1" ]; do
  build_options+=("${1#--build=}"); shift
done
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
"$builder" "${build_options[@]}" "$bundle" || { echo "the data-folder builder failed"; exit 1; }
archived=0
for option in "${build_options[@]}"; do [ "$option" = "--archive" ] && archived=1; done
if [ "$archived" -eq 1 ]; then
  [ -f "$bundle/Data/data.morva3d" ] && [ ! -e "$bundle/Data/level0" ] && [ ! -e "$bundle/Data/globalgamemanagers" ] \
    || { echo "the build did not pack its serialized files"; exit 1; }
fi
start=$(date +%s%N)
output="$("$player" -frames 60 "$@" "$bundle" 2>&1)"
status=$?
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "exit code $status, expected 0"; exit 1; }
for line in '-> applicationDidFinishLaunching()' '-> applicationDidBecomeActive()' '-> applicationWillTerminate()'; do
  grep -qxF -- "$line" <<<"$output" || { echo "no line \"$line\""; exit 1; }
done
grep -Eq '^Initialize engine version: [0-9]+\.[0-9]+\.[0-9]+[abfpx][0-9]+ \([0-9a-f]{12}\)$' <<<"$output" \
  || { echo "no version banner"; exit 1; }
grep -q '^UnloadTime: ' <<<"$output" || { echo "no unload line"; exit 1; }
! grep -q 'MissingMethodException' <<<"$output" || { echo "managed code called an unbound internal call"; exit 1; }
if [ "$archived" -eq 1 ]; then
  ! grep -q 'Player data archive' <<<"$output" || { echo "the player data archive was not mounted"; exit 1; }
fi
[ "$elapsed_ms" -ge 1500 ] || { echo "60 frames took ${elapsed_ms} ms: not paced by the display link"; exit 1; }
echo "60 frames in ${elapsed_ms} ms"
