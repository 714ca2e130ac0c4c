// The session benchmarks' main: the engine core started as the player does, then the managed
// runtime with its root domain, then every benchmark linked in.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    // The yardsticks allocate a quarter of a megabyte of zlib state per message: keep the
    // system allocator from returning it to the kernel after every one, which would time
    // page faults instead of compression (on both sides).
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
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
