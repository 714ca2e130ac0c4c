// The platform-service bindings' tests run on the shell's own operations with the engine
// core, the object model and the managed runtime started (in the collector mode CTest asks
// for), and every internal call registered, so the managed API's classes reach the
// bindings by name as they do in the player.
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    class InternalCallsEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { RegisterAllInternalCalls(); }
    };
}

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new InternalCallsEnvironment);
    return RunQuoraxTests(argc, argv);
}
