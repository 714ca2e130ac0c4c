// The 2D physics tests run with the engine core, the 2D physics module started (so that the
// settings class finds the manager when it makes the world) and the object model.
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Physics2D/Physics2DModule.h"

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    InitializePhysics2DModule();
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    return RUN_ALL_TESTS();
}
