// Sanitizer settings of every program that runs managed code.
#include "Platform/Quorax/QuoraxInternal.h"

#if defined(MORVA_TSAN)
// The collector is not instrumented. By default the sanitizer ignores what interceptors do
// when called from such a library, and a thread that has allocated from the collector
// stays ignored after it: no race of a thread that made a managed object (or a monitor)
// would be reported. Managed code is what the tsan runs are for, so nothing is ignored.
// A request too large for memory answers null, as it does in the plain build: the engine's
// allocations that may fail test for it.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=0:allocator_may_return_null=1";
}
#endif

#if defined(MORVA_ASAN)
#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <sanitizer/lsan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace
{
    // The leak checker scans stacks, static data and its own heap, not the collector's
    // sections, so native memory that only a managed object holds (an operation's handle,
    // a block its finalizer frees) looked leaked; sanitizer builds never collect, so such
    // memory stays held until exit. Each run of collector pages (the collector's blocks in
    // use) inside its address range and a writable mapping becomes a root region.
    const uintptr_t kPage = 4096;

    void RegisterCollectorPages()
    {
        const uintptr_t lowest = reinterpret_cast<uintptr_t>(GC_least_plausible_heap_addr) & ~(kPage - 1);
        const uintptr_t highest = reinterpret_cast<uintptr_t>(GC_greatest_plausible_heap_addr);
        FILE* maps = fopen("/proc/self/maps", "r");
        if (maps == nullptr || highest <= lowest)
        {
            if (maps != nullptr)
                fclose(maps);
            return;
        }
        char line[4096 + 256];
        while (fgets(line, sizeof(line), maps) != nullptr)
        {
            unsigned long mapStart = 0, mapEnd = 0;
            char perms[5] = {};
            if (sscanf(line, "%lx-%lx %4s", &mapStart, &mapEnd, perms) != 3 || perms[0] != 'r' || perms[1] != 'w')
                continue;
            const uintptr_t start = mapStart > lowest ? mapStart : lowest;
            const uintptr_t end = mapEnd < highest ? mapEnd : highest;
            uintptr_t run = 0;
            for (uintptr_t page = start; page < end; page += kPage)
            {
                const bool collector = GC_is_heap_ptr(reinterpret_cast<void*>(page)) != 0;
                if (collector && run == 0)
                    run = page;
                else if (!collector && run != 0)
                {
                    __lsan_register_root_region(reinterpret_cast<void*>(run), page - run);
                    run = 0;
                }
            }
            if (run != 0)
                __lsan_register_root_region(reinterpret_cast<void*>(run), end - run);
        }
        fclose(maps);
    }
}

void quorax::internal::ShowHeapToLeakCheckerAtExit()
{
    // Exit handlers run last first: the sanitizer's leak check was registered before main.
    atexit(RegisterCollectorPages);
}
#else
void quorax::internal::ShowHeapToLeakCheckerAtExit() {}
#endif
