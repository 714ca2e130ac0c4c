// The session benchmarks' main: the engine core started as the player does, then the managed
// runtime with its root domain, then every benchmark linked in.
#include <benchmark/benchmark.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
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
