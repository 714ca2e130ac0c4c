// The scripting bridge's tests run as the player has the bridge after its start: the engine
// core, the managed runtime with its root domain (in the collector mode CTest asks for, see
// QuoraxTestMain.h), the object model up, the bridge's hooks filled and every internal call
// registered, so that the managed API's classes reach the real bindings. The runtime's own
// start and stop run in the scenario ScenarioScriptingRuntime.
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    return RunQuoraxTests(argc, argv);
}
