// The video tests run as the player has the system after its start: the engine core, the
// managed runtime, the object model (clips and players are engine objects) and the
// scripting bridge.
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    return RunQuoraxTests(argc, argv);
}
