#pragma once
// The main() of an area's benchmark program: starts the engine core as the player does
// (memory manager with the main thread's 1 MiB scratch stack, then the registrar's
// initialisers) and runs every benchmark linked in. Use in exactly one file per program:
//   #include "Benchmarks/BenchmarkMain.h"
//   MORVA_BENCHMARK_MAIN()
#include <benchmark/benchmark.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

#define MORVA_BENCHMARK_MAIN() MORVA_BENCHMARK_MAIN_AFTER((void)0)

// The same with a start-up step of the program's own after the initialisers (for example
// StartObjectModel()):
//   MORVA_BENCHMARK_MAIN_AFTER(StartObjectModel())
#define MORVA_BENCHMARK_MAIN_AFTER(setup)                             \
    int main(int argc, char** argv)                                   \
    {                                                                 \
        GetMemoryManager().AttachThread(1024 * 1024);                 \
        ExecuteInitializations();                                     \
        setup;                                                        \
        benchmark::Initialize(&argc, argv);                           \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))       \
            return 1;                                                 \
        benchmark::RunSpecifiedBenchmarks();                          \
        benchmark::Shutdown();                                        \
        return 0;                                                     \
    }
