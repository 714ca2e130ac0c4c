// The "debugallocator" switch: run as "-debugallocator <value>" (CTest runs it for "0",
// "1", "x" and without a value) and once without the switch. Every label, scratch
// included, goes to the one debug allocator; its guard pages follow the value.
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/DebugAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

#if defined(MORVA_ASAN)
// The faults below are the point: let them kill the child processes plainly.
extern "C" const char* __asan_default_options() { return "handle_segv=0:handle_sigbus=0"; }
#endif

namespace
{
    int s_Failures = 0;

    // A failed check is printed and counted but does not stop the run, so later checks still
    // execute; main turns the count into the exit code.
    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    const size_t kPage = (size_t)getpagesize();

    // Runs access(p) in a child process; true when the child did not finish normally.
    bool Faults(void (*access)(volatile char*), volatile char* p)
    {
        fflush(stdout);
        // The child works on a copy of the address space, so a write that succeeds there leaves
        // the parent's block unchanged and a fault ends only the child.
        pid_t child = fork();
        if (child == 0)
        {
            access(p);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal has not exited normally, and one that survives the access
        // reaches _exit(0).
        return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The volatile pointer keeps the compiler from dropping an access whose result is unused.
    void Write(volatile char* p) { *p = 1; }
    void Read(volatile char* p)
    {
        char value = *p;
        (void)value;
    }

    std::string s_Console;
    bool CaptureConsole(int, const char* format, va_list args)
    {
        char line[4096];
        vsnprintf(line, sizeof(line), format, args);
        s_Console += line;
        return false;
    }

    void* ScratchOnEngineThread(void* result)
    {
        BaseAllocator* debug = GetMemoryManager().GetAllocator(0);
        void* p = AllocateWithLabel(200, 16, kMemTempAlloc);
        *static_cast<bool*>(result) = p != nullptr && debug->Owns(p);
        FreeWithLabel(p, kMemTempAlloc);
        return nullptr;
    }

    // Only the first character counts: "0" gives 0, "1" gives 1, and "x" or a missing value gives
    // 2.
    int ExpectedMode()
    {
        const core::string value = GetFirstValueForCommandLineArgument("debugallocator");
        if (!value.empty() && value[0] == '0')
            return 0;
        if (!value.empty() && value[0] == '1')
            return 1;
        return 2;
    }
}

int main(int argc, char** argv)
{
    // The switch is looked up in these arguments, so they are stored before the manager is first
    // asked for.
    SetupArgv(argc, argv);
    MemoryManager& manager = GetMemoryManager();
    manager.AttachThread(1024 * 1024);

    if (!HasCommandLineArgument("debugallocator"))
    {
        CHECK(!manager.IsDebugAllocatorMode());
        CHECK(manager.GetAllocatorCount() == 7);
        CHECK(strcmp(manager.GetAllocatorForLabel(kMemDefault)->GetName(), "ALLOC_DEFAULT") == 0);
        printf("debug allocator scenario without the switch: %s\n", s_Failures == 0 ? "all checks passed" : "FAILED");
        return s_Failures == 0 ? 0 : 1;
    }

    const int mode = ExpectedMode();
    CHECK(manager.IsDebugAllocatorMode());
    CHECK(manager.GetAllocatorCount() == 2);
    BaseAllocator* debug = manager.GetAllocator(0);
    CHECK(strcmp(debug->GetName(), "ALLOC_DEBUG") == 0);
    CHECK(strcmp(manager.GetAllocator(1)->GetName(), "ALLOC_TEMP_THREAD") == 0);
    // The cast is unchecked: it relies on allocator 0 being exactly this DebugAllocator
    // instantiation.
    CHECK(static_cast<DebugAllocator<SystemVirtualMemory>*>(debug)->GetProtectionMode() == mode);
    for (int label = 0; label < kMemLabelCount; ++label)
        CHECK(manager.GetAllocatorForLabel((MemLabelIdentifier)label) == debug);

    // A one-byte block: tagged header, ends at its guard page.
    char* p = static_cast<char*>(AllocateWithLabel(1, 16, kMemDefault));
    uint32_t tag = 0;
    // The tag occupies the four bytes just before the user pointer; memcpy reads them without an
    // aliasing problem.
    memcpy(&tag, p - 4, sizeof(tag));
    CHECK(tag == 0xD09F00Du);
    CHECK(debug->Owns(p));
    const uintptr_t end = (uintptr_t)p + 1;
    // Rounds the end up to a page boundary. With 4096-byte pages and p at offset 4080, end is 4081
    // and guard 4096, a gap of 15: the most that 16-byte alignment leaves after one byte.
    const uintptr_t guard = (end + kPage - 1) & ~(uintptr_t)(kPage - 1);
    CHECK(guard - end < 16);
    CHECK(!Faults(Write, p));
    // p lies in the last 16 bytes of its page, so p + kPage falls inside the following page. Mode
    // 0 lets both accesses through, mode 1 stops writes only, and mode 2 stops reads too.
    CHECK(Faults(Write, p + kPage) == (mode != 0));
    CHECK(Faults(Read, p + kPage) == (mode == 2));
    FreeWithLabel(p, kMemDefault);
    CHECK(Faults(Read, p));

    // Freed addresses never come back, whatever the mode.
    uintptr_t seen[64];
    for (int i = 0; i < 64; ++i)
    {
        char* q = static_cast<char*>(AllocateWithLabel(32 + 64 * i, 16, kMemString));
        // Kept as an integer, since the block is freed in the same round and only its address is
        // compared later. Sizes run from 32 to 4064 bytes.
        seen[i] = (uintptr_t)q;
        for (int j = 0; j < i; ++j)
            CHECK(seen[j] != seen[i]);
        CHECK(seen[i] != (uintptr_t)p);
        FreeWithLabel(q, kMemString);
    }
    CHECK(Faults(Read, reinterpret_cast<char*>(seen[63])));

    // Scratch requests and operator new land there too.
    const int before = debug->GetAllocationCount();
    void* scratch = AllocateWithLabel(100, 16, kMemTempAlloc);
    int* object = new int(5);
    CHECK(debug->Owns(scratch) && debug->Owns(object));
    CHECK(debug->GetAllocationCount() == before + 2);
    FreeWithLabel(scratch, kMemTempAlloc);
    delete object;
    CHECK(debug->GetAllocationCount() == before);
    bool threadScratch = false;
    Thread worker;
    worker.SetName("DebugScratch");
    worker.Run(ScratchOnEngineThread, &threadScratch);
    // The worker writes threadScratch through a plain pointer, so it may be read only after this
    // wait.
    worker.WaitForExit(false);
    CHECK(threadScratch);

    // A request no system can map fails without spoiling later ones.
    CHECK(AllocateWithLabel((size_t)1 << 60, 16, kMemDefault, kAllocateOptionMayFail) == nullptr);
    void* after = AllocateWithLabel(64, 16, kMemDefault);
    CHECK(after != nullptr && debug->Owns(after));
    FreeWithLabel(after, kMemDefault);

    // The report names the two listed allocators, in order.
    SetPrintfConsoleHook(CaptureConsole);
    manager.OutOfMemoryReport(100, 16, kMemDefault, 1, "scenario");
    SetPrintfConsoleHook(nullptr);
    const size_t debugLine = s_Console.find("[ ALLOC_DEBUG ] used: ");
    const size_t threadLine = s_Console.find("[ ALLOC_TEMP_THREAD ] used: ");
    // npos is the largest size_t, so a missing thread line would pass the order comparison by
    // itself; both lines are therefore tested for presence first.
    CHECK(debugLine != std::string::npos && threadLine != std::string::npos && debugLine < threadLine);
    CHECK(s_Console.find("ALLOC_DEFAULT") == std::string::npos);

    manager.OnFrameEnd(true);
    manager.DetachThread();
    // Detaching the main thread shuts the manager down, after which labels resolve to the fallback
    // allocator instead of the debug one.
    CHECK(!manager.IsInitialized());
    CHECK(manager.GetAllocatorForLabel(kMemDefault) == manager.GetFallbackAllocator());

    if (s_Failures != 0)
    {
        printf("%d check(s) failed\n", s_Failures);
        return 1;
    }
    printf("debug allocator scenario, mode %d: all checks passed\n", mode);
    return 0;
}
