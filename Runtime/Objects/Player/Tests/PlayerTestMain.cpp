// The player's unit tests run with the engine core started and the object model up, as the
// running engine has them after start-up (the same sequence as the object model's tests).
// Shared by the loop's and the life cycle's unit tests; full start-up and shut-down run in
// the scenario executables, not here. Nothing is shut down but the persistent manager's
// read thread.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

namespace
{
    class PlayerTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            StartObjectModel();
        }
        void TearDown() override
        {
            // The read thread must stop before static destruction (its lock is a static).
            CleanupPersistentManager();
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
    ::testing::AddGlobalTestEnvironment(new PlayerTestEnvironment);
    return RUN_ALL_TESTS();
}
