#!/usr/bin/env bash
# Plays a play script against the local platform and compares its pictures with the goldens.
#   Tools/play.sh SCRIPT [--bless]
# SCRIPT is a play script (Classes/ShellEngine/PlayScript.h), "NAME.play"; its goldens are
# Game/Content/Goldens/NAME/<picture>.png. The run builds what it needs (unless
# MORVA_PLAY_BUILD points at a build folder already built), writes a bundle folder, starts
# morva_local_platform on a run folder of its own, points the client's settings at it
# (platformHost and trustedCaFile), plays the script with a home folder of its own, stops
# the platform by its pid and compares every picture with its golden (its masks left out;
# MORVA_PLAY_UNTRUSTED=1: the settings name no trustedCaFile; MORVA_PLAY_CLOSED_HOST=1: the
# settings' platformHost names a port where nothing listens, 127.0.0.1:1;
# MORVA_PLAY_LOG_ONCE=TEXT: the client's log must hold TEXT on exactly one line). A script line
# "# settings: KEY=VALUE" adds KEY to those settings ("# settings: messagingStandIn=true": the
# messaging app's stand-in signs in through the platform); true, false and whole numbers go as
# they stand, other values as texts. The client gets the platform's run folder as
# MORVA_PLAY_PLATFORM_RUN, for the script's platform steps.
# --bless makes the run's pictures the goldens instead, refusing a picture of fewer than 8
# colours; MORVA_PLAY_GOLDENS puts the goldens elsewhere and MORVA_PLAY_BUILD_OPTIONS gives
# the data-folder builder options (--engine-only: the engine's own level; the tests of this
# script).
# When NAME.platform sits beside the script, its words are the platform's options for the run:
# only "--seed N" (the table host's deals), "--bot-delay SECONDS" (the bots' think time) and
# "--next-hand SECONDS" (the waiting table's time before the next deal), so a script's hands
# are dealt the same every run, "--turn-seconds SECONDS" (every turn's clock, so a loaded
# machine's slow frames do not run a turn out), "--room-rounds N" (every private room's round count, so
# a script plays a room to its end in a few rounds) and "--list-hall GAME" (a message game whose hall lists its
# table's seats); any other word refuses the run.
# When NAME.requests sits beside the script, the ids the platform received (its request log,
# RUN/requests.log) are compared with it: each of its ids (one a line, "#" starts a comment)
# must have come, in that order; other ids may come between and after; "!ID" says that id
# must not have come at all, "=ID" that it came exactly once (and in its place). Game-server ids are as sent (message game * 10000 + code). Exits 0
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
platform_options=()
options_file="${script%.play}.platform"
if [ -f "$options_file" ]; then
  read -r -a words < <(sed 's/#.*//' "$options_file" | tr '\n' ' ')
  for ((i = 0; i < ${#words[@]}; i += 2)); do
    case "${words[i]}" in
      --seed) [[ "${words[i + 1]:-}" =~ ^[0-9]+$ ]] || { echo "play: $(basename "$options_file"): --seed takes a whole number" >&2; exit 2; } ;;
      --bot-delay|--next-hand|--turn-seconds) [[ "${words[i + 1]:-}" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "play: $(basename "$options_file"): ${words[i]} takes seconds" >&2; exit 2; } ;;
      --list-hall) [[ "${words[i + 1]:-}" =~ ^[0-9]+$ ]] || { echo "play: $(basename "$options_file"): --list-hall takes a message game" >&2; exit 2; } ;;
      --room-rounds) [[ "${words[i + 1]:-}" =~ ^[0-9]+$ ]] || { echo "play: $(basename "$options_file"): --room-rounds takes a round count" >&2; exit 2; } ;;
      *) echo "play: $(basename "$options_file"): \"${words[i]}\" is not a platform option a script may ask for" >&2; exit 2 ;;
    esac
    platform_options+=("${words[i]}" "${words[i + 1]}")
  done
fi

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

script_settings "$script" || exit 2
start_local_platform "$platform" "$work/platform" "${platform_options[@]}" || { keep "the local platform did not start"; exit 1; }
# MORVA_PLAY_UNTRUSTED=1 leaves trustedCaFile out: the platform's certificate is then trusted
# by nothing, as on a machine that was never pointed at it.
host="$platform_web"
# Port 1 (tcpmux) has no listener on a Debian machine: a connect there is refused at once.
[ "${MORVA_PLAY_CLOSED_HOST:-0}" = 1 ] && host="127.0.0.1:1"
if [ "${MORVA_PLAY_UNTRUSTED:-0}" = 1 ]; then
  write_platform_settings "$work/bundle" "$host" "" "$script_members"
else
  write_platform_settings "$work/bundle" "$host" "$platform_ca" "$script_members"
fi

mkdir -p "$work/home"
HOME="$work/home" MORVA_PLAY_PLATFORM_RUN="$work/platform" timeout 900 gdb -batch -x /tmp/mjx/gdbcmds --args "$player" -play "$script" -play-pictures "$work/pictures" "$work/bundle" > "$work/client.log" 2>&1
played=$?
stop_local_platform
if [ "$played" -ne 0 ]; then
  grep -m5 '^play: ' "$work/client.log" >&2
  keep "the client ended with $played"
  exit "$played"
fi

if [ -n "${MORVA_PLAY_LOG_ONCE:-}" ]; then
  lines="$(grep -c -F -- "$MORVA_PLAY_LOG_ONCE" "$work/client.log")"
  [ "$lines" -eq 1 ] || { keep "the client's log holds \"$MORVA_PLAY_LOG_ONCE\" on $lines lines, not on one"; exit 1; }
fi

requests="${script%.play}.requests"
if [ -f "$requests" ]; then
  received="$work/platform/requests.log"
  # The expected ids in order; each is looked for after the one before it.
  missing="$(awk -v received="$received" '
    BEGIN { n = 0; while ((getline line < received) > 0) { split(line, f, " "); got[++n] = f[1] } at = 1 }
    { sub(/#.*/, ""); gsub(/[ \t\r]/, ""); if ($0 == "") next
      if ($0 ~ /^!-?[0-9]+$/) {
        id = substr($0, 2)
        for (i = 1; i <= n; ++i) if (got[i] == id) { print "unwanted " id " (line " FNR ")"; exit }
        next }
      if ($0 ~ /^=-?[0-9]+$/) {
        sub(/^=/, ""); c = 0
        for (i = 1; i <= n; ++i) if (got[i] == $0) c++
        if (c != 1) { print "count " $0 " " c " times (line " FNR ")"; exit } }
      if ($0 !~ /^-?[0-9]+$/) { print "bad " FNR ": " $0; exit }
      while (at <= n && got[at] != $0) at++
      if (at > n) { print "missing " $0 " (line " FNR ")"; exit }
      at++ }' "$requests")"
  case "$missing" in
    "") ;;
    bad*) keep "$(basename "$requests") line ${missing#bad }: not a request id"; exit 1 ;;
    count*) keep "the platform received ${missing#count }, where $(basename "$requests") says once"; exit 1 ;;
    unwanted*) keep "the platform received ${missing#unwanted }, which $(basename "$requests") says must not come"; exit 1 ;;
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
