// The physics area's tests run with the engine core started, the object model up (whose
// class hooks start the physics kit) and the managed runtime with the scripting bridge:
// collision data and hits reach the managed API's classes.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Physics/ClothModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/VehiclesModule.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace
{
    // The modules' initialise and clean-up hooks, as engine start-up and shut-down run them.
    class PhysicsModuleEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            InitializePhysicsModule();
            InitializeClothModule();
            InitializeVehiclesModule();
        }
        void TearDown() override
        {
            CleanupVehiclesModule();
            CleanupClothModule();
            CleanupPhysicsModule();
        }
    };
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new PhysicsModuleEnvironment);
    return RunQuoraxTests(argc, argv);
}
