#!/usr/bin/env bash
# The client with a desktop window, as a user starts it (run under WithXvfb.sh): 90 frames
# in a window, a picture every 30, the life-cycle lines and exit code 0.
#   WindowRun.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$1"; player="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$builder" "$work/bundle" >/dev/null || { echo "the data-folder builder failed"; exit 1; }
output="$("$player" -window -frames 90 -screenshots "$work/shots" -screenshot-every 30 "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; echo "exit code $status, expected 0"; exit 1; }
for line in '-> applicationDidBecomeActive()' '-> applicationWillTerminate()'; do
  grep -qxF -- "$line" <<<"$output" || { echo "no line \"$line\""; exit 1; }
done
! grep -q 'X error' <<<"$output" || { printf '%s\n' "$output"; echo "the window met an X error"; exit 1; }
written="$(cd "$work/shots" && ls | tr '\n' ' ')"
[ "$written" = "frame-000030.png frame-000060.png frame-000090.png " ] || { echo "pictures written: $written"; exit 1; }
echo "90 frames in a window; pictures of frames 30, 60 and 90"
