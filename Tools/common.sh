# Shared by run.sh, play.sh, test.sh and .ci/run: environment for a fast, cache-friendly
# build, the timing of each part of a run, and the local platform's start and stop.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
export CCACHE_NOHASHDIR=1
preset="${MORVA_PRESET:-default}"
jobs="$(nproc 2>/dev/null || echo 2)"
configure() {
  cmake --preset "$preset" -S "$top" >/dev/null
}

# CPU seconds (user + system) of the shell's finished children so far, into the variable
# named by $1 (the builtin runs in this shell: in a command substitution it would see only
# the subshell's children).
children_cpu_seconds() {
  local file
  file="$(mktemp)"
  times > "$file"
  printf -v "$1" '%s' "$(awk 'NR == 2 {
    n = split($0, f, " "); total = 0
    for (i = 1; i <= n; ++i) { split(f[i], p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.0f", total }' "$file")"
  rm -f "$file"
}

# timed NAME COMMAND...: runs the command and prints its wall and CPU seconds; with
# MORVA_TIMING_FILE set, also appends "NAME<tab>wall<tab>cpu" there for a summary. The
# command's status is kept.
timed() {
  local name="$1"; shift
  local wall0 cpu0 status=0
  wall0=$(date +%s)
  children_cpu_seconds cpu0
  "$@" || status=$?
  local cpu1
  children_cpu_seconds cpu1
  local wall=$(( $(date +%s) - wall0 )) cpu=$(( cpu1 - cpu0 ))
  echo "timing: $name: ${wall} s wall, ${cpu} s CPU"
  if [[ -n "${MORVA_TIMING_FILE:-}" ]]; then
    printf '%s\t%s\t%s\n' "$name" "$wall" "$cpu" >> "$MORVA_TIMING_FILE"
  fi
  return $status
}

# The local platform, shared by run.sh and play.sh.
# start_local_platform PROGRAM RUN_FOLDER [OPTION]...: starts PROGRAM on Tools/LocalPlatform/Data
# with the run folder RUN_FOLDER and any further options (--seed N, --bot-delay SECONDS, --next-hand SECONDS, --turn-seconds SECONDS, --list-hall GAME; its
# output in RUN_FOLDER/platform.out and platform.log, its pid in platform.pid) and waits up
# to 30 s for its ready line. Sets platform_pid, platform_web (host:port) and platform_ca
# (the authority's PEM file); returns 1 when no ready line came (the platform is stopped).
platform_pid=""
platform_ready_tries=300
start_local_platform() {
  local program="$1" run="$2" ready="" try
  shift 2
  mkdir -p "$run"
  "$program" --data "$top/Tools/LocalPlatform/Data" --run "$run" "$@" > "$run/platform.out" 2> "$run/platform.log" &
  platform_pid=$!
  echo "$platform_pid" > "$run/platform.pid"
  for ((try = 0; try < platform_ready_tries; ++try)); do
    ready="$(grep -m1 '^ready ' "$run/platform.out" 2>/dev/null || true)"
    [ -n "$ready" ] && break
    kill -0 "$platform_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    stop_local_platform
    return 1
  fi
  platform_web="$(printf '%s\n' "$ready" | tr ' ' '\n' | sed -n 's/^web=//p')"
  platform_ca="$(printf '%s\n' "$ready" | tr ' ' '\n' | sed -n 's/^ca=//p')"
}
# stop_local_platform: stops the platform start_local_platform started, by its pid only.
stop_local_platform() {
  if [ -n "$platform_pid" ]; then
    kill "$platform_pid" 2>/dev/null
    wait "$platform_pid" 2>/dev/null
    platform_pid=""
  fi
  return 0
}
# write_platform_settings BUNDLE HOST [CA [MEMBERS]]: points the bundle's ShellSettings.json at
# the platform HOST (host:port), trusting the authorities of CA when one is given (both written
# as JSON texts: a backslash or a quote in a path stays itself); MEMBERS (", \"key\": value"...,
# JSON already) are further settings.
json_text() { local text="${1//\\/\\\\}"; printf '%s' "${text//\"/\\\"}"; }
write_platform_settings() {
  local bundle="$1" host ca members="${4:-}"
  host="$(json_text "$2")"; ca="$(json_text "${3:-}")"
  if [ -n "$ca" ]; then
    printf '{ "platformHost": "%s", "trustedCaFile": "%s"%s }\n' "$host" "$ca" "$members" > "$bundle/ShellSettings.json"
  else
    printf '{ "platformHost": "%s"%s }\n' "$host" "$members" > "$bundle/ShellSettings.json"
  fi
}
# script_settings SCRIPT: the members of its "# settings: KEY=VALUE" lines for
# write_platform_settings (true, false and whole numbers as they stand, other values as
# texts), into script_members; returns 1, naming the line, when one is not KEY=VALUE.
script_members=""
script_settings() {
  local line setting key value
  script_members=""
  while IFS= read -r line; do
    setting="${line#\# settings: }"
    key="${setting%%=*}"; value="${setting#*=}"
    if [[ "$setting" != *=* || ! "$key" =~ ^[A-Za-z][A-Za-z0-9]*$ ]]; then
      echo "play: $1: a settings line is not KEY=VALUE: $line" >&2
      return 1
    fi
    if [[ "$value" =~ ^(true|false|-?[0-9]+)$ ]]; then
      script_members+=", \"$key\": $value"
    else
      script_members+=", \"$key\": \"$(json_text "$value")\""
    fi
  done < <(grep '^# settings: ' "$1")
  return 0
}
