// The audio tests run with the engine core and the object model started (clips are engine
// objects).
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    return RUN_ALL_TESTS();
}
