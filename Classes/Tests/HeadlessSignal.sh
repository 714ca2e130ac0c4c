#!/usr/bin/env bash
# The client without a frame limit ends on SIGTERM through the application's termination:
# the termination line, exit code 0.
#   HeadlessSignal.sh <morva_build_data> <orlavo>
set -uo pipefail
builder="$1"; player="$2"
bundle="$(mktemp -d)"
output="$(mktemp)"
trap 'rm -rf "$bundle" "$output"' EXIT
"$builder" "$bundle" || { echo "the data-folder builder failed"; exit 1; }
"$player" "$bundle" >"$output" 2>&1 &
pid=$!
# Wait (at most 20 s) until the first frames run, then ask it to end.
for _ in $(seq 1 200); do
  grep -q '^-> applicationDidBecomeActive()$' "$output" && break
  sleep 0.1
done
sleep 0.5
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$output"
[ "$status" -eq 0 ] || { echo "exit code $status, expected 0"; exit 1; }
grep -qxF -- '-> applicationWillTerminate()' "$output" || { echo "no termination line"; exit 1; }
