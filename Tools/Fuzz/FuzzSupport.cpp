/*
 * Starts the engine once for a fuzz process, reports broken properties and gives unneeded
 * sanitizer shadow memory back to the system. StartEngine comes before a target's other engine
 * calls, and ReleaseFreedShadow does nothing unless the debug allocator is on. That function keeps
 * an address mark between calls, so each call covers only the range passed since the one before.
 */
#include "Tools/Fuzz/FuzzSupport.h"

#include <stdio.h>
#include <stdlib.h>

#if defined(MORVA_ASAN)
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"

namespace
{
    bool s_Started = false;
    const char* s_Arguments[2];

    bool Quiet(int, const char*, va_list) { return false; }
}

void fuzz::StartEngine(StartLevel level, const char* program, bool guardPages)
{
    // A later call returns here, even one asking for another level or allocator.
    if (s_Started)
        return;
    s_Started = true;
    s_Arguments[0] = program;
    s_Arguments[1] = "-debugallocator";
    // The count alone drops the allocator flag: with 1, the second entry is not passed on.
    SetupArgv(guardPages ? 2 : 1, s_Arguments);
    GetMemoryManager().AttachThread(1024 * 1024);
    if (getenv("MORVA_FUZZ_VERBOSE") == nullptr)
        SetPrintfConsoleHook(&Quiet);
    ExecuteInitializations();
    if (level == kStartObjectModel)
        StartObjectModel();
    else if (level == kStartManagedRuntime)
        QuoraxInit("QUORAX Root Domain");
}

#if defined(MORVA_ASAN)
namespace
{
    // Reads shadow memory, which instrumented loads may not touch.
    __attribute__((no_sanitize("address"))) bool IsZeroPage(uintptr_t at, uintptr_t page)
    {
        for (const uint64_t* word = reinterpret_cast<const uint64_t*>(at); word < reinterpret_cast<const uint64_t*>(at + page); ++word)
            if (*word != 0)
                return false;
        return true;
    }
}
#endif

void fuzz::ReleaseFreedShadow()
{
#if defined(MORVA_ASAN)
    static uintptr_t s_From = 0;
    if (!GetMemoryManager().IsDebugAllocatorMode())
        return;
    // A fresh allocation marks how far the debug allocator's addresses have come.
    char* probe = new char[1];
    const uintptr_t now = reinterpret_cast<uintptr_t>(probe);
    delete[] probe;
    // The first call, or a probe not above the mark, only moves the mark.
    if (s_From != 0 && now > s_From)
    {
        size_t scale = 0, offset = 0;
        __asan_get_shadow_mapping(&scale, &offset);
        const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
        // Begin rounds up and end rounds down, so partly covered pages stay. With scale 3, offset
        // 0 and 4096-byte pages, 0x100008 gives 0x20001, rounded up to 0x21000.
        const uintptr_t begin = ((s_From >> scale) + offset + page - 1) & ~(page - 1);
        const uintptr_t end = ((now >> scale) + offset) & ~(page - 1);
        // Only pages that hold nothing but zeros (no poisoned byte): dropping them changes
        // nothing the sanitizer can see.
        uintptr_t run = 0;
        // The extra step at end reads nothing and counts as non-zero, which flushes a run reaching
        // the last page.
        for (uintptr_t at = begin; at <= end; at += page)
        {
            const bool zero = at < end && IsZeroPage(at, page);
            if (zero && run == 0)
                run = at;
            else if (!zero && run != 0)
            {
                madvise(reinterpret_cast<void*>(run), at - run, MADV_DONTNEED);
                run = 0;
            }
        }
    }
    s_From = now;
#endif
}

void fuzz::Fail(const char* what)
{
    fprintf(stderr, "fuzz: %s\n", what);
    fflush(stderr);
    abort();
}
