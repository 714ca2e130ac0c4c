// The lighting area's tests run with the engine core started and the object model up, as
// the running engine has them: the render settings' class hooks have started the lighting
// module (light list, probe managers, module interface) before the first test.
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    return RUN_ALL_TESTS();
}
