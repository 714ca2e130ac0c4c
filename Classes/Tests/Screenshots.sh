#!/usr/bin/env bash
# Pictures of the client's frames without a window, end to end: 30 frames with a picture
# every 10 write exactly frames 10, 20 and 30 into a folder the client makes, each a whole
# PNG of the screen's size, and 25 frames write 25 as the last; a folder nothing can be
# written into is reported once and the
# run still ends with 0; a folder that cannot be made, and "-window" without DISPLAY, end
# with 2 and say why.
#   Screenshots.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$1"; player="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$builder" "$work/bundle" >/dev/null || { echo "the data-folder builder failed"; exit 1; }
fail() { echo "FAILED: $*"; exit 1; }

# The PNG's signature and its header's width and height.
png_size() {
  local signature
  signature="$(od -An -tx1 -N8 "$1" | tr -d ' \n')"
  [ "$signature" = "89504e470d0a1a0a" ] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

output="$("$player" -frames 30 -screenshots "$work/shots/nested" -screenshot-every 10 "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; fail "exit code $status, expected 0"; }
written="$(cd "$work/shots/nested" && ls | tr '\n' ' ')"
[ "$written" = "frame-000010.png frame-000020.png frame-000030.png " ] || fail "pictures written: $written"
for picture in "$work"/shots/nested/*.png; do
  size="$(png_size "$picture")"
  [ "$size" = "1280x720" ] || fail "$(basename "$picture") is $size, expected a PNG of 1280x720"
done

# The last frame is always written, a multiple or not.
"$player" -frames 25 -screenshots "$work/last" -screenshot-every 10 "$work/bundle" >/dev/null 2>&1 || fail "25 frames"
written="$(cd "$work/last" && ls | tr '\n' ' ')"
[ "$written" = "frame-000010.png frame-000020.png frame-000025.png " ] || fail "pictures of 25 frames: $written"

# /proc/self is a folder in which no file can be made. Into a file: on a pipe the engine's
# lines are copied to the system log as well.
"$player" -frames 12 -screenshots /proc/self -screenshot-every 5 "$work/bundle" >"$work/log" 2>&1
status=$?
output="$(cat "$work/log")"
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; fail "a failing write ended the run with $status"; }
reports="$(grep -c -- '-screenshots: frame ' <<<"$output")"
[ "$reports" -eq 1 ] || { printf '%s\n' "$output"; fail "$reports reports of failed writes, expected 1"; }
grep -q -- '-screenshots: frame 5 was not written' <<<"$output" || fail "the first failed frame is named"

touch "$work/file"
output="$("$player" -frames 1 -screenshots "$work/file/shots" "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 2 ] || fail "a folder under a file ended with $status, expected 2"
grep -q '^orlavo: -screenshots: ' <<<"$output" || fail "no reason for the folder: $output"

output="$(env -u DISPLAY "$player" -window -frames 1 "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 2 ] || fail "-window without DISPLAY ended with $status, expected 2"
grep -qxF 'orlavo: -window needs a display (DISPLAY is not set)' <<<"$output" || fail "message: $output"
echo "pictures: frames 10, 20 and 30 of 1280x720; failures reported once; no display refused"
