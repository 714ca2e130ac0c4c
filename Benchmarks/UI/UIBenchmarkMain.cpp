// The UI benchmarks run with the object model up: canvases are components of game objects.
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

MORVA_BENCHMARK_MAIN_AFTER(StartObjectModel())
