// The animation area's tests run as the player has the area after its start: the engine core
// (whose initialisers made the director and installed its player-loop entries), the object
// model, the managed runtime with the scripting bridge and every binding, and the job system
// with two workers (whatever the machine), so that job graphs really run on other threads.
#include <gtest/gtest.h>

#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace
{
    class JobSystemEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { InitializeJobSystem(2); }
        void TearDown() override { ShutdownJobSystem(); }
    };
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new JobSystemEnvironment);
    return RunQuoraxTests(argc, argv);
}
