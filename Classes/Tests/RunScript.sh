#!/usr/bin/env bash
# Tools/run.sh end to end on a built folder (MORVA_RUN_BUILD), one case after another (they
# share the folder's bundle and run folder):
#   - without DISPLAY, to a file and under | tee: exit 0, at most 12 lines, none twice, no
#     extension list, no "(Filename:", no data-builder line; the tour's pictures match their
#     goldens; the platform's pid is gone afterwards;
#   - -server against a platform started here: it plays, starts none and names the host;
#   - under Xvfb (when installed) with DISPLAY set: the window, on the sign-in screen (a play
#     script's picture of it against the tour's golden), ends with 0 and stops the platform;
#     Ctrl-C (SIGINT to the process group) ends it with 130 and stops the platform too.
#   RunScript.sh <build folder>
set -uo pipefail
build="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
compare="$build/Tools/ImageCompare/morva_image_compare"
work="$(mktemp -d)"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
run_dir="$build/play-run"
shots="$build/play-shots"
export MORVA_RUN_BUILD="$build"

# compare_with GOLDEN_FOLDER PICTURE...: each picture against its golden, its masks left out.
compare_with() {
  local goldens="$1" picture shot masks
  shift
  for picture in "$@"; do
    shot="$(basename "$picture" .png)"
    masks=()
    if [ -f "${picture%.png}.masks" ]; then
      while read -r mask; do [ -n "$mask" ] && masks+=(--mask "$mask"); done < "${picture%.png}.masks"
    fi
    "$compare" "$goldens/$shot.png" "$picture" "${masks[@]}" > /dev/null || fail "$shot.png differs from $goldens/$shot.png"
  done
}
platform_gone() {
  local pid
  pid="$(cat "$run_dir/platform.pid" 2>/dev/null)"
  [ -n "$pid" ] || { fail "$1: no platform pid was written"; return; }
  ! kill -0 "$pid" 2>/dev/null || fail "$1: the platform ($pid) is still running"
}
# quiet NAME FILE: the terminal's lines of a headless run.
quiet() {
  local lines
  lines="$(wc -l < "$2")"
  [ "$lines" -le 12 ] || fail "$1: $lines lines (at most 12)"
  [ -z "$(sort "$2" | uniq -d)" ] || fail "$1: lines twice: $(sort "$2" | uniq -d | head -3)"
  ! grep -q 'GL_[A-Z]' "$2" || fail "$1: the extension list"
  ! grep -q '(Filename:' "$2" || fail "$1: a (Filename: block"
  ! grep -q 'could not be loaded from the resource file\|referenced script' "$2" || fail "$1: a data-builder line"
}

# Headless, its lines to a file (both streams), then under | tee.
env -u DISPLAY bash "$top/Tools/run.sh" > "$work/file.out" 2>&1
status=$?
[ "$status" -eq 0 ] || { fail "headless: exit $status"; cat "$work/file.out"; }
quiet "headless" "$work/file.out"
grep -q '^Local platform: https://127\.0\.0\.1:[0-9]* (player1 / secret99)$' "$work/file.out" || fail "headless: no platform line"
grep -qx "Client: headless tour, pictures in $shots" "$work/file.out" || fail "headless: no client line"
platform_gone "headless"
shopt -s nullglob
pictures=("$shots"/*.png)
[ ${#pictures[@]} -gt 0 ] || fail "headless: the tour took no picture"
compare_with "$top/Game/Content/Goldens/tour" "${pictures[@]}"

env -u DISPLAY bash "$top/Tools/run.sh" 2>&1 | tee "$work/tee.out" > /dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "| tee: exit $status"
quiet "| tee" "$work/tee.out"
platform_gone "| tee"

# -server: a platform started here; run.sh starts none.
"$build/Tools/LocalPlatform/morva_local_platform" --data "$top/Tools/LocalPlatform/Data" --run "$work/platform" \
  > "$work/platform.out" 2> "$work/platform.log" &
hand=$!
for _ in $(seq 1 600); do
  grep -q '^ready ' "$work/platform.out" 2>/dev/null && break
  kill -0 "$hand" 2>/dev/null || break
  sleep 0.1
done
ready="$(grep -m1 '^ready ' "$work/platform.out")"
if [ -z "$ready" ]; then
  fail "-server: the platform started here did not start"
else
  web="$(printf '%s\n' "$ready" | tr ' ' '\n' | sed -n 's/^web=//p')"
  ca="$(printf '%s\n' "$ready" | tr ' ' '\n' | sed -n 's/^ca=//p')"
  rm -f "$run_dir/platform.pid" "$run_dir/platform.out"
  env -u DISPLAY bash "$top/Tools/run.sh" -server "$web" -ca "$ca" > "$work/server.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { fail "-server: exit $status"; cat "$work/server.out"; }
  grep -qx "Platform: https://$web" "$work/server.out" || fail "-server: no platform line"
  ! grep -q '^Local platform' "$work/server.out" || fail "-server: a local platform line"
  [ ! -e "$run_dir/platform.pid" ] && [ ! -e "$run_dir/platform.out" ] || fail "-server: a platform was started"
  grep -q 'Signed in as player 100001' "$run_dir/client.log" || fail "-server: no sign-in on the platform started here"
fi
kill "$hand" 2>/dev/null; wait "$hand" 2>/dev/null
# Refusals of run.sh's own switches, before any build.
env -u DISPLAY bash "$top/Tools/run.sh" -ca /nowhere.pem > "$work/ca.out" 2>&1
[ $? -eq 2 ] && grep -q -- '-ca names the authorities of a -server' "$work/ca.out" || fail "-ca without -server: not refused"
env -u DISPLAY bash "$top/Tools/run.sh" -server 'https://h:1/' > "$work/server-bad.out" 2>&1
[ $? -eq 2 ] && grep -q -- '-server takes HOST:PORT' "$work/server-bad.out" || fail "-server with an address: not refused"

# A window under Xvfb: the sign-in screen, then the client ends (the script is done) and
# run.sh with it.
if command -v Xvfb >/dev/null 2>&1; then
  cat > "$work/window.play" <<'PLAY'
wait Start/Screen/Panel/btnSignIn 900
screenshot start
PLAY
  bash "$top/Tools/with-xvfb.sh" bash "$top/Tools/run.sh" -play "$work/window.play" -play-pictures "$work/window" \
    > "$work/window.out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || { fail "window: exit $status"; cat "$work/window.out"; }
  grep -qx 'Client: window' "$work/window.out" || fail "window: no client line"
  platform_gone "window"
  [ -f "$work/window/start.png" ] && compare_with "$top/Game/Content/Goldens/tour" "$work/window/start.png" ||
    fail "window: no picture of the sign-in screen"

  # Ctrl-C: the signal reaches run.sh and the client (one process group); the client ends,
  # run.sh stops the platform and exits with 130.
  rm -f "$run_dir/client.log" "$run_dir/platform.pid"
  cat > "$work/interrupt.sh" <<INTERRUPT
# A background job starts with SIGINT ignored; a terminal's foreground job does not.
setsid env --default-signal=INT bash "$top/Tools/run.sh" > "$work/interrupt.out" 2>&1 &
leader=\$!
for _ in \$(seq 1 1200); do
  grep -q 'applicationDidBecomeActive' "$run_dir/client.log" 2>/dev/null && break
  kill -0 \$leader 2>/dev/null || break
  sleep 0.1
done
kill -INT -- -\$leader
wait \$leader
INTERRUPT
  bash "$top/Tools/with-xvfb.sh" bash "$work/interrupt.sh"
  status=$?
  [ "$status" -eq 130 ] || { fail "Ctrl-C: exit $status, expected 130"; cat "$work/interrupt.out"; }
  platform_gone "Ctrl-C"
else
  echo "note: Xvfb is not installed; the window cases are left out"
fi

if [ "$failed" -ne 0 ]; then
  echo "run.sh tests failed; the run is kept in $work"
  exit 1
fi
rm -rf "$work"
echo "run.sh: passed"
