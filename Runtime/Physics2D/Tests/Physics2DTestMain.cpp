// The 2D physics tests run with the engine core, the 2D physics module started (so that the
// settings class finds the manager when it makes the world), the object model and the job
// system (the colliders' sprite tiling runs as a job).
#include <gtest/gtest.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Physics2D/Physics2DModule.h"

namespace
{
    class JobSystemEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { InitializeJobSystem(2); }
        void TearDown() override { ShutdownJobSystem(); }
    };
}

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    InitializePhysics2DModule();
    ::testing::AddGlobalTestEnvironment(new JobSystemEnvironment);
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    return RUN_ALL_TESTS();
}
