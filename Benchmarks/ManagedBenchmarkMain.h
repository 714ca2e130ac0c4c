#pragma once
// The main() of a benchmark program over the managed runtime and its class library: starts
// the engine core as the player does, then the managed runtime with its root domain, runs
// every benchmark linked in and shuts the thread pool and the runtime down. Include in
// exactly one file per program:
//   int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv); }
#include <benchmark/benchmark.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

// beforeRuntime, when given, runs once the engine core is up and before the runtime starts
// (internal calls the program answers itself are added there).
inline int RunManagedBenchmarks(int argc, char** argv, void (*beforeRuntime)() = nullptr)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    if (beforeRuntime != nullptr)
        beforeRuntime();
    QuoraxInit("QUORAX Root Domain");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    System::Threading::ThreadPool::Shutdown();
    QuoraxShutdown();
    return 0;
}
