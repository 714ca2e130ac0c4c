// The UI area's tests run with the engine core started, the object model up and the managed
// runtime with the scripting bridge as the player has them: canvases are components of game
// objects, and the will-render pass calls into the managed API.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    class ScriptingBridgeEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            RegisterAllInternalCalls();
            FillScriptingHooks();
            InitializeScriptingManager();
        }
        void TearDown() override
        {
            CleanupScriptingManager();
            ClearScriptingHooks();
        }
    };
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingBridgeEnvironment);
    return RunQuoraxTests(argc, argv);
}
