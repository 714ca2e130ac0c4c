#!/usr/bin/env bash
# Plays a play script against the local platform and compares its pictures with the goldens.
#   Tools/play.sh SCRIPT [--bless]
# SCRIPT is a play script (Classes/ShellEngine/PlayScript.h), "NAME.play"; its goldens are
# Game/Content/Goldens/NAME/<picture>.png. The run builds what it needs (unless
# MORVA_PLAY_BUILD points at a build folder already built), writes a bundle folder, starts
# morva_local_platform on a run folder of its own, points the client's settings at it
# (platformHost and trustedCaFile), plays the script with a home folder of its own, stops
# the platform by its pid and compares every picture with its golden (its masks left out;
# MORVA_PLAY_UNTRUSTED=1: the settings name no trustedCaFile).
# --bless makes the run's pictures the goldens instead, refusing a picture of fewer than 8
# colours; MORVA_PLAY_GOLDENS puts the goldens elsewhere and MORVA_PLAY_BUILD_OPTIONS gives
# the data-folder builder options (--engine-only: the engine's own level; the tests of this
# script).
# When NAME.requests sits beside the script, the ids the platform received (its request log,
# RUN/requests.log) are compared with it: each of its ids (one a line, "#" starts a comment)
# must have come, in that order; other ids may come between and after. Game-server ids are
# as sent (message game * 10000 + code). Exits 0
# when the play passed, every picture matched and the requests came; otherwise the client's
# exit code (2: the script did not parse, 3: a step failed) or 1, and the run's folder (log,
# pictures, differences, the platform's request log) is kept and named.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() { echo "usage: Tools/play.sh SCRIPT [--bless]" >&2; exit 2; }
script=""; bless=0
for argument in "$@"; do
  case "$argument" in
    --bless) bless=1 ;;
    -*) usage ;;
    *) [ -z "$script" ] || usage; script="$argument" ;;
  esac
done
[ -n "$script" ] || usage
[ -f "$script" ] || { echo "play: $script: no such script" >&2; exit 2; }
script="$(cd "$(dirname "$script")" && pwd)/$(basename "$script")"
name="$(basename "$script" .play)"
goldens="${MORVA_PLAY_GOLDENS:-$top/Game/Content/Goldens}/$name"

if [ -n "${MORVA_PLAY_BUILD:-}" ]; then
  build="$MORVA_PLAY_BUILD"
else
  cd "$top"
  configure
  cmake --build --preset "$preset" --target orlavo morva_build_data morva_local_platform morva_image_compare -j "$jobs" >/dev/null ||
    { echo "play: the build failed" >&2; exit 1; }
  build="$top/build/$preset"
fi
player="$build/Classes/orlavo"
builder="$build/Tools/DataFolderBuilder/morva_build_data"
platform="$build/Tools/LocalPlatform/morva_local_platform"
compare="$build/Tools/ImageCompare/morva_image_compare"

work="$(mktemp -d "${TMPDIR:-/tmp}/play-$name-XXXXXX")"
trap stop_local_platform EXIT
keep() { echo "play: $name: $*; the run is kept in $work" >&2; }

read -r -a build_options <<< "${MORVA_PLAY_BUILD_OPTIONS:-}"
"$builder" "${build_options[@]}" "$work/bundle" > "$work/build.log" 2>&1 || { keep "the data-folder builder failed"; exit 1; }

start_local_platform "$platform" "$work/platform" || { keep "the local platform did not start"; exit 1; }
# MORVA_PLAY_UNTRUSTED=1 leaves trustedCaFile out: the platform's certificate is then trusted
# by nothing, as on a machine that was never pointed at it.
if [ "${MORVA_PLAY_UNTRUSTED:-0}" = 1 ]; then
  write_platform_settings "$work/bundle" "$platform_web"
else
  write_platform_settings "$work/bundle" "$platform_web" "$platform_ca"
fi

mkdir -p "$work/home"
HOME="$work/home" timeout 900 "$player" -play "$script" -play-pictures "$work/pictures" "$work/bundle" > "$work/client.log" 2>&1
played=$?
stop_local_platform
if [ "$played" -ne 0 ]; then
  grep -m5 '^play: ' "$work/client.log" >&2
  keep "the client ended with $played"
  exit "$played"
fi

requests="${script%.play}.requests"
if [ -f "$requests" ]; then
  received="$work/platform/requests.log"
  # The expected ids in order; each is looked for after the one before it.
  missing="$(awk -v received="$received" '
    BEGIN { n = 0; while ((getline line < received) > 0) { split(line, f, " "); got[++n] = f[1] } at = 1 }
    { sub(/#.*/, ""); gsub(/[ \t\r]/, ""); if ($0 == "") next
      if ($0 !~ /^-?[0-9]+$/) { print "bad " FNR ": " $0; exit }
      while (at <= n && got[at] != $0) at++
      if (at > n) { print "missing " $0 " (line " FNR ")"; exit }
      at++ }' "$requests")"
  case "$missing" in
    "") ;;
    bad*) keep "$(basename "$requests") line ${missing#bad }: not a request id"; exit 1 ;;
    *) keep "the platform did not receive ${missing#missing } of $(basename "$requests") in order (others may come between; see requests.log)"; exit 1 ;;
  esac
fi

failed=0
shopt -s nullglob
pictures=("$work"/pictures/*.png)
[ ${#pictures[@]} -gt 0 ] || echo "play: $name: the script took no picture"
for picture in "${pictures[@]}"; do
  shot="$(basename "$picture" .png)"
  masks=()
  if [ -f "$work/pictures/$shot.masks" ]; then
    while read -r mask; do [ -n "$mask" ] && masks+=(--mask "$mask"); done < "$work/pictures/$shot.masks"
  fi
  if [ "$bless" -eq 1 ]; then
    "$compare" --check "$picture" "${masks[@]}" || { failed=1; continue; }
    mkdir -p "$goldens"
    cp "$picture" "$goldens/$shot.png"
    echo "play: $name: blessed $shot.png"
  elif [ ! -f "$goldens/$shot.png" ]; then
    echo "play: $name: $shot.png has no golden (Tools/play.sh $script --bless makes one)"
    failed=1
  else
    "$compare" "$goldens/$shot.png" "$picture" "${masks[@]}" --diff "$work/$shot-difference.png" || failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  keep "pictures differ from their goldens"
  exit 1
fi
echo "play: $name: passed"
rm -rf "$work"
