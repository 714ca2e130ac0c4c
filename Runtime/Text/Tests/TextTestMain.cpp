// The text area's tests run with the engine core started and the object model up (fonts are
// engine objects), as the running engine has them.
#include <gtest/gtest.h>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    return RUN_ALL_TESTS();
}
