#!/usr/bin/env bash
# The client's option traps and its quiet console, on a freshly built bundle folder (the
# builder itself quiet):
#   - -batchmode with -screenshots (either order), and -frames 0 with it: exit 2 and one line,
#     no picture; without them -frames 30 writes frame 30; -frames 0 alone ends with 0;
#   - a folder without Data/ (missing or empty): exit 2 and the line naming it and the builder;
#   - --help and -help: every switch, exit 0;
#   - a run to a pipe: no extension list, no pointer, context handle or thread id, no empty
#     "(Filename:" block, no archive line for loose files, nothing on standard error;
#     -log-gl-extensions lists the extensions one name a line; -verbose adds the handles.
#   ConsoleAndOptionTraps.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$(realpath "$1")"; player="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
"$builder" "$work/bundle" > "$work/builder.log" 2>&1 || { echo "the data-folder builder failed"; cat "$work/builder.log"; exit 1; }
# The builder asks for no built-in resource it does not have, and calls no script missing
# that only its runtime is not running for (the engine's own level too).
"$builder" --engine-only "$work/engine" >> "$work/builder.log" 2>&1 || { echo "the engine-only build failed"; exit 1; }
! grep -q 'could not be loaded from the resource file\|referenced script' "$work/builder.log" ||
  fail "the data-folder builder: $(head -2 "$work/builder.log")"

# expect_refusal NAME LINE ARGUMENTS...: exit 2, standard error exactly LINE, nothing on standard output.
expect_refusal() {
  local name="$1" line="$2" status
  shift 2
  "$player" "$@" > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" -eq 2 ] || fail "$name: exit $status, expected 2"
  [ "$(cat "$work/err")" = "$line" ] || fail "$name: standard error was: $(head -3 "$work/err")"
  [ ! -s "$work/out" ] || fail "$name: standard output was: $(head -3 "$work/out")"
}
expect_refusal "batch mode pictures" "orlavo: -screenshots: batch mode presents no frames" \
  -batchmode -frames 30 -screenshots "$work/shots" "$work/bundle"
[ -z "$(ls -A "$work/shots" 2>/dev/null)" ] || fail "batch mode pictures: the folder was written"
expect_refusal "batch mode pictures, batch mode last" "orlavo: -screenshots: batch mode presents no frames" \
  -frames 30 -screenshots "$work/shots" -batchmode "$work/bundle"
expect_refusal "batch mode pictures, the engine's spelling" "orlavo: -screenshots: batch mode presents no frames" \
  -BatchMode -frames 30 -screenshots "$work/shots" "$work/bundle"
expect_refusal "pictures of no frames" "orlavo: -screenshots: -frames 0 presents no frames" \
  -frames 0 -screenshots "$work/shots" "$work/bundle"
[ -z "$(ls -A "$work/shots" 2>/dev/null)" ] || fail "pictures of no frames: the folder was written"
"$player" -frames 30 -screenshots "$work/shots" "$work/bundle" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "-frames 30 -screenshots: exit $status: $(tail -3 "$work/out")"
[ -s "$work/shots/frame-000030.png" ] || fail "-frames 30 -screenshots: no frame-000030.png"
# No frame at all: the application starts and ends, the engine never started.
"$player" -frames 0 "$work/bundle" > "$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "-frames 0: exit $status: $(tail -3 "$work/out")"
(cd "$work" && expect_refusal "a missing folder" "orlavo: nowhere holds no data folder; build one with morva_build_data nowhere" nowhere
 exit $failed) || failed=1
mkdir -p "$work/empty"
expect_refusal "a folder without Data" \
  "orlavo: $work/empty holds no data folder; build one with morva_build_data $work/empty" -frames 1 "$work/empty"

for help in --help -help; do
  "$player" "$help" > "$work/help" 2> "$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$help: exit $status"
  [ ! -s "$work/err" ] || fail "$help: standard error was: $(head -2 "$work/err")"
  for switch in -batchmode -frames -window -screenshots -screenshot-every -play -play-pictures -verbose \
                -log-gl-extensions -stackTraceLogType -force-gfx-jobs -help --help; do
    grep -q -- "^  $switch\b\|[, ] $switch\b" "$work/help" || fail "$help: no $switch"
  done
done

# The console to a pipe; standard error apart.
"$player" -frames 30 "$work/bundle" 2> "$work/err" | cat > "$work/plain"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "plain run: exit ${PIPESTATUS[0]}"
grep -q '^GLES: ' "$work/plain" || fail "plain run: no renderer lines (a different console?)"
! grep -q 'GL_[A-Z]' "$work/plain" || fail "plain run: the extension list"
! grep -qE '0x[0-9a-f]{6,}|Context handle|Thread -> id' "$work/plain" || fail "plain run: a pointer, handle or thread id"
! grep -q '(Filename:  Line: 0)' "$work/plain" || fail "plain run: an empty (Filename: block"
! grep -q 'Player data archive not found' "$work/plain" || fail "plain run: the archive line for loose files"
[ ! -s "$work/err" ] || fail "plain run: standard error copied the console: $(head -2 "$work/err")"

"$player" -frames 30 -log-gl-extensions -verbose "$work/bundle" 2>&1 | cat > "$work/listed"
awk '/^GLES: /{on=1; next} on && /^GL_/{n++} on && !/^GL_/{exit} END{exit !(n >= 5)}' "$work/listed" ||
  fail "-log-gl-extensions: no list of names, one a line, after the version lines"
! grep -E '^GL_' "$work/listed" | grep -q ' ' || fail "-log-gl-extensions: two names on a line"
grep -qE 'Context handle [0-9]+$' "$work/listed" || fail "-verbose: no context handle"

[ "$failed" -eq 0 ] || exit 1
echo "option traps and console: passed"
