// The data-table benchmarks' main: the engine core and the managed runtime started as the
// player does; the one engine fact the base services ask for (the platform code) answered
// by a constant, as the engine's binding answers it.
#include <benchmark/benchmark.h>

#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace
{
    int32_t Platform() { return 8; }
}

int main(int argc, char** argv)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    QuoraxAddInternalCall("MorvaEngine.Application::get_platform()", reinterpret_cast<const void*>(&Platform));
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
