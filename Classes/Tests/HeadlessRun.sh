#!/usr/bin/env bash
# The client end to end: build a bundle folder, run the client for 60 display-link frames,
# check its life-cycle, start-up and unload lines, that the frames were paced by the display
# link (30 frames per second when the game sets no rate: at least 1.5 s), and its exit code.
#   HeadlessRun.sh <morva_build_data> <orlavo> [switches...]
set -uo pipefail
builder="$1"; player="$2"; shift 2
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
"$builder" "$bundle" || { echo "the data-folder builder failed"; exit 1; }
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
[ "$elapsed_ms" -ge 1500 ] || { echo "60 frames took ${elapsed_ms} ms: not paced by the display link"; exit 1; }
echo "60 frames in ${elapsed_ms} ms"
