#!/usr/bin/env bash
# Plays the client against the local platform, from a fresh clone:
#   Tools/run.sh [-server HOST:PORT [-ca FILE]] [client switches...]
# Installs what the build needs, builds the client, the data-folder builder and the local
# platform (their output shown only when they fail, kept in build/<preset>/play-run/build.log),
# updates the bundle folder build/<preset>/bundle in place, starts the platform on
# Tools/LocalPlatform/Data with the run folder build/<preset>/play-run and points the bundle's
# ShellSettings.json at it. With DISPLAY set the client runs in a window until it is closed;
# without, it plays Game/Content/Play/tour.play headless, its pictures in
# build/<preset>/play-shots. The platform is stopped by its pid when the client ends (also
# on Ctrl-C); the exit code is the client's. The client's console is kept in
# build/<preset>/play-run/client.log; its errors show on the terminal.
# -server HOST:PORT plays against a platform already running there (-ca FILE: the
# authorities that sign its certificate) and starts none. Other arguments go to the client.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() { echo "usage: Tools/run.sh [-server HOST:PORT [-ca FILE]] [client switches...]" >&2; exit 2; }
server=""; server_ca=""; client=()
while [ $# -gt 0 ]; do
  case "$1" in
    -server) [ $# -ge 2 ] || usage; server="$2"; shift 2 ;;
    -ca) [ $# -ge 2 ] || usage; server_ca="$2"; shift 2 ;;
    *) client+=("$1"); shift ;;
  esac
done
if [ -n "$server" ] && ! [[ "$server" =~ ^[A-Za-z0-9.-]+:[0-9]+$ ]]; then
  echo "run: -server takes HOST:PORT, not $server" >&2; exit 2
fi
[ -z "$server_ca" ] || [ -n "$server" ] || { echo "run: -ca names the authorities of a -server" >&2; exit 2; }
if [ -n "$server_ca" ]; then
  [ -f "$server_ca" ] || { echo "run: -ca $server_ca: no such file" >&2; exit 2; }
  server_ca="$(cd "$(dirname "$server_ca")" && pwd)/$(basename "$server_ca")"
fi

# MORVA_RUN_BUILD: a build folder already built (the tests of this script): only the bundle
# is written.
build="${MORVA_RUN_BUILD:-$top/build/$preset}"
run="$build/play-run"
shots="$build/play-shots"
bundle="$build/bundle"
mkdir -p "$run"
log="$run/build.log"
built() {
  if [ -z "${MORVA_RUN_BUILD:-}" ]; then
    bash "$top/Tools/setup.sh" && cd "$top" && configure &&
      cmake --build --preset "$preset" --target orlavo morva_build_data morva_local_platform -j "$jobs" || return 1
  fi
  "$build/Tools/DataFolderBuilder/morva_build_data" "$bundle"
}
if ! built > "$log" 2>&1; then
  cat "$log"
  echo "run: the build failed (its output is kept in $log)" >&2
  exit 1
fi

trap stop_local_platform EXIT
# Ctrl-C reaches the client too; once it ends, the platform is stopped on the way out.
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -n "$server" ]; then
  write_platform_settings "$bundle" "$server" "$server_ca"
  echo "Platform: https://$server"
else
  if ! start_local_platform "$build/Tools/LocalPlatform/morva_local_platform" "$run"; then
    echo "run: the local platform did not start within 30 s; its log ($run/platform.log):" >&2
    cat "$run/platform.log" >&2
    exit 1
  fi
  write_platform_settings "$bundle" "$platform_web" "$platform_ca"
  echo "Local platform: https://$platform_web (player1 / secret99)"
fi

player="$build/Classes/orlavo"
# The client's console goes to the run folder's client.log; its errors stay on the terminal.
client_log="$run/client.log"
if [ -n "${DISPLAY:-}" ]; then
  echo "Client: window"
  "$player" -window "${client[@]}" "$bundle" > "$client_log"
else
  # The tour starts from a first start: a home folder of its own, no pictures of a run before.
  rm -rf "$run/home"
  mkdir -p "$run/home" "$shots"
  rm -f "$shots"/*.png "$shots"/*.masks
  echo "Client: headless tour, pictures in $shots"
  HOME="$run/home" "$player" -play "$top/Game/Content/Play/tour.play" -play-pictures "$shots" "${client[@]}" "$bundle" > "$client_log"
fi
status=$?
stop_local_platform
if [ "$status" -ne 0 ]; then
  grep -m5 '^play: line' "$client_log" >&2
  echo "run: the client ended with $status (its log: $client_log)" >&2
fi
exit $status
