// The terrain physics tests run with the engine core started, the object model up (whose
// class hooks start the physics kit), the managed runtime with the scripting bridge, and the
// physics, terrain and terrain physics modules as start-up runs them.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/Terrain/Physics/TerrainPhysicsModule.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
    class TerrainPhysicsModulesEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            InitializePhysicsModule();
            InitializeTerrainModule();
            InitializeTerrainPhysicsModule();
        }
        void TearDown() override
        {
            CleanupTerrainPhysicsModule();
            CleanupTerrainModule();
            CleanupPhysicsModule();
        }
    };
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new TerrainPhysicsModulesEnvironment);
    return RunQuoraxTests(argc, argv);
}
