// The navigation tests run with the engine core started as the running engine starts it:
// the main thread attached with its scratch stack and the registrar's initialisers run.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    return RUN_ALL_TESTS();
}
