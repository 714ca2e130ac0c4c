// The particle tests run with the engine core, the 2D physics module (the collision and
// trigger tests query real 2D colliders), the object model (whose class hooks made the
// particle system manager, took the player-loop slots and started the 3D physics kit) and the
// job system with two workers, so update jobs really run on other threads.
#include <gtest/gtest.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Physics2D/Physics2DModule.h"

namespace
{
    class ParticleJobSystemEnvironment : public ::testing::Environment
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
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ParticleJobSystemEnvironment);
    return RUN_ALL_TESTS();
}
