# Shared by run.sh, test.sh and .ci/run: environment for a fast, cache-friendly build, and the
# timing of each part of a run.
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
