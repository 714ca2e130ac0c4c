// The player loop's platform-event delivery with the managed runtime running: a changed
// display list reaches the handlers of Display.FireDisplaysUpdated ("MorvaEngine.dll")
// exactly once. The pause and resume broadcasts of the same phase are tested in the
// player's unit tests.
#include <gtest/gtest.h>

#include "Managed/Api/Rendering/Display.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    class ScriptingEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            FillScriptingHooks();
            InitializeScriptingManager();
        }
        void TearDown() override
        {
            CleanupScriptingManager();
            ClearScriptingHooks();
        }
    };

    char s_Display;
    int s_Updates = 0;
}

TEST(PlatformEvents, AChangedDisplayListIsAnnouncedToScriptsOnce)
{
    ManagedManager* manager = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(manager, nullptr);
    manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
    manager->AwakeAfterLoad(3);

    MorvaEngine::Display::OnDisplaysUpdated().Add(MorvaEngine::Display::DisplaysUpdatedHandler::Create([] { ++s_Updates; }));
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Updates, 0) << "nothing changed";

    DisplayHandle handles[] = {&s_Display};
    UpdateDisplayList(handles, 1);
    EXPECT_TRUE(IsDisplayListChangePending());
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Updates, 1);
    EXPECT_FALSE(IsDisplayListChangePending());
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Updates, 1) << "the flag was consumed";

    DeleteObjectInternal(manager);
    SetGameManager(kManagedManagerSlot, nullptr);
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
    return RunQuoraxTests(argc, argv);
}
