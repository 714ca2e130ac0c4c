// The UI area's tests run with the engine core started, the object model up and the managed
// runtime with the scripting bridge as the player has them: canvases are components of game
// objects, and the will-render pass calls into the managed API.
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
