// The UI benchmarks run with the object model up (canvases are components of game objects)
// and the managed runtime's root domain (the canvas renderer's internal calls fill managed
// lists).
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

MORVA_BENCHMARK_MAIN_AFTER((StartObjectModel(), QuoraxInit("QUORAX Root Domain")))
