// The test engine assembly's tests run as the player runs managed code: the engine core
// started, then the managed runtime with its root domain (no data folder: no metadata check).
#include <gtest/gtest.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    QuoraxInit("QUORAX Root Domain");
    const int result = RUN_ALL_TESTS();
    QuoraxShutdown();
    return result;
}
