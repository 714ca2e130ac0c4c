// The screen manager: resolution requests and their application, the player settings'
// orientations, orientation requests, the shell's size updates, the hidden object, and
// the process instance's creation and destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Managers/ScreenManagerIPhone.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace screen_manager_tests
{

namespace
{
    // Each test starts from a reported landscape left screen of 1280x720, because a new headless
    // manager has no size and nothing for a partial request to fall back on.
    class ScreenManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Screen.UpdateOrientationAndSize(ScreenManager::kLandscapeLeft, 1280, 720); }

        ScreenManagerHeadless m_Screen;
    };
}

// [SECTION] Resolution
TEST_F(ScreenManagerTest, ApplyingWithoutARequestChangesNothing)
{
    // -1 marks a value that was not requested, so a request made up of nothing but -1 is the same
    // as no request.
    EXPECT_EQ(m_Screen.GetRequestedWidth(), -1);
    EXPECT_EQ(m_Screen.GetRequestedHeight(), -1);
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());
    m_Screen.RequestResolution(-1, -1, -1, -1);
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.GetWidth(), 1280);
    EXPECT_EQ(m_Screen.GetHeight(), 720);
}

// The return value of ApplyPendingResolution() tells whether there was a request to take. Taking
// it sets the requested fields back to -1, which is why the second call returns false.
TEST_F(ScreenManagerTest, ARequestIsAppliedOnceThenCleared)
{
    m_Screen.RequestResolution(640, 480, -1, -1);
    EXPECT_EQ(m_Screen.GetRequestedWidth(), 640);
    EXPECT_EQ(m_Screen.GetRequestedHeight(), 480);
    EXPECT_EQ(m_Screen.GetWidth(), 1280) << "a request waits for the resolution step";

    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.GetWidth(), 640);
    EXPECT_EQ(m_Screen.GetHeight(), 480);
    EXPECT_EQ(m_Screen.GetRequestedWidth(), -1);
    EXPECT_EQ(m_Screen.GetRequestedHeight(), -1);
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());
}

// Each -1 is filled in separately from the current size at the time of applying. The first request
// turns 1280x720 into 800x720; the second starts from there and gives 800x600, so the earlier
// width is kept.
TEST_F(ScreenManagerTest, AValueNotRequestedKeepsTheCurrentOne)
{
    m_Screen.RequestResolution(800, -1, -1, -1);
    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.GetWidth(), 800);
    EXPECT_EQ(m_Screen.GetHeight(), 720);

    m_Screen.RequestResolution(-1, 600, -1, -1);
    EXPECT_TRUE(m_Screen.ApplyPendingResolution());
    EXPECT_EQ(m_Screen.GetWidth(), 800);
    EXPECT_EQ(m_Screen.GetHeight(), 600);
}

// A size is taken or refused as a whole: with width 0, the valid height of 480 is not used either.
// The refused request is still consumed, so it is not tried again at the next step.
TEST_F(ScreenManagerTest, TheHeadlessScreenRefusesAnEmptySize)
{
    m_Screen.RequestResolution(0, 480, -1, -1);
    EXPECT_TRUE(m_Screen.ApplyPendingResolution()) << "the request was taken, though the size is refused";
    EXPECT_EQ(m_Screen.GetWidth(), 1280);
    EXPECT_EQ(m_Screen.GetHeight(), 720);
    EXPECT_FALSE(m_Screen.ApplyPendingResolution());

    // Size and orientation are judged apart: -5x100 is refused, yet the portrait code in the same
    // report is taken.
    m_Screen.UpdateOrientationAndSize(ScreenManager::kPortrait, -5, 100);
    EXPECT_EQ(m_Screen.GetWidth(), 1280);
    EXPECT_EQ(m_Screen.GetScreenOrientation(), ScreenManager::kPortrait);
}

// Before the first report the size is 0x0 and the orientation portrait, so code that divides by
// the size must expect zero.
TEST(ScreenManagerHeadlessTest, HasNoSizeUntilTheShellReportsOne)
{
    ScreenManagerHeadless screen;
    EXPECT_EQ(screen.GetWidth(), 0);
    EXPECT_EQ(screen.GetHeight(), 0);
    EXPECT_EQ(screen.GetScreenOrientation(), ScreenManager::kPortrait);
    screen.UpdateOrientationAndSize(ScreenManager::kLandscapeRight, 1136, 640);
    EXPECT_EQ(screen.GetWidth(), 1136);
    EXPECT_EQ(screen.GetHeight(), 640);
    EXPECT_EQ(screen.GetScreenOrientation(), ScreenManager::kLandscapeRight);
}

// A code that is not one of the fixed orientations leaves the landscape left from SetUp in force.
// The phone's shared state behaves differently: there an unknown code is stored as it comes.
TEST_F(ScreenManagerTest, OnlyAFixedOrientationBecomesTheCurrentOne)
{
    // The casts give the braced list a single element type; enum values mixed with plain ints
    // would not compile here.
    for (int orientation : {(int)ScreenManager::kOrientationUnknown, (int)ScreenManager::kAutoRotation, 6, -1})
    {
        m_Screen.UpdateOrientationAndSize(orientation, 1280, 720);
        EXPECT_EQ(m_Screen.GetScreenOrientation(), ScreenManager::kLandscapeLeft) << "orientation " << orientation;
    }
}

// [SECTION] Orientation
namespace
{
    // For a setting that makes no request, requested stays kOrientationUnknown and autorotates
    // stays false.
    struct DefaultOrientationCase
    {
        int setting;
        bool requests;
        int requested;
        bool autorotates;
    };

    class ScreenDefaultOrientationTest : public ::testing::TestWithParam<DefaultOrientationCase> {};
}

// The setting's numbers are not orientation codes. 0 and 1 are one below theirs, but setting 2
// asks for landscape right, code 4, and 3 for landscape left, code 3, so adding one would get
// setting 2 wrong. Setting 4 asks for autorotation. Values outside 0 to 4 make no request.
TEST_P(ScreenDefaultOrientationTest, SettingSelectsTheMatchingRequest)
{
    const DefaultOrientationCase& c = GetParam();
    // A new manager for each case, so that a setting that requests nothing is not hidden by an
    // earlier request.
    ScreenManagerHeadless screen;
    screen.SetDefaultOrientation(c.setting);
    EXPECT_EQ(screen.IsOrientationChangeRequested(), c.requests);
    EXPECT_EQ(screen.GetRequestedOrientation(), c.requested);
    EXPECT_EQ(screen.IsAutorotating(), c.autorotates);
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenDefaultOrientationTest,
                         ::testing::Values(DefaultOrientationCase{0, true, ScreenManager::kPortrait, false},
                                           DefaultOrientationCase{1, true, ScreenManager::kPortraitUpsideDown, false},
                                           DefaultOrientationCase{2, true, ScreenManager::kLandscapeRight, false},
                                           DefaultOrientationCase{3, true, ScreenManager::kLandscapeLeft, false},
                                           DefaultOrientationCase{4, true, ScreenManager::kAutoRotation, true},
                                           DefaultOrientationCase{5, false, ScreenManager::kOrientationUnknown, false},
                                           DefaultOrientationCase{7, false, ScreenManager::kOrientationUnknown, false},
                                           DefaultOrientationCase{-1, false, ScreenManager::kOrientationUnknown, false}));

// Clearing drops the pending flag and the requested code, but autorotation is a mode that outlives
// the request that switched it on. Only the later request for a fixed orientation ends it here.
TEST_F(ScreenManagerTest, ClearingARequestKeepsAutorotation)
{
    m_Screen.RequestOrientation(ScreenManager::kAutoRotation);
    m_Screen.ClearOrientationRequest();
    EXPECT_FALSE(m_Screen.IsOrientationChangeRequested());
    EXPECT_EQ(m_Screen.GetRequestedOrientation(), ScreenManager::kOrientationUnknown);
    EXPECT_TRUE(m_Screen.IsAutorotating());

    m_Screen.RequestOrientation(ScreenManager::kPortrait);
    EXPECT_FALSE(m_Screen.IsAutorotating()) << "a fixed orientation ends autorotation";
}

namespace
{
    // Puts a PlayerSettings object of its own into the game manager slot, where the screen manager
    // looks for the settings, and keeps the previous occupant to put back.
    class ScreenAllowedOrientationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Previous = GetGameManagerIfExists(kPlayerSettingsSlot);
            m_Settings = CreateTestObject<PlayerSettings>();
            ASSERT_NE(m_Settings, nullptr);
            SetGameManager(kPlayerSettingsSlot, m_Settings);
        }
        void TearDown() override
        {
            // The slot is pointed back before the settings are deleted, so it never holds a
            // deleted object.
            SetGameManager(kPlayerSettingsSlot, m_Previous);
            DeleteObjectInternal(m_Settings);
        }

        GameManager* m_Previous = nullptr;
        PlayerSettings* m_Settings = nullptr;
    };
}

TEST_F(ScreenAllowedOrientationTest, SettingsGiveTheirMaskBits)
{
    // The bit for orientation n is 1 << (n - 1): code 3 gives 4, code 4 gives 8, and all of them
    // together give 15. The landscape fields stand in the order in which they are registered,
    // right before left, not in the order of their codes.
    struct Case
    {
        bool portrait, upsideDown, landscapeRight, landscapeLeft;
        int mask;
    };
    const Case cases[] = {
        {false, false, false, false, 0},
        {true, false, false, false, 1},
        {false, true, false, false, 2},
        {false, false, true, false, 8},   // landscape right is orientation 4
        {false, false, false, true, 4},   // landscape left is orientation 3
        {true, true, true, true, 15},
    };
    for (const Case& c : cases)
    {
        m_Settings->allowedAutorotateToPortrait = c.portrait;
        m_Settings->allowedAutorotateToPortraitUpsideDown = c.upsideDown;
        m_Settings->allowedAutorotateToLandscapeRight = c.landscapeRight;
        m_Settings->allowedAutorotateToLandscapeLeft = c.landscapeLeft;
        ScreenManagerHeadless screen;
        // The argument is a mask bit, not an orientation code. Bit 2 is upside down, so the rows
        // without it, such as the all-false one that expects 0, fail if registration only adds
        // bits.
        screen.SetAllowedOrientation(2, true);  // what was there before is replaced
        screen.RegisterDefaultOrientations();
        EXPECT_EQ(screen.GetAllowedOrientationMask(), c.mask) << "mask " << c.mask;
    }
}

// With the slot empty, registration leaves before it clears anything, so the bit 8 set beforehand
// survives. A missing settings object therefore does not mean that nothing is allowed.
TEST_F(ScreenAllowedOrientationTest, WithoutPlayerSettingsNothingIsRegistered)
{
    // Only the slot is emptied; the fixture still owns m_Settings and deletes it in TearDown.
    SetGameManager(kPlayerSettingsSlot, nullptr);
    ScreenManagerHeadless screen;
    screen.SetAllowedOrientation(8, true);
    screen.RegisterDefaultOrientations();
    EXPECT_EQ(screen.GetAllowedOrientationMask(), 8);
}

TEST_F(ScreenAllowedOrientationTest, SettingsAreRegisteredInTheirOrder)
{
    // Each change reaches the platform; the masks show the order 1, 2, 8, 4.
    struct Recording : ScreenManagerHeadless
    {
        std::vector<int> masks;
        // Called after the mask has been updated, so each entry is the running total and not the
        // single bit that was added.
        void OnAllowedOrientationsChanged() override { masks.push_back(GetAllowedOrientationMask()); }
    } screen;
    m_Settings->allowedAutorotateToPortrait = true;
    m_Settings->allowedAutorotateToPortraitUpsideDown = true;
    m_Settings->allowedAutorotateToLandscapeRight = true;
    m_Settings->allowedAutorotateToLandscapeLeft = true;
    screen.RegisterDefaultOrientations();
    // The running totals are 1, 1+2=3, 3+8=11 and 11+4=15. If landscape left came before landscape
    // right, the third would be 7.
    EXPECT_EQ(screen.masks, (std::vector<int>{1, 3, 11, 15}));
}

// [SECTION] Four-value requests, state and focus
namespace
{
    // Records what the resolution step hands the platform, and the hook calls.
    struct RecordingScreen : ScreenManagerHeadless
    {
        // The values after the gaps are filled. Here fullScreen is 0 or 1, unlike in a request,
        // where -1 means not given and 2 means windowed.
        struct Applied
        {
            int width, height, fullScreen, refreshRate;
        };
        std::vector<Applied> applied;
        std::vector<std::string> hooks;
        bool fullScreen = false;
        int focusMode = 0;
        // A plain field stands in for the platform's full screen state, and no call changes it, so
        // the test alone decides what a missing value falls back to.
        bool GetFullScreen() const override { return fullScreen; }
        // The rate is a fixed 60, so a missing refresh rate resolves to 60 whatever was applied
        // before.
        ScreenResolution GetCurrentResolution() const override { return ScreenResolution{GetWidth(), GetHeight(), 60}; }

    protected:
        bool SetResolutionImmediate(int width, int height, int full, int rate) override
        {
            applied.push_back(Applied{width, height, full, rate});
            // Forwarding is needed: the headless manager stores the size, and without it the later
            // requests could not fall back on the applied width of 800.
            return ScreenManagerHeadless::SetResolutionImmediate(width, height, full, rate);
        }
        void SetStateHook(bool enabled) override { hooks.push_back(enabled ? "state(true)" : "state(false)"); }
        // The base answers 0; tests raise the mode to have a focus change reach SetFocusHook().
        int GetFocusHookMode() const override { return focusMode; }
        void SetFocusHook(bool enabled) override { hooks.push_back(enabled ? "focus(true)" : "focus(false)"); }
    };
}

TEST(ScreenFourValueTest, MissingValuesComeFromTheCurrentState)
{
    RecordingScreen screen;
    screen.UpdateOrientationAndSize(ScreenManager::kPortrait, 640, 960);
    screen.applied.clear();  // the shell's size report goes the same way
    screen.fullScreen = true;
    // Only the width is given. The height 960 comes from the shell's report, full screen 1 from
    // the field set above, and the rate 60 from GetCurrentResolution().
    screen.RequestResolution(800, -1, -1, -1);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    ASSERT_EQ(screen.applied.size(), 1u);
    EXPECT_EQ(screen.applied[0].width, 800);
    EXPECT_EQ(screen.applied[0].height, 960);
    EXPECT_EQ(screen.applied[0].fullScreen, 1);
    EXPECT_EQ(screen.applied[0].refreshRate, 60);
    EXPECT_EQ(screen.GetRequestedFullScreen(), -1);

    // A refresh rate alone is a request too; full screen 2 means windowed.
    screen.RequestResolution(-1, -1, 2, 30);
    EXPECT_TRUE(screen.ApplyPendingResolution());
    // The requested 2 reaches the platform as 0, and the width of 800 is the one the first request
    // applied.
    EXPECT_EQ(screen.applied[1].fullScreen, 0);
    EXPECT_EQ(screen.applied[1].refreshRate, 30);
    EXPECT_EQ(screen.applied[1].width, 800);

    // ReRequestResolution() fills the gaps of a pending request in place and leaves it pending.
    // The width becomes the current 800. Full screen is 1 and the rate 60, not the 0 and 30
    // applied last, because the recording screen's own answers never followed that request.
    screen.RequestResolution(-1, 500, -1, -1);
    screen.ReRequestResolution();
    EXPECT_EQ(screen.GetRequestedWidth(), 800);
    EXPECT_EQ(screen.GetRequestedHeight(), 500);
    EXPECT_EQ(screen.GetRequestedFullScreen(), 1);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 60);
    EXPECT_EQ(screen.applied.size(), 2u) << "re-requesting applies nothing";
}

// The state hook runs for both values and does not depend on the focus mode: the second call is
// made with mode 1 and still logs only state(false).
TEST(ScreenFourValueTest, StateAndFocusReachTheHooks)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.GetStateFlag());
    screen.SetStateFlag(true);
    EXPECT_TRUE(screen.GetStateFlag());
    screen.focusMode = 1;
    screen.SetStateFlag(false);
    EXPECT_EQ(screen.hooks, (std::vector<std::string>{"state(true)", "state(false)"}));
    // The focus flag starts out true. Of the two focus calls only the second adds an entry,
    // focus(false), which takes the list from two to three; the first asks for the value the flag
    // already has.
    EXPECT_TRUE(screen.GetFocusFlag());
    screen.SetFocusFlag(true);
    screen.SetFocusFlag(false);
    EXPECT_FALSE(screen.GetFocusFlag());
    EXPECT_EQ(screen.hooks.back(), "focus(false)");
    EXPECT_EQ(screen.hooks.size(), 3u);
}

// [SECTION] Hidden object
namespace
{
    // The base's platform hooks, reachable for the check below.
    struct HookScreen : ScreenManagerHeadless
    {
        using ScreenManager::GetFocusHookMode;
        using ScreenManager::GetPlatformHookE;
        using ScreenManager::IsPlatformHookCAllowed;
        using ScreenManager::IsPlatformHookDAllowed;
        using ScreenManager::IsStateHookAllowed;
        using ScreenManager::SetPlatformHookC;
        using ScreenManager::SetPlatformHookD;
    };
}

TEST(ScreenFourValueTest, PlatformHooksAnswerTheBaseConstants)
{
    HookScreen screen;
    // These setters return nothing and have no state to read back, so running through them is the
    // whole check; the answers below are the same constants as before.
    screen.SetPlatformHookC(false);
    screen.SetPlatformHookD(false);
    EXPECT_TRUE(screen.IsStateHookAllowed());
    EXPECT_TRUE(screen.IsPlatformHookCAllowed());
    EXPECT_TRUE(screen.IsPlatformHookDAllowed());
    EXPECT_EQ(screen.GetFocusHookMode(), 0);
    EXPECT_EQ(screen.GetPlatformHookE(), 0);
    EXPECT_EQ(screen.GetCursorLockState(), 0);
    // The caller offers room for four modes, but the count of 0 means no element of the array may
    // be read as a mode.
    ScreenResolution modes[4];
    EXPECT_EQ(screen.GetResolutions(modes, 4), 0);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_FALSE(screen.GetFullScreen());
    EXPECT_EQ(screen.GetDPI(), 0.0f);
}

TEST(ScreenHiddenObjectTest, IsATransformOfTheScreenCreatedOnce)
{
    // Declared outside the block so that the ID can still be looked up after the manager is gone.
    InstanceID hiddenID = kInstanceIDNone;
    {
        ScreenManagerHeadless screen;
        EXPECT_EQ(screen.GetHiddenObjectInstanceID(), kInstanceIDNone);
        screen.CreateHiddenObject();
        hiddenID = screen.GetHiddenObjectInstanceID();
        Object* hidden = Object::IDToPointer(hiddenID);
        // Fatal, because the lines below go through the pointer; the Transform check further down
        // is fatal as well, since the static_cast depends on it.
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->GetTypeRecord()->classID, 4);
        ASSERT_TRUE(hidden->Is<Transform>());
        EXPECT_EQ(hidden->GetHideFlags(), 61);
        EXPECT_FALSE(hidden->IsPersistent());
        const Transform* transform = static_cast<Transform*>(hidden);
        EXPECT_EQ(transform->GetGameObjectPtr(), nullptr);
        EXPECT_FALSE(transform->IsSceneRoot()) << "a transform without a game object must not become a scene root";

        screen.CreateHiddenObject();
        EXPECT_EQ(screen.GetHiddenObjectInstanceID(), hiddenID) << "created once";
    }
    EXPECT_EQ(Object::IDToPointer(hiddenID), nullptr) << "the manager's destruction deletes it";
}

// The stored instance ID, not the live object, marks the hidden object as made. After the deletion
// the ID stays and resolves to null, and a second call changes nothing. This keeps the object from
// coming back during a quit. The manager's own destruction then meets an ID with no object behind
// it.
TEST(ScreenHiddenObjectTest, IsNotMadeAgainOnceDeletedWithTheOtherObjects)
{
    ScreenManagerHeadless screen;
    screen.CreateHiddenObject();
    const InstanceID hiddenID = screen.GetHiddenObjectInstanceID();
    ASSERT_NE(Object::IDToPointer(hiddenID), nullptr);
    DeleteObjectInternal(Object::IDToPointer(hiddenID));  // as the quit's clean-up does

    screen.CreateHiddenObject();
    EXPECT_EQ(screen.GetHiddenObjectInstanceID(), hiddenID);
    EXPECT_EQ(Object::IDToPointer(hiddenID), nullptr);
}

// [SECTION] The process instance
namespace
{
    // These tests replace the installed process instance, so the one found at the start is kept
    // and put back.
    class ScreenManagerInstanceTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Previous = GetScreenManagerPtr(); }
        void TearDown() override
        {
            // What the test created is destroyed first, as that can clear the installed pointer;
            // the previous manager goes in afterwards.
            DestroyScreenManager();
            SetScreenManager(m_Previous);
        }

        ScreenManager* m_Previous = nullptr;
    };
}

TEST_F(ScreenManagerInstanceTest, CreateInstallsThePhoneManagerAndDestroyRemovesIt)
{
    // Starts from an empty slot, because CreateScreenManager() hands back an existing process
    // instance instead of making another.
    SetScreenManager(nullptr);
    ScreenManager* created = CreateScreenManager();
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(created), nullptr);
    EXPECT_EQ(GetScreenManagerPtr(), created);
    EXPECT_EQ(&GetScreenManager(), created);
    EXPECT_EQ(CreateScreenManager(), created) << "one process instance";

    // The hidden object serves as a witness: if its ID no longer resolves after
    // DestroyScreenManager(), the manager was really destroyed and not just uninstalled.
    created->CreateHiddenObject();
    const InstanceID hiddenID = created->GetHiddenObjectInstanceID();
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(Object::IDToPointer(hiddenID), nullptr);
    DestroyScreenManager();  // nothing left: does nothing
    EXPECT_FALSE(HasStereoScreenManager());
}

TEST_F(ScreenManagerInstanceTest, DestroyLeavesAnotherInstalledManagerInPlace)
{
    // This manager lives on the stack, so DestroyScreenManager() must delete only the instance
    // that CreateScreenManager() made, never whatever is installed. It must also leave the
    // installed pointer alone when it names another manager.
    ScreenManagerHeadless other;
    CreateScreenManager();
    SetScreenManager(&other);
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), &other);
}

}  // namespace screen_manager_tests
