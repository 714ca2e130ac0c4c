#pragma once
// The animation benchmark program's one allocation counter (Benchmarks/AllocationCounter.h,
// included by DirectorBenchmarks.cpp), for its other files.
#include <stdint.h>

namespace animationbench
{
    bool InstallAllocationCounter();
    // Through the memory manager's allocators, job-temporary ones left out.
    uint64_t AllocationsOutsideTempJob();
}
