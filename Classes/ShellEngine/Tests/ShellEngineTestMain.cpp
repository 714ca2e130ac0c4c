// The engine-facing helpers' tests run with the engine core and the object model started,
// as the player's unit tests do, and the managed runtime initialised.
#include <gtest/gtest.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/CachingManager.h"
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
        // No engine thread may outlive the tests into static destruction: the persistent
        // manager's read thread and the asset cache's index reader stop here, as the
        // player's shutdown stops them.
        void TearDown() override
        {
            CleanupPersistentManager();
            DestroyCachingManager();
        }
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
