// The GI tests run with the engine core and the object model started (the file system
// among them) and the engine's hooks installed into the GI kit, as the GI module does.
#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/GIKitHooks.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace
{
    class GIKitHooksEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override { InstallGIKitHooks(); }
    };
}

int main(int argc, char** argv)
{
    StartEngineCoreForTests(argc, argv);
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new GIKitHooksEnvironment);
    return RUN_ALL_TESTS();
}
