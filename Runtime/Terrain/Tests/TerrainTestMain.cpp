// The terrain tests run with the engine core started, the object model up (whose class
// hooks register the terrain data's shut-down deletion) and the managed runtime with the
// scripting bridge, and the terrain module's manager.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace
{
    // The module's hooks as engine start-up and shut-down run them: the terrain manager.
    class TerrainModuleEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { InitializeTerrainModule(); }
        void TearDown() override { CleanupTerrainModule(); }
    };
}

// Quiet allocations answer null when memory runs out (a height grid too large for memory);
// the address sanitizer's allocator must too (the thread sanitizer's is set for every
// program that runs managed code).
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new TerrainModuleEnvironment);
    return RunQuoraxTests(argc, argv);
}
