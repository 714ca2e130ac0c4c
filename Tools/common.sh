# Shared by run.sh and test.sh: environment for a fast, cache-friendly build.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
export CCACHE_NOHASHDIR=1
preset="${MORVA_PRESET:-default}"
jobs="$(nproc 2>/dev/null || echo 2)"
configure() {
  cmake --preset "$preset" -S "$top" >/dev/null
}
