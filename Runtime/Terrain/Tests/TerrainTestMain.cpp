// The terrain tests run with the engine core started, the object model up (whose class
// hooks register the terrain data's shut-down deletion) and the managed runtime with the
// scripting bridge.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    return RunQuoraxTests(argc, argv);
}
