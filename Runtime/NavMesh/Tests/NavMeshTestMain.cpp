// The navigation tests run with the engine core started as the running engine starts it
// (the main thread attached with its scratch stack, the registrar's initialisers run), the
// object model up (whose class hooks make the navigation manager) and the managed runtime
// with the scripting bridge: the manager calls the managed API's pre-update hook.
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
