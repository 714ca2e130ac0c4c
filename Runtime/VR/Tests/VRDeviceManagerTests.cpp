/*
 * Drives the VR device manager through building the list of requested names, loading, switching,
 * unloading and the per-frame update, against a scripted provider. Register offers a descriptor,
 * Script sets what the provider answers, and the tests compare the current device with the console
 * lines and the provider's log. LoadDevice acts at once, while RequestDeviceSwitch leaves the work
 * to the next Update, so the switch tests look at the state on both sides of an Update.
 */
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <algorithm>

namespace vr_device_manager_tests
{

using namespace vrtest;

namespace
{
    // Copies into std::string so that whole lists can be compared by content in one EXPECT_EQ.
    std::vector<std::string> Names(const std::vector<core::string>& list)
    {
        std::vector<std::string> out;
        for (const core::string& name : list)
            out.push_back(name.c_str());
        return out;
    }

    std::vector<std::string> RequestedList()
    {
        std::vector<core::string> list;
        VRDeviceManager::BuildRequestedDeviceList(list);
        return Names(list);
    }

    class VRDeviceManagerTest : public VRFixture
    {
    };
}

TEST_F(VRDeviceManagerTest, EmptyBuildListIsNoneEvenWithTheSwitch)
{
    SetBuildDevices({});
    // The switch names a device, yet with an empty build list the result is "None" alone.
    ScopedArguments arguments({"-vrmode", "cardboard"});
    EXPECT_EQ(RequestedList(), (std::vector<std::string>{"None"}));
}

TEST_F(VRDeviceManagerTest, SwitchNamesComeFirstAndNoneEndsTheSearch)
{
    SetBuildDevices({"cardboard", "None"});
    ScopedArguments arguments({"-vrmode", "None,cardboard"});
    // The switch's two names come first and the build's two follow in their own order; duplicates
    // stay, which gives four entries.
    EXPECT_EQ(RequestedList(), (std::vector<std::string>{"None", "cardboard", "cardboard", "None"}));
    Register("cardboard");
    Manager().OnGraphicsInitialized();  // registers "None", loads without initializing
    // "cardboard" is registered and stands second in the list, but the search ends at the leading
    // "None", so no device is made.
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_STREQ(Manager().GetCurrentDeviceName(), "None");
    EXPECT_TRUE(Script().log.empty());
}

TEST_F(VRDeviceManagerTest, UnregisteredNamesAreSkipped)
{
    SetBuildDevices({"None"});
    Register("cardboard");  // never registered: the build does not list it
    Manager().LoadDevice({core::string("cardboard")}, true);
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_STREQ(Manager().GetCurrentDeviceName(), "None");
}

TEST_F(VRDeviceManagerTest, RefusedInitializeIsShutDownAndTheNextNameTried)
{
    Register("fake");
    Register("cardboard", false);
    // "fake" now refuses to initialize; "cardboard" was registered with false and has null
    // entries, so the script does not affect it.
    Script().initializeResult = false;
    m_Console.lines.clear();
    Manager().LoadDevice({core::string("fake"), core::string("cardboard")}, true);
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_STREQ(GetVRDevice()->GetDeviceName(), "cardboard");
    // The single entry comes from "fake". "cardboard" has no entry that could log, so its own
    // initialization leaves no trace here.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"initialize 1"}));
    EXPECT_EQ(m_Console.lines, (std::vector<std::string>{"[VRDevice] Successfully created device cardboard.\n"}));
    EXPECT_TRUE(Manager().IsInitialized());
}

TEST_F(VRDeviceManagerTest, SuccessIsPrintedOnlyWithInitialization)
{
    Register("fake");
    m_Console.lines.clear();
    Manager().LoadDevice({core::string("fake")}, false);
    EXPECT_TRUE(m_Console.lines.empty());
    EXPECT_FALSE(Manager().IsInitialized());
    EXPECT_TRUE(Script().log.empty());
    // The same name loaded again, this time with initialization, prints the line that the first
    // load left out.
    Manager().LoadDevice({core::string("fake")}, true);
    EXPECT_EQ(m_Console.lines, (std::vector<std::string>{"[VRDevice] Successfully created device fake.\n"}));
}

TEST_F(VRDeviceManagerTest, UnloadedScalesComeBackOnLoad)
{
    Register("fake");
    Script().renderScaleOffset = 0.25f;
    Manager().LoadDevice({core::string("fake")}, false);
    // Both scales differ from the defaults, so finding them after the reload shows that they
    // outlived the device object.
    GetVRDevice()->SetRenderScale(1.3f);
    GetVRDevice()->SetRenderViewportScale(0.5f);
    Manager().UnloadDevice();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    Manager().LoadDevice({core::string("fake")}, false);
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderScale(), 1.3f);
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderViewportScale(), 0.5f);
    // Initialize afterwards starts from the provider's offset.
    ASSERT_TRUE(GetVRDevice()->Initialize(true));
    // Initialization replaces the restored 1.3 with 1 + 0.25.
    EXPECT_FLOAT_EQ(GetVRDevice()->GetRenderScale(), 1.25f);
}

TEST_F(VRDeviceManagerTest, SwitchAwayFromADeviceThatCannotUnloadIsDropped)
{
    Register("fake");
    Register("cardboard", false);
    Script().cannotUnload = 1;
    Manager().LoadDevice({core::string("fake")}, true);
    // The capture starts after the load, so it holds what the switch request logs.
    threads_test::LogCapture log;
    Manager().RequestDeviceSwitch({core::string("cardboard")}, true);
    EXPECT_TRUE(log.Contains("VRDevice fake cannot be unloaded on this platform. Requested VRDevice cardboard will not be loaded."));
    EXPECT_FALSE(Manager().IsSwitchPending());
    // The refused request left nothing pending, so this update must keep "fake".
    Manager().Update();
    EXPECT_STREQ(GetVRDevice()->GetDeviceName(), "fake");
}

TEST_F(VRDeviceManagerTest, SwitchThatLoadsNothingStaysPendingAndIsRetried)
{
    // No descriptor named "fake" exists yet, so the first update finds nothing to load and keeps
    // the request.
    Manager().RequestDeviceSwitch({core::string("fake")}, true);
    Manager().Update();
    EXPECT_TRUE(Manager().IsSwitchPending());
    EXPECT_EQ(GetIVRDevice(), nullptr);
    Register("fake");
    Manager().Update();
    EXPECT_FALSE(Manager().IsSwitchPending());
    ASSERT_NE(GetVRDevice(), nullptr);
    // Enabled after the switch: the same update starts rendering.
    EXPECT_TRUE(GetVRDevice()->GetActive());
    // The wish to enable is used up by the switch and must not carry over to a later one.
    EXPECT_FALSE(Manager().GetEnableAfterSwitch());
}

TEST_F(VRDeviceManagerTest, ProviderQuitRequestSetsBothQuitRequests)
{
    StartFake();
    Script().quit = true;
    Manager().Update();
    EXPECT_TRUE(m_Input->IsQuitRequested());
    EXPECT_TRUE(m_Input->IsStopPlayerRequested());
}

TEST_F(VRDeviceManagerTest, AbsentDeviceIsReloadedWhenPresentAgain)
{
    VRDevice& device = StartFake();
    ASSERT_TRUE(device.GetActive());
    // Absence alone stops rendering at the next update.
    Script().present = false;
    Manager().Update();
    EXPECT_FALSE(device.GetActive());
    // Drops the events of the stop, so that the log read below covers the reload alone.
    TakeLog();
    Script().present = true;
    Manager().Update();  // present again: the switch to this device is requested and loaded
    EXPECT_FALSE(Manager().IsSwitchPending());
    ASSERT_NE(GetVRDevice(), nullptr);
    EXPECT_TRUE(GetVRDevice()->GetActive());
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "main 10 0");  // a fresh device initialized and started
    // Exactly one initialization: the returning device must be loaded once, not once for the
    // request and again for the switch.
    EXPECT_EQ(std::count(log.begin(), log.end(), "initialize 1"), 1);
}

TEST_F(VRDeviceManagerTest, ModuleWritesAndClearsItsSlots)
{
    // Points into the live table, so later reads through it see each change.
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    EXPECT_NE(slots[kVRManagerUpdateSlot], nullptr);
    // The manager's own slot is filled before a device exists; the device's slots wait for one to
    // start.
    EXPECT_EQ(slots[kVRUpdateTrackingSlot], nullptr);
    StartFake();
    for (int slot : {kVRUpdateTrackingSlot, kVRFixedUpdateSlot, kVRFrameBeginHook, kVRBeforePresentHook, kVRAfterPresentSlot})
        EXPECT_NE(slots[slot], nullptr) << slot;
    Manager().UnloadDevice();
    for (int slot : {kVRUpdateTrackingSlot, kVRFixedUpdateSlot, kVRFrameBeginHook, kVRBeforePresentHook, kVRAfterPresentSlot})
        EXPECT_EQ(slots[slot], nullptr) << slot;
    VRModuleStop();
    EXPECT_EQ(slots[kVRManagerUpdateSlot], nullptr);
    // Starts the module again so that the manager's slot is filled as it was when the test began.
    VRModuleStart();
}

}  // namespace vr_device_manager_tests
