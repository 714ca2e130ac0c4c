// The shell's tests run with the engine core started (memory, command line, initialisers),
// as the process entry leaves it; the player itself is the recording stand-in.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Thread.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    return RUN_ALL_TESTS();
}
