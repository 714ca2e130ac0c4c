#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1600x1000, 24 bits), on a display number
# the server picks itself, and stops the server after. Exit code 77 (the test is skipped)
# only when Xvfb is not installed.
#   with-xvfb.sh <command> [arguments...]
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "skipped: Xvfb is not installed (Debian package xvfb, listed in Tools/packages.txt)"
  exit 77
fi
work="$(mktemp -d)"
mkfifo "$work/display"
# -displayfd: the server writes its display number once it accepts connections, so nothing
# here waits on a clock.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
number=""
read -r number <"$work/display" || true
if [ -z "$number" ]; then
  echo "Xvfb did not start:"; cat "$work/xvfb.log"
  wait "$server" 2>/dev/null; rm -rf "$work"; exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$work"
exit "$status"
