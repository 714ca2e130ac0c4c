#!/usr/bin/env bash
# The client with a desktop window, as a user starts it (run under Tools/with-xvfb.sh): 90 frames
# in a window, a picture every 30, the life-cycle lines and exit code 0; windows of a given
# size, one of them larger than the desktop.
#   WindowRun.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$1"; player="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$builder" "$work/bundle" >/dev/null || { echo "the data-folder builder failed"; exit 1; }
# A test never reaches a sound card, window or not.
printf '{"audioOutput": "none"}\n' > "$work/bundle/ShellSettings.json"
output="$("$player" -window -frames 90 -screenshots "$work/shots" -screenshot-every 30 "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; echo "exit code $status, expected 0"; exit 1; }
for line in '-> applicationDidBecomeActive()' '-> applicationWillTerminate()'; do
  grep -qxF -- "$line" <<<"$output" || { echo "no line \"$line\""; exit 1; }
done
! grep -q 'X error' <<<"$output" || { printf '%s\n' "$output"; echo "the window met an X error"; exit 1; }
written="$(cd "$work/shots" && ls | tr '\n' ' ')"
[ "$written" = "frame-000030.png frame-000060.png frame-000090.png " ] || { echo "pictures written: $written"; exit 1; }
# A size of its own, and one larger than the 1600x1000 desktop (the window shows it scaled
# down): the client draws at the size asked for either way.
for size in 320x200 3200x2000; do
  rm -rf "$work/shots"
  "$player" -window "$size" -frames 20 -screenshots "$work/shots" -screenshot-every 20 "$work/bundle" >"$work/log" 2>&1 \
    || { cat "$work/log"; echo "-window $size failed"; exit 1; }
  ! grep -q 'X error' "$work/log" || { cat "$work/log"; echo "-window $size met an X error"; exit 1; }
  drawn="$(od -An -tu1 -j16 -N8 "$work/shots/frame-000020.png" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')"
  [ "$drawn" = "$size" ] || { echo "-window $size drew $drawn"; exit 1; }
done
echo "90 frames in a window; pictures of frames 30, 60 and 90; sizes 320x200 and 3200x2000"
