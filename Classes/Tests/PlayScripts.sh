#!/usr/bin/env bash
# Play scripts end to end on a freshly built bundle folder: a script that waits, taps, types
# nowhere and takes a picture passes with 0 and leaves the picture and its masks; a failing
# step ends the client with 3 and names its line; a script that does not parse ends it
# with 2 before it starts; the frames of a play never run ahead of the real clock (90
# frames of waiting take at least 3 s). With the local platform and the comparer built,
# Tools/play.sh refuses to bless the empty screen's flat frame, fails a picture without a
# golden, checks a .requests file beside the script against the platform's request log and
# writes a script's settings lines into the client's settings.
#   PlayScripts.sh <morva_build_data> <orlavo> [<build folder>]
set -uo pipefail
builder="$1"; player="$2"; build="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$builder" --engine-only "$work/bundle" >/dev/null || { echo "the data-folder builder failed"; exit 1; }
fail() { echo "FAILED: $*"; exit 1; }
export HOME="$work/home"
mkdir -p "$HOME"

cat > "$work/pass.play" <<'PLAY'
# the bundle's level: Main/Arm/Hand and Canvas/Panel
wait Main/Arm/Hand
wait Canvas/Panel 30
tap 640,360
screenshot first mask 0,0,100,50
PLAY
output="$(timeout 300 "$player" -play "$work/pass.play" -play-pictures "$work/pictures" "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 0 ] || { printf '%s\n' "$output" | tail -20; fail "a passing script ended with $status"; }
signature="$(od -An -tx1 -N8 "$work/pictures/first.png" | tr -d ' \n')"
[ "$signature" = "89504e470d0a1a0a" ] || fail "first.png is no PNG"
[ "$(cat "$work/pictures/first.masks")" = "0,0,100,50" ] || fail "first.masks: $(cat "$work/pictures/first.masks")"
printf '%s\n' "$output" | grep -q "play: done, 4 step(s)" || fail "no closing line"

printf 'wait Main/Arm\n\nwait Missing 90\n' > "$work/fail.play"
start=$(date +%s.%N)
output="$(timeout 300 "$player" -play "$work/fail.play" "$work/bundle" 2>&1)"
status=$?
end=$(date +%s.%N)
[ "$status" -eq 3 ] || { printf '%s\n' "$output" | tail -20; fail "a failing step ended with $status, expected 3"; }
printf '%s\n' "$output" | grep -q 'play: line 3: wait: "Missing" is not active after 90 frames' ||
  { printf '%s\n' "$output" | tail -20; fail "the failing line is not named"; }
awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s >= 3.0) }' || fail "90 frames took less than 3 s: the play ran ahead of the real clock"

printf 'wait Main\njump somewhere\n' > "$work/bad.play"
output="$("$player" -play "$work/bad.play" "$work/bundle" 2>&1)"
status=$?
[ "$status" -eq 2 ] || fail "an unparsable script ended with $status, expected 2"
printf '%s\n' "$output" | grep -q 'line 2: unknown step "jump"' || { printf '%s\n' "$output"; fail "the bad line is not named"; }
output="$("$player" -play "$work/missing.play" "$work/bundle" 2>&1)"
[ $? -eq 2 ] || fail "a missing script did not end with 2"

if [ -n "$build" ] && [ -x "$build/Tools/LocalPlatform/morva_local_platform" ] && [ -x "$build/Tools/ImageCompare/morva_image_compare" ]; then
  top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  printf 'wait Canvas/Panel\nscreenshot empty\n' > "$work/flat.play"
  export MORVA_PLAY_BUILD="$build" MORVA_PLAY_GOLDENS="$work/goldens" MORVA_PLAY_BUILD_OPTIONS="--engine-only" TMPDIR="$work"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" --bless 2>&1)"
  [ $? -eq 1 ] || { printf '%s\n' "$output"; fail "play.sh blessed a flat frame"; }
  printf '%s\n' "$output" | grep -q "a flat frame is no golden" || { printf '%s\n' "$output"; fail "no reason for the refusal"; }
  [ ! -e "$work/goldens/flat/empty.png" ] || fail "the flat frame became a golden"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  [ $? -eq 1 ] || { printf '%s\n' "$output"; fail "a picture without a golden passed"; }
  printf '%s\n' "$output" | grep -q "empty.png has no golden" || { printf '%s\n' "$output"; fail "the missing golden is not named"; }
  # A .requests file beside the script: ids the platform never received fail the play, a line
  # that is no id is named, and comments and blank lines ask for nothing.
  printf '# nothing is asked for\n\n' > "$work/flat.requests"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  printf '%s\n' "$output" | grep -q "empty.png has no golden" || { printf '%s\n' "$output"; fail "a .requests of comments failed the play"; }
  printf '# the hall\n60039\n' > "$work/flat.requests"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  [ $? -eq 1 ] || { printf '%s\n' "$output"; fail "a request the platform never received passed"; }
  printf '%s\n' "$output" | grep -q "did not receive 60039 (line 2) of flat.requests" || { printf '%s\n' "$output"; fail "the missing request is not named"; }
  printf 'hall\n' > "$work/flat.requests"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  printf '%s\n' "$output" | grep -q "flat.requests line 1: hall: not a request id" || { printf '%s\n' "$output"; fail "a bad .requests line is not named"; }
  # A script's "# settings: KEY=VALUE" lines reach the client's settings (switches and numbers
  # as they stand, texts quoted); a line that is no KEY=VALUE refuses the script.
  printf '# settings: messagingStandIn=true\n# settings: pushAlias=a "b" \\ c\n# settings: connectTimeoutSeconds=7\nwait Canvas/Panel\nscreenshot empty\n' \
    > "$work/set.play"
  output="$(bash "$top/Tools/play.sh" "$work/set.play" 2>&1)"
  kept="$(ls -d "$work"/play-set-* 2>/dev/null | head -1)"
  [ -f "$kept/bundle/ShellSettings.json" ] || { printf '%s\n' "$output"; fail "no kept run of set.play"; }
  python3 -c 'import json, sys
s = json.load(open(sys.argv[1]))
sys.exit(0 if s.get("messagingStandIn") is True and s.get("pushAlias") == "a \"b\" \\ c" and s.get("connectTimeoutSeconds") == 7
         and s.get("platformHost", "").startswith("127.0.0.1:") else 1)' "$kept/bundle/ShellSettings.json" ||
    fail "the settings lines were written as: $(cat "$kept/bundle/ShellSettings.json")"
  ! grep -q "ShellSettings.json" "$kept/client.log" || fail "the client refused the settings: $(grep -m1 ShellSettings.json "$kept/client.log")"
  printf '# settings: messagingStandIn\nwait Canvas/Panel\n' > "$work/badset.play"
  output="$(bash "$top/Tools/play.sh" "$work/badset.play" 2>&1)"
  [ $? -eq 2 ] || { printf '%s\n' "$output"; fail "a settings line without a value did not refuse the script"; }
  printf '%s\n' "$output" | grep -qF "a settings line is not KEY=VALUE: # settings: messagingStandIn" || { printf '%s\n' "$output"; fail "the bad settings line is not named"; }
  # An id that must not come and did not: nothing fails.
  printf '!50002\n' > "$work/flat.requests"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  printf '%s\n' "$output" | grep -q "empty.png has no golden" || { printf '%s\n' "$output"; fail "an id that never came failed the play"; }
  # An id that must come exactly once and never came fails the play, with its count named.
  printf '=50002\n' > "$work/flat.requests"
  output="$(bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  [ $? -eq 1 ] || { printf '%s\n' "$output"; fail "an id asked for once that never came passed"; }
  printf '%s\n' "$output" | grep -q "received 50002 0 times (line 1), where flat.requests says once" || { printf '%s\n' "$output"; fail "the count is not named"; }
  rm -f "$work/flat.requests"
  # Platform steps reach the platform the play started, which takes each word in turn.
  printf 'platform refuse\nplatform resume\nwait Canvas/Panel\nscreenshot empty\n' > "$work/words.play"
  output="$(bash "$top/Tools/play.sh" "$work/words.play" 2>&1)"
  printf '%s\n' "$output" | grep -q "empty.png has no golden" || { printf '%s\n' "$output"; fail "the platform steps did not pass"; }
  kept="$(printf '%s\n' "$output" | sed -n 's/.*the run is kept in //p' | tail -1)"
  [ "$(grep -c 'control: \(refuse\|resume\)$' "$kept/platform/platform.log")" -eq 2 ] || { cat "$kept/platform/platform.log"; fail "the platform did not take both words"; }
  # A text the client's log must hold once: a missing one fails the play and is named.
  output="$(MORVA_PLAY_LOG_ONCE="no line says this" bash "$top/Tools/play.sh" "$work/flat.play" 2>&1)"
  [ $? -eq 1 ] || { printf '%s\n' "$output"; fail "a missing log line passed"; }
  printf '%s\n' "$output" | grep -q 'holds "no line says this" on 0 lines, not on one' || { printf '%s\n' "$output"; fail "the missing log line is not named"; }
fi
echo "play scripts: passed"
