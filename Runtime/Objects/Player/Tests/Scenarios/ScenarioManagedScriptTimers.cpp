// Script timers end to end: the managed API's script component over the engine's real
// bindings, delayed-call and time managers, on the host's virtual clock. A coroutine waiting
// one second of game time, a real-time wait under a stopped time scale, a repeated call by
// name until it is cancelled, the repeat-rate check, a destroyed script's pending call, and
// the clone's name.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    using quorax::Ref;
    using Enumerator = Ref<System::Collections::IEnumerator>;

    // Runs one script component through simulated frames and checks when its coroutines and
    // delayed calls fire. The fixture installs its own managers, attaches the script to a game
    // object, and moves time only through Frame, which advances the clock first and then runs the
    // update passes. The script's routines just record the moment they ran in static members,
    // which the tests read after a number of frames. Those statics outlive a test, so results must
    // be cleared before each use.
    class TimerScript final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TimerScript, "", "TimerScript", MorvaEngine::ManagedBehaviour)

    public:
        Enumerator WaitGameSecond()
        {
            co_yield quorax::New<MorvaEngine::WaitForSeconds>(1.0f);
            // Reached only on resumption, so the recorded value is the game time of the frame that
            // resumed the routine.
            s_GameResumedAt = s_GameNow;
        }
        Enumerator WaitRealSecond()
        {
            co_yield quorax::New<MorvaEngine::WaitForRealtimeSeconds>(1.0f);
            // Reads the host clock directly, because s_GameNow stands still while the time scale
            // is zero.
            s_RealResumedAt = HostGetTime();
        }
        void Tick() { s_Ticks.push_back(s_GameNow); }
        // The co_return is what makes this a coroutine although it never yields. Calling it only
        // creates the enumerator; the body, and so the count, waits until StartCoroutine advances
        // it.
        Enumerator EndsAtOnce()
        {
            ++s_Ran;
            co_return;
        }

        // SetUp does not clear this counter; the test that uses it sets it to zero itself.
        static inline int s_Ran = 0;

        // A copy of the frame's game time, refreshed by Frame before any script pass runs.
        static inline double s_GameNow = 0.0;
        // Negative means not resumed yet, so tests check the sign before they subtract a start
        // time.
        static inline double s_GameResumedAt = -1.0;
        static inline double s_RealResumedAt = -1.0;
        static inline std::vector<double> s_Ticks;
    };

    class ScriptingEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            // As the player's start-up does before any managed code runs.
            RegisterAllInternalCalls();
            FillScriptingHooks();
            InitializeScriptingManager();
        }
        // Undoes SetUp in reverse: the scripting manager goes while the hooks are still filled.
        void TearDown() override
        {
            CleanupScriptingManager();
            ClearScriptingHooks();
        }
    };

    // Gives each test its own managers and one scripted game object. The earlier occupants of the
    // manager slots are remembered and put back, so no pending call or clock state passes from one
    // test to the next.
    class ScriptTimersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            TimerScript::s_Ticks.clear();
            TimerScript::s_GameResumedAt = TimerScript::s_RealResumedAt = -1.0;
            // Read before the new manager is created, because TearDown writes this value back to
            // the slot.
            m_PreviousManager = GetGameManagerIfExists(kManagedManagerSlot);
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            // TimerScript is registered under this assembly name at the end of the file; the two
            // strings must agree.
            m_Manager->GetAssemblyNames().push_back(core::string("Assembly-CSharp.dll"));
            m_Manager->AwakeAfterLoad(3);

            // The virtual clock becomes the time source before the TimeManager is created and its
            // clocks are reset, so no wall time enters the measurements.
            HostUseVirtualClock(true);
            TimeManager::SetRealTimeFunction(&HostGetTime);
            m_Time = CreateTestObject<TimeManager>();
            m_Time->Reset();
            m_Time->ResetClocks(true);
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            m_Delayed = CreateTestObject<DelayedCallManager>();
            m_PreviousDelayed = GetGameManagerIfExists(kDelayedCallManagerSlot);
            SetGameManager(kDelayedCallManagerSlot, m_Delayed);
            // Past the two frames after a reset.
            Frame(0.1);
            Frame(0.1);

            GameObject* go = CreateGameObjectWithHideFlags("Table", true, 0, "Transform", nullptr);
            // The ID is kept rather than the pointer, so TearDown can look the object up and skip
            // it if it is already gone.
            m_GameObject = go->GetInstanceID();
            m_Behaviour = static_cast<ManagedBehaviour*>(AddComponent(*go, TypeOf<ManagedBehaviour>(),
                                                                      reinterpret_cast<ScriptingClassPtr>(
                                                                          const_cast<QuoraxClass*>(quorax::ClassOf<TimerScript>()))));
            ASSERT_TRUE(m_Behaviour != nullptr);
            // The native component and the managed object are two sides of one script: tests call
            // the managed side and destroy the native one.
            m_Script = Ref<TimerScript>::FromObject(reinterpret_cast<QuoraxObject*>(m_Behaviour->GetInstance()));
            ASSERT_TRUE(m_Script.Get() != nullptr);
        }

        // GoogleTest calls this even when an assertion in SetUp failed. The game object is
        // destroyed while the time and delayed-call managers still exist, and each slot is written
        // after its manager is deleted, so the earlier pointer is what stays there.
        void TearDown() override
        {
            m_Script = nullptr;
            if (Object* go = Object::IDToPointer(m_GameObject))
                DestroyObjectImmediate(go);
            DeleteObjectInternal(m_Delayed);
            SetGameManager(kDelayedCallManagerSlot, m_PreviousDelayed);
            DeleteObjectInternal(m_Time);
            SetGameManager(kTimeManagerSlot, m_PreviousTime);
            TimeManager::SetRealTimeFunction(nullptr);
            HostUseVirtualClock(false);
            DeleteObjectInternal(m_Manager);
            SetGameManager(kManagedManagerSlot, m_PreviousManager);
        }

        // One frame after seconds of real time, in the player loop's order of the passes
        // scripts see.
        void Frame(double seconds)
        {
            HostAdvanceVirtualClock(seconds);
            m_Time->Update();
            // Must follow the time update and precede every pass; otherwise Tick would record the
            // previous frame's time.
            TimerScript::s_GameNow = m_Time->GetTime();
            m_Delayed->Update(kDelayedCallEarlyFrame);
            // Runs zero or more fixed steps per frame. s_GameNow is not refreshed inside, so a
            // call made in a fixed step still records the frame's time.
            while (m_Time->AdvanceFixedClock())
            {
                GetFixedBehaviourManager()->Update();
                m_Delayed->Update(kDelayedCallFixedStep);
            }
            GetBehaviourManager()->Update();
            m_Delayed->Update(kDelayedCallFrame);
            GetLateBehaviourManager()->Update();
            // The same kind of delayed call gets a second pass, after the late updates.
            m_Delayed->Update(kDelayedCallFrame);
        }
        void Frames(int count, double seconds)
        {
            for (int i = 0; i < count; ++i)
                Frame(seconds);
        }

        ManagedManager* m_Manager = nullptr;
        GameManager* m_PreviousManager = nullptr;
        TimeManager* m_Time = nullptr;
        DelayedCallManager* m_Delayed = nullptr;
        GameManager* m_PreviousTime = nullptr;
        GameManager* m_PreviousDelayed = nullptr;
        InstanceID m_GameObject = kInstanceIDNone;
        ManagedBehaviour* m_Behaviour = nullptr;
        Ref<TimerScript> m_Script;
    };

    TEST_F(ScriptTimersTest, ACoroutineWaitsOneSecondOfGameTime)
    {
        const double started = m_Time->GetTime();
        Ref<MorvaEngine::Coroutine> handle = m_Script->StartCoroutine(m_Script->WaitGameSecond());
        EXPECT_TRUE(handle.Get() != nullptr);
        // Nine frames make 0.9 s, just short of the wait; the three that follow bring the total to
        // 1.2 s.
        Frames(9, 0.1);
        EXPECT_LT(TimerScript::s_GameResumedAt, 0.0) << "resumed before one second";
        Frames(3, 0.1);
        ASSERT_GE(TimerScript::s_GameResumedAt, 0.0);
        EXPECT_GE(TimerScript::s_GameResumedAt - started, 1.0 - 1e-4);
        // Resumption happens only on a frame, so it may come one 0.1 s frame late, for instance
        // when the summed steps round to slightly under 1.0. The 1e-4 absorbs that rounding.
        EXPECT_LE(TimerScript::s_GameResumedAt - started, 1.1 + 1e-4);
    }

    TEST_F(ScriptTimersTest, ARealTimeWaitIgnoresAStoppedTimeScale)
    {
        m_Time->SetTimeScale(0.0f);
        const double started = HostGetTime();
        m_Script->StartCoroutine(m_Script->WaitRealSecond());
        // Three frames make 0.75 s of host time, and two more make 1.25 s, so the wait ends at 1.0
        // s or at the latest one frame later.
        Frames(3, 0.25);
        EXPECT_LT(TimerScript::s_RealResumedAt, 0.0);
        Frames(2, 0.25);
        ASSERT_GE(TimerScript::s_RealResumedAt, 0.0) << "game time stood still, the real-time wait still ended";
        EXPECT_NEAR(1.0, TimerScript::s_RealResumedAt - started, 0.25 + 1e-6);
        m_Time->SetTimeScale(1.0f);
    }

    TEST_F(ScriptTimersTest, InvokeRepeatingCallsByNameEveryHalfSecondUntilCancelled)
    {
        m_Script->InvokeRepeating(QUORAX_STR("Tick"), 0.0f, 0.5f);
        EXPECT_TRUE(m_Script->IsInvoking(QUORAX_STR("Tick")));
        Frames(20, 0.1);
        // Twenty frames cover 2.0 s, which holds at least four calls spaced 0.5 s apart. A gap may
        // differ by one 0.1 s frame, since calls run only within frames.
        ASSERT_GE(TimerScript::s_Ticks.size(), 4u);
        for (size_t i = 1; i < TimerScript::s_Ticks.size(); ++i)
            EXPECT_NEAR(0.5, TimerScript::s_Ticks[i] - TimerScript::s_Ticks[i - 1], 0.1 + 1e-4) << i;
        m_Script->CancelInvoke(QUORAX_STR("Tick"));
        const size_t ticks = TimerScript::s_Ticks.size();
        Frames(10, 0.1);
        EXPECT_EQ(ticks, TimerScript::s_Ticks.size());
        EXPECT_FALSE(m_Script->IsInvoking());
        // Nothing pending: cancelling everything does nothing.
        m_Script->CancelInvoke();
        EXPECT_FALSE(m_Script->IsInvoking());
    }

    // The accepted values are zero and anything above 0.00001: 0.000001 throws, while 0.00002 and
    // 0 are taken. If nothing is thrown, message stays empty and the comparison fails.
    TEST_F(ScriptTimersTest, TheRepeatRateMustBeZeroOrAboveTheLimit)
    {
        std::string message;
        try
        {
            m_Script->InvokeRepeating(QUORAX_STR("Tick"), 0.0f, 0.000001f);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            Ref<MorvaEngine::MorvaException> e = quorax::As<MorvaEngine::MorvaException>(w.Exception());
            ASSERT_TRUE(e.Get() != nullptr);
            Ref<System::String> text = e->get_Message();
            // The first conversion has no buffer and only returns the byte count; the second fills
            // the resized string.
            message.resize(QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), nullptr));
            QuoraxUTF16ToUTF8(text->Chars(), (size_t)text->get_Length(), message.data());
        }
        EXPECT_EQ("Invoke repeat rate has to be larger than 0.00001F)", message);
        // The rejected call must leave nothing scheduled.
        EXPECT_FALSE(m_Script->IsInvoking());
        // The ten-second delay and the absence of frames keep Tick from running; only the
        // scheduling is checked.
        m_Script->InvokeRepeating(QUORAX_STR("Tick"), 10.0f, 0.00002f);
        m_Script->InvokeRepeating(QUORAX_STR("Tick"), 10.0f, 0.0f);
        EXPECT_TRUE(m_Script->IsInvoking(QUORAX_STR("Tick")));
        m_Script->CancelInvoke();
        EXPECT_FALSE(m_Script->IsInvoking());
    }

    TEST_F(ScriptTimersTest, InvokeCallsOnceAndADestroyedScriptsCallsNeverRun)
    {
        m_Script->Invoke(QUORAX_STR("Tick"), 0.2f);
        Frames(10, 0.1);
        EXPECT_EQ(1u, TimerScript::s_Ticks.size()) << "Invoke repeats nothing";

        m_Script->Invoke(QUORAX_STR("Tick"), 0.3f);
        m_Script->InvokeRepeating(QUORAX_STR("Tick"), 0.1f, 0.1f);
        // Both calls are pending here, and the 1.0 s that follows passes both due times, so a
        // surviving call would raise the count above 1. m_Behaviour dangles from now on, while
        // m_Script still refers to the managed object.
        DestroyObjectImmediate(m_Behaviour);
        Frames(10, 0.1);
        EXPECT_EQ(1u, TimerScript::s_Ticks.size());
        EXPECT_FALSE(MorvaEngine::Object::op_Implicit(m_Script)) << "the handle of a destroyed script equals null";
        EXPECT_EQ(0, m_Script->GetInstanceID());
    }

    TEST_F(ScriptTimersTest, ARoutineWithoutYieldRunsAtOnceAndAnInactiveObjectStartsNone)
    {
        TimerScript::s_Ran = 0;
        // A routine that finishes in its first step leaves nothing to wait for, so the returned
        // handle is null.
        EXPECT_TRUE(m_Script->StartCoroutine(m_Script->EndsAtOnce()).Get() == nullptr);
        EXPECT_EQ(1, TimerScript::s_Ran);
        m_Script->get_gameObject()->SetActive(false);
        // The handle is null here too, so only the unchanged counter shows that the body did not
        // run.
        EXPECT_TRUE(m_Script->StartCoroutine(m_Script->EndsAtOnce()).Get() == nullptr);
        EXPECT_EQ(1, TimerScript::s_Ran) << "nothing runs on an inactive game object";
    }

    TEST_F(ScriptTimersTest, ACloneIsNamedAfterItsSource)
    {
        Ref<MorvaEngine::GameObject> go = m_Script->get_gameObject();
        Ref<MorvaEngine::GameObject> clone = MorvaEngine::Object::Instantiate<MorvaEngine::GameObject>(go);
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(clone));
        Ref<System::String> name = clone->get_name();
        std::string text(QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), text.data());
        EXPECT_EQ("Table(Clone)", text);
        EXPECT_NE(go->GetInstanceID(), clone->GetInstanceID());
        // TearDown destroys only the source object, so the test removes the clone itself. The
        // managed handle remains usable for the checks below.
        MorvaEngine::Object::DestroyImmediate(clone);
        // The engine cleared the handle's pointer before it freed the native object.
        EXPECT_TRUE(clone->GetNativePtr() == nullptr);
        EXPECT_FALSE(MorvaEngine::Object::op_Implicit(clone));
        EXPECT_EQ(0, clone->GetInstanceID());
    }
}

QUORAX_REGISTER(TimerScript, "Assembly-CSharp.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(WaitGameSecond);
    QUORAX_METHOD(WaitRealSecond);
    // Listed under the same name the tests pass to Invoke, InvokeRepeating and CancelInvoke.
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(EndsAtOnce);
}

// GoogleTest takes ownership of both environments, sets them up in this order and tears them down
// in reverse, so scripting starts after the object environment and ends before it.
int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
    return RunQuoraxTests(argc, argv);
}
