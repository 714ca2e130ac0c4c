#!/usr/bin/env bash
# The client on a bundle folder named the way a user types it: the data-folder builder on a
# one-name relative folder that does not exist yet, then the client in batch mode on that
# folder named relative, with "./", with "../" and absolute; every engine line reaches the
# screen once, with standard error in the same stream and on a terminal.
#   HeadlessLaunchPaths.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$(realpath "$1")"; player="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
cd "$work/run" || exit 1
"$builder" good > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "the builder failed on a relative one-name folder"; exit 1; }
[ -f good/Data/globalgamemanagers ] || { echo "the builder wrote no good/Data/globalgamemanagers"; exit 1; }
banner='Initialize engine version'
for bundle in good ./good ../run/good "$work/run/good"; do
  output="$("$player" -batchmode -frames 5 "$bundle" 2>&1)"
  status=$?
  if [ "$status" -ne 0 ] || grep -q 'No GlobalGameManagers file was found' <<<"$output"; then
    printf '%s\n' "$output"; echo "bundle \"$bundle\": exit code $status"; exit 1
  fi
  count=$(grep -c "^$banner" <<<"$output")
  [ "$count" -eq 1 ] || { echo "bundle \"$bundle\": the banner came $count times with standard error in the same stream"; exit 1; }
done
# On a terminal (script gives the client one).
output="$(script -qec "\"$player\" -batchmode -frames 2 good" /dev/null)"
status=$?
[ "$status" -eq 0 ] || { printf '%s\n' "$output"; echo "on a terminal: exit code $status"; exit 1; }
count=$(grep -c "$banner" <<<"$output")
[ "$count" -eq 1 ] || { echo "on a terminal: the banner came $count times"; exit 1; }
echo "launch paths: passed"
