// The file system's tests run with the engine core started, as the running engine does:
// the command line is stored, the main thread is attached with its 1 MiB scratch stack,
// the registrar's initialisers have run and the global file system exists (the engine
// core creates it at start). Tests that mount handlers or change the current directory
// put them back before they end.
#include <gtest/gtest.h>
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Files/FileSystem.h"

// Quiet allocations answer null when memory runs out; the sanitizers' allocators must too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv)
{
    // The test framework takes its own flags out of argv (moving the rest down), so the
    // engine stores what is left.
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    CreateFileSystem();
    const int result = RUN_ALL_TESTS();
    DestroyFileSystem();
    return result;
}
