// The player loop's platform-event delivery with the managed runtime running: a changed
// display list reaches the handlers of Display.FireDisplaysUpdated ("MorvaEngine.dll")
// exactly once, and scripts' Display list holds the engine's display slots. The pause and
// resume broadcasts of the same phase are tested in the player's unit tests.
#include <gtest/gtest.h>

#include <vector>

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
    char s_SecondDisplay;
    int s_Updates = 0;

    std::vector<void*> ScriptDisplays()
    {
        std::vector<void*> handles;
        quorax::Ref<MorvaEngine::Display::DisplayArray> displays = MorvaEngine::Display::Displays();
        for (int32_t i = 0; i < displays->get_Length(); ++i)
            handles.push_back(displays->at(i)->get_nativeDisplay().m_value);
        return handles;
    }
}

TEST(PlatformEvents, AChangedDisplayListIsAnnouncedToScriptsOnce)
{
    ManagedManager* manager = static_cast<ManagedManager*>(
        Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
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

    // The scripts' list follows every change: a second display, then the first leaving
    // (its slot stays, empty, so the second keeps its index).
    DisplayHandle two[] = {&s_Display, &s_SecondDisplay};
    UpdateDisplayList(two, 2);
    EXPECT_EQ(ScriptDisplays(), (std::vector<void*>{&s_Display, &s_SecondDisplay}));
    EXPECT_EQ(MorvaEngine::Display::MainDisplay()->get_nativeDisplay().m_value, &s_Display);
    DisplayHandle second[] = {&s_SecondDisplay};
    UpdateDisplayList(second, 1);
    EXPECT_EQ(ScriptDisplays(), (std::vector<void*>{nullptr, &s_SecondDisplay}));
    DeliverPlatformNotifications();

    DeleteObjectInternal(manager);
    SetGameManager(kManagedManagerSlot, nullptr);
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
    return RunQuoraxTests(argc, argv);
}
