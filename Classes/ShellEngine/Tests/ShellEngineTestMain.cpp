// The engine-facing helpers' tests run with the engine core and the object model started,
// as the player's unit tests do, and the managed runtime initialised.
#include <gtest/gtest.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

namespace
{
    class ShellEngineTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { StartObjectModel(); }
        // The read thread must stop before static destruction (its lock is a static).
        void TearDown() override { CleanupPersistentManager(); }
    };
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    ::testing::AddGlobalTestEnvironment(new ShellEngineTestEnvironment);
    // The notification marshalling builds managed collections.
    QuoraxInit("QUORAX Root Domain");
    const int result = RUN_ALL_TESTS();
    QuoraxShutdown();
    return result;
}
