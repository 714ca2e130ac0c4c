#!/usr/bin/env bash
# The headless player end to end: build a bundle folder, run the client for a few frames,
# check its start-up and unload lines and its exit code.
#   HeadlessRun.sh <morva_build_data> <orlavo> [player switches...]
set -uo pipefail
builder="$1"; player="$2"; shift 2
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
"$builder" "$bundle" || { echo "the data-folder builder failed"; exit 1; }
output="$("$player" -frames 10 "$@" "$bundle" 2>&1)"
status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ] || { echo "exit code $status, expected 0"; exit 1; }
grep -Eq '^Initialize engine version: [0-9]+\.[0-9]+\.[0-9]+[abfpx][0-9]+ \([0-9a-f]{12}\)$' <<<"$output" \
  || { echo "no version banner"; exit 1; }
grep -q '^UnloadTime: ' <<<"$output" || { echo "no unload line"; exit 1; }
