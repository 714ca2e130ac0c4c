// The file system benchmarks' main: the engine core started as the player does, then every
// benchmark linked in. Benchmarks that need the global file system create it themselves.
#include "Benchmarks/BenchmarkMain.h"

MORVA_BENCHMARK_MAIN()
