// The data-table benchmarks' main: the managed runtime started as the player does; the one
// engine fact the base services ask for (the platform code) answered by a constant, as the
// engine's binding answers it.
#include "Benchmarks/ManagedBenchmarkMain.h"

namespace
{
    int32_t Platform() { return 8; }

    void AddPlatformCall()
    {
        QuoraxAddInternalCall("MorvaEngine.Application::get_platform()", reinterpret_cast<const void*>(&Platform));
    }
}

int main(int argc, char** argv) { return RunManagedBenchmarks(argc, argv, &AddPlatformCall); }
