// The player's engine events reach managed code once the scripting manager runs: low memory
// reaches Application.CallLowMemory (the managed API's, which calls its low-memory handler),
// and a playing frame of a build that uses mouse events runs SendMouseEvents.DoSendMouseEvents
// once with 1 (the test engine assembly's probe, put in the engine's lookup row, counts them).
#include <gtest/gtest.h>

#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Platform/ClassLibrary/Tests/EngineAssembly/MouseEventsProbe.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    // Kept at file level because the handler is a lambda without captures. The test that uses it
    // sets it to zero first.
    int s_LowMemoryCalls;

    // The low-memory handler slot the engine-facing method reads (no setter: set as the
    // engine's serializer would, through its field).
    void SetLowMemoryHandler(quorax::Ref<System::Object> handler)
    {
        // The static field is found by its name, so renaming lowMemory in the managed class makes
        // the check below fail before anything is written. That check ends only this helper; the
        // calling test goes on.
        const QuoraxField* slot = QuoraxClassGetFieldFromName(quorax::ClassOf<MorvaEngine::Application>(), "lowMemory");
        ASSERT_NE(slot, nullptr);
        *static_cast<QuoraxObject**>(const_cast<void*>(QuoraxFieldGetStaticAddress(slot))) = handler.GetObject();
    }

    class ScriptingEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // The hooks are filled before the scripting manager is initialised, and the loop slots
            // are registered last. TearDown undoes the three steps in reverse order.
            FillScriptingHooks();
            InitializeScriptingManager();
            RegisterCorePlayerLoopSlots();
        }
        void TearDown() override
        {
            UnregisterCorePlayerLoopSlots();
            CleanupScriptingManager();
            ClearScriptingHooks();
        }
    };

    class ManagedPlayerEventsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousSettings = GetGameManagerIfExists(kBuildSettingsSlot);
            m_Settings = CreateTestObject<BuildSettings>();
            SetGameManager(kBuildSettingsSlot, m_Settings);
            TestEngine::ResetCallCounts();
        }
        void TearDown() override
        {
            // Needed for a test that leaves its manager running, as the low-memory test does. If
            // it was already stopped, the call returns at once.
            StopManager();
            // This flag is a global that outlives the fixture, so it is put back to false for the
            // next test.
            g_IsWorldPlayingThisFrame = false;
            SetGameManager(kBuildSettingsSlot, m_PreviousSettings);
            DeleteObjectInternal(m_Settings);
        }

        void StartManager()
        {
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            ASSERT_NE(m_Manager, nullptr);
            // The assembly name is added before AwakeAfterLoad, and the mouse probe is installed
            // only once the manager is awake. Keep this order.
            m_Manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            m_Manager->AwakeAfterLoad(3);
            ASSERT_TRUE(TestEngine::InstallMouseEventsProbe());
        }
        void StopManager()
        {
            if (m_Manager == nullptr)
                return;
            // Clearing m_Manager at the end makes a second call harmless and lets the case loop
            // start a fresh manager for each row that wants one.
            DeleteObjectInternal(m_Manager);
            SetGameManager(kManagedManagerSlot, nullptr);
            m_Manager = nullptr;
        }
        // Calls the loop's entry 51 directly, so a case runs this one step without the rest of a
        // frame.
        static void MouseEventSlot() { GetPlayerLoopSlots().slots[51](); }

        BuildSettings* m_Settings = nullptr;
        GameManager* m_PreviousSettings = nullptr;
        ManagedManager* m_Manager = nullptr;
    };

    TEST_F(ManagedPlayerEventsTest, LowMemoryReachesScriptsOnceTheScriptingManagerRuns)
    {
        s_LowMemoryCalls = 0;
        // The handler is in place before the manager exists. The first PlayerLowMemory therefore
        // leaves the count at 0 for want of a manager, not of a handler, and the second raises it
        // to 1.
        SetLowMemoryHandler(MorvaEngine::Application::LowMemoryCallback::Create([] { ++s_LowMemoryCalls; }));
        PlayerLowMemory();
        EXPECT_EQ(s_LowMemoryCalls, 0);
        StartManager();
        PlayerLowMemory();
        EXPECT_EQ(s_LowMemoryCalls, 1);
        // The static field would otherwise keep this test's handler for whatever runs next.
        SetLowMemoryHandler(nullptr);
    }

    TEST_F(ManagedPlayerEventsTest, MouseEventsRunInPlayingFramesOfBuildsThatUseThem)
    {
        ASSERT_NE(GetPlayerLoopSlots().slots[51], nullptr);
        struct Case
        {
            bool manager, playing, usesOnMouseEvents;
            int calls;
        };
        // Only the second row has all three conditions and expects one call. Each other row
        // switches off exactly one of them, which shows that each is needed.
        const Case cases[] = {
            {false, true, true, 0}, {true, true, true, 1}, {true, false, true, 0}, {true, true, false, 0},
        };
        for (const Case& c : cases)
        {
            // Counts add up across calls, so they are reset for each row; otherwise the call of
            // the second row would still show in the third.
            TestEngine::ResetCallCounts();
            if (c.manager)
                StartManager();
            g_IsWorldPlayingThisFrame = c.playing;
            m_Settings->usesOnMouseEvents = c.usesOnMouseEvents;
            MouseEventSlot();
            EXPECT_EQ(TestEngine::CallCount("SendMouseEvents.DoSendMouseEvents"), c.calls)
                << c.manager << c.playing << c.usesOnMouseEvents;
            // Comparing the count for argument 1 with the same number as the total shows that the
            // one call was made with 1.
            EXPECT_EQ(TestEngine::CallCount("SendMouseEvents.DoSendMouseEvents(1)"), c.calls) << "render-texture cameras skipped";
            StopManager();
        }
    }
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
    // Google Test sets environments up in the order they were added and tears them down in
    // reverse, so the object environment is ready before scripting starts and outlasts it.
    return RunQuoraxTests(argc, argv);
}
