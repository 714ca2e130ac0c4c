// Invokes (delayed and repeating calls by name) and script messages (SendMessage,
// SendMessageUpwards, BroadcastMessage) on script components.
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace script_calls_by_name_tests
{

using namespace scripting_test;
using serializetest::LogCapture;
using Strings = std::vector<std::string>;

namespace CallTest
{
    using namespace quorax;

    // Each method appends "tag:method" to the shared trace, so a test can check who was called,
    // how often and in which order. The two static hooks let a test run its own code from inside a
    // call.
    class Receiver : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Receiver, "CallTest", "Receiver", MorvaEngine::ManagedBehaviour)
    public:
        // Receivers are built by the engine through AddScriptTo, which takes no constructor
        // arguments, so the tag is picked up from a static that must be set before the component
        // is added.
        Receiver() { m_Tag = s_NextTag; }
        void Ping()
        {
            // Recorded before the hook runs, so the hook already sees this call in the trace.
            // Nothing touches the object after the hook, which may have destroyed it.
            ScriptTest::Record(m_Tag, "Ping");
            if (s_OnPing)
                s_OnPing(*this);
        }
        // The two entry texts tell a test whether the value sent with the message arrived or was
        // null.
        void Take(Ref<System::Object> value) { ScriptTest::Record(m_Tag, value != nullptr ? "Take(value)" : "Take"); }
        void Tick()
        {
            ScriptTest::Record(m_Tag, "Tick");
            if (s_OnTick)
                s_OnTick(*this);
        }
        void Other() { ScriptTest::Record(m_Tag, "Other"); }
        void Throws()
        {
            // Recorded before throwing, so the number of entries can be matched against the number
            // of logged exceptions.
            ScriptTest::Record(m_Tag, "Throws");
            Throw(New<System::InvalidOperationException>(QUORAX_STR("invoked and failed")));
        }
        // A static method has no instance to take a tag from, so it records under -1.
        static void Shared() { ScriptTest::Record(-1, "Shared"); }
        // Has parameters that a call by name cannot fill. An entry from it in the trace would mean
        // that such a method was run after all.
        void WithArguments(int32_t, int32_t) { ScriptTest::Record(m_Tag, "WithArguments"); }

        ::ManagedBehaviour* Native()
        {
            // Goes from the managed object back to its native component, so a hook can cancel
            // invokes or reach the game object.
            return static_cast<::ManagedBehaviour*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(this)));
        }

        int32_t m_Tag;
        static inline int32_t s_NextTag = 0;
        // The hooks are static and so shared by all receivers. A hook meant for one of several has
        // to check m_Tag itself.
        static inline std::function<void(Receiver&)> s_OnPing;
        static inline std::function<void(Receiver&)> s_OnTick;
    };
}

// The tests name these methods by string. "Nope" and "Unknown" are not in the list, which is what
// makes them missing methods.
QUORAX_REGISTER(CallTest::Receiver, "Game.dll")
{
    QUORAX_METHOD(Ping);
    QUORAX_METHOD(Take);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(Other);
    QUORAX_METHOD(Throws);
    QUORAX_METHOD(Shared);
    QUORAX_METHOD(WithArguments);
}

namespace
{
    class ScriptCalls : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            // The base class goes first: it clears the trace and installs the test clock and the
            // delayed-call manager that the tests rely on.
            ScriptComponentTest::SetUp();
            CallTest::Receiver::s_OnPing = nullptr;
            CallTest::Receiver::s_OnTick = nullptr;
        }
        void TearDown() override
        {
            // Clearing the statics here too keeps a lambda or tag of one test from reaching
            // fixtures that do not derive from this one.
            CallTest::Receiver::s_OnPing = nullptr;
            CallTest::Receiver::s_OnTick = nullptr;
            CallTest::Receiver::s_NextTag = 0;
            ScriptComponentTest::TearDown();
        }

        // A game object under parent (or a root) holding one receiver that records under tag.
        GameObject* Node(int32_t tag, GameObject* parent = nullptr, const char* name = "Node")
        {
            // The transform is the only component made with the object, so it sits at index 0 and
            // the receiver added below at index 1. Callers fetch the receiver by that index.
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
            // The ID is kept instead of the pointer, since a test may destroy the object before
            // TearDown gets to it.
            m_GameObjects.push_back(gameObject->GetInstanceID());
            if (parent != nullptr)
                gameObject->QueryTransform()->SetParent(parent->QueryTransform());
            AddReceiver(*gameObject, tag);
            return gameObject;
        }
        ManagedBehaviour* AddReceiver(GameObject& gameObject, int32_t tag)
        {
            // The tag is set only for the duration of the add. Resetting it to 0 afterwards keeps
            // it from leaking into a receiver created some other way.
            CallTest::Receiver::s_NextTag = tag;
            ManagedBehaviour* behaviour = AddScriptTo(gameObject, Script<CallTest::Receiver>());
            CallTest::Receiver::s_NextTag = 0;
            return behaviour;
        }
        ManagedBehaviour* Receiver(int32_t tag = 1)
        {
            GameObject* gameObject = Node(tag);
            ScriptTest::Trace().clear();
            // Index 1 is the receiver, right after the transform.
            return static_cast<ManagedBehaviour*>(gameObject->GetComponentPtrAtIndex(1));
        }
        int Count(const std::string& entry) const
        {
            int n = 0;
            // Compares whole entries, so counting "1:Take" does not include "1:Take(value)".
            for (const std::string& e : ScriptTest::Trace())
                n += e == entry;
            return n;
        }
        // Each frame lasts 0.02 s, so Frames(5) moves time on by 0.1 s.
        void Frames(int count)
        {
            for (int i = 0; i < count; ++i)
                Frame();
        }
    };

    // [SECTION] Invokes
    struct RateCase
    {
        const char* name;
        float rate;
        bool accepted;
    };

    class InvokeRates : public ScriptCalls, public ::testing::WithParamInterface<RateCase>
    {
    };

    // Zero means "run once". Any other rate has to be greater than 0.00001: 0.00002 passes,
    // 0.00001 itself does not, and -0.00002 fails because the sign counts, not just the size.
    TEST_P(InvokeRates, OnlyRatesAboveTheMinimumOrZeroAreScheduled)
    {
        ManagedBehaviour* behaviour = Receiver();
        // The return value, the schedule and the actual call must all agree, so a refused rate may
        // not leave an entry behind.
        EXPECT_EQ(behaviour->InvokeDelayed("Tick", 0.0f, GetParam().rate), GetParam().accepted);
        EXPECT_EQ(behaviour->IsInvoking("Tick"), GetParam().accepted);
        Frame();
        // Checks only that it ran, since a rate of 0.00002 s is far shorter than a frame and the
        // number of calls per frame is not the subject here.
        EXPECT_EQ(Count("1:Tick") > 0, GetParam().accepted);
    }

    // The case names become part of the test names, so they must be unique and made of letters,
    // digits or underscores.
    INSTANTIATE_TEST_SUITE_P(ScriptCalls, InvokeRates,
                             ::testing::Values(RateCase{"Once", 0.0f, true}, RateCase{"TheMinimum", 0.00001f, false},
                                               RateCase{"Negative", -1.0f, false}, RateCase{"TwiceTheMinimum", 0.00002f, true},
                                               RateCase{"TinyNegative", -0.00002f, false}),
                             [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

    TEST_F(ScriptCalls, ARepeatingInvokeWithRateZeroRunsOnceAndFreesItsRecord)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 0.0f, 0.0f);
        // One frame is enough for the call; the other four would expose an unwanted repeat.
        Frames(5);
        EXPECT_EQ(Count("1:Tick"), 1);
        EXPECT_FALSE(behaviour->IsInvokingAny());
        // The manager is new for each test, so zero means that this record was removed and not
        // just marked as done.
        EXPECT_EQ(m_Delayed->GetRecordCount(), 0);
    }

    TEST_F(ScriptCalls, AnInvokeWaitsForItsDelayAndRepeatsAtItsRate)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 0.1f, 0.1f);
        Frames(4);  // 0.08 s
        EXPECT_EQ(Count("1:Tick"), 0);
        // Six frames make 0.12 s, one frame past the 0.1 s delay, so rounding at the exact
        // boundary cannot change the result. Five more give 0.22 s: past the second call at 0.2 s,
        // well short of a third at 0.3 s.
        Frames(2);
        EXPECT_EQ(Count("1:Tick"), 1);
        Frames(5);
        EXPECT_EQ(Count("1:Tick"), 2);
        EXPECT_TRUE(behaviour->IsInvoking("Tick"));
    }

    TEST_F(ScriptCalls, CancellingOneNameLeavesOtherNamesAndCoroutines)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 5.0f, 1.0f);
        behaviour->InvokeDelayed("Tick", 6.0f, 0.0f);
        behaviour->InvokeDelayed("Other", 5.0f, 0.0f);
        // A coroutine waiting on the delayed-call manager too.
        ScriptTest::Waiter::s_Yields = nullptr;
        ManagedBehaviour* waiter = AddScript(Script<ScriptTest::Waiter>());
        quorax::KeptRefs<System::Object> yields;
        yields.push_back(quorax::New<MorvaEngine::WaitForSeconds>(10.0f));
        // The routine reads its list through this pointer, so the local list has to outlive the
        // last frame in which the routine runs. No frame is stepped in this test after the start.
        ScriptTest::Waiter::s_Yields = &yields;
        ASSERT_NE(StartCoroutineByName(*waiter, "Yielding", nullptr), nullptr);
        // Counts two "Tick" entries, one "Other" and the coroutine's wait. Cancelling "Tick" takes
        // away two, and cancelling everything on the behaviour takes away one more, which leaves
        // the wait.
        const int before = m_Delayed->GetRecordCount();

        behaviour->CancelInvoke("Tick");
        EXPECT_FALSE(behaviour->IsInvoking("Tick"));
        EXPECT_TRUE(behaviour->IsInvoking("Other"));
        EXPECT_EQ(m_Delayed->GetRecordCount(), before - 2);

        behaviour->CancelInvokeAll();
        EXPECT_FALSE(behaviour->IsInvokingAny());
        EXPECT_EQ(m_Delayed->GetRecordCount(), before - 3) << "the coroutine's wait stays";
        ScriptTest::Waiter::s_Yields = nullptr;
    }

    // Neither a difference in case ("tick") nor a mere prefix ("Tic") matches "Tick".
    TEST_F(ScriptCalls, NamesCompareExactly)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 5.0f, 0.0f);
        EXPECT_FALSE(behaviour->IsInvoking("tick"));
        behaviour->CancelInvoke("Tic");
        EXPECT_TRUE(behaviour->IsInvoking("Tick"));
    }

    // The cancel comes from inside the call, while the manager is still working on that very
    // entry, so the entry must not be rescheduled once the method returns.
    TEST_F(ScriptCalls, AnInvokedMethodCancellingItselfStopsTheRepeats)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 0.0f, 0.02f);
        CallTest::Receiver::s_OnTick = [](CallTest::Receiver& self) {
            // Tick records itself before calling the hook, so the trace has two entries during the
            // second call, and that call is the last.
            if (ScriptTest::Trace().size() == 2)
                self.Native()->CancelInvoke("Tick");
        };
        Frames(10);
        EXPECT_EQ(Count("1:Tick"), 2);
        EXPECT_FALSE(behaviour->IsInvokingAny());
    }

    // Neither the enabled flag nor the active state of the game object holds back a delayed call.
    // Both scripts are switched off before scheduling, so scheduling has to work in that state as
    // well.
    TEST_F(ScriptCalls, DisabledAndInactiveScriptsKeepTheirInvokes)
    {
        ManagedBehaviour* disabled = Receiver(1);
        disabled->SetEnabled(false);
        GameObject* inactive = Node(2);
        inactive->SetActive(false);
        ManagedBehaviour* sleeping = static_cast<ManagedBehaviour*>(inactive->GetComponentPtrAtIndex(1));
        ScriptTest::Trace().clear();

        disabled->InvokeDelayed("Tick", 0.0f, 0.0f);
        sleeping->InvokeDelayed("Tick", 0.0f, 0.0f);
        Frame();
        EXPECT_EQ(Count("1:Tick"), 1);
        EXPECT_EQ(Count("2:Tick"), 1);
    }

    TEST_F(ScriptCalls, DestructionEndsTheInvokesAndFreesTheirNames)
    {
        ManagedBehaviour* behaviour = Receiver();
        behaviour->InvokeDelayed("Tick", 0.0f, 0.02f);
        behaviour->InvokeDelayed("Other", 1.0f, 0.0f);
        Frame();
        // Taken before the destruction as the reference value; behaviour must not be used after
        // Destroy, which deletes it at once.
        const int ticks = Count("1:Tick");
        EXPECT_GT(ticks, 0);
        Destroy(behaviour);
        // Sixty frames are 1.2 s, enough for "Other" to have come due at 1 s if its entry had
        // survived.
        Frames(60);
        EXPECT_EQ(Count("1:Tick"), ticks);
        EXPECT_EQ(Count("1:Other"), 0);
        EXPECT_EQ(m_Delayed->GetRecordCount(), 0);
    }

    // Scheduling does not check the name: the entry is accepted, and each time it comes due
    // without a callable method it is passed over without a log message.
    TEST_F(ScriptCalls, MissingAndParameterisedMethodsDoNothingSilently)
    {
        ManagedBehaviour* behaviour = Receiver();
        LogCapture log;
        behaviour->InvokeDelayed("Nope", 0.0f, 0.02f);
        behaviour->InvokeDelayed("WithArguments", 0.0f, 0.02f);
        Frames(3);
        EXPECT_TRUE(ScriptTest::Trace().empty());
        EXPECT_TRUE(log.entries.empty());
        EXPECT_TRUE(behaviour->IsInvoking("Nope")) << "a repeating entry stays scheduled";
    }

    // The entry appears under -1 because the method runs without an instance, though it was
    // scheduled through one.
    TEST_F(ScriptCalls, StaticParameterlessMethodsAreInvokedToo)
    {
        Receiver()->InvokeDelayed("Shared", 0.0f, 0.0f);
        Frame();
        EXPECT_EQ(Count("-1:Shared"), 1);
    }

    TEST_F(ScriptCalls, AThrowingInvokeIsLoggedAndKeepsRepeating)
    {
        ManagedBehaviour* behaviour = Receiver();
        LogCapture log;
        behaviour->InvokeDelayed("Throws", 0.0f, 0.02f);
        Frames(4);
        // A lower bound, because the rate equals the frame length and rounding can push a call
        // into the next frame. The log check compares two counts, so it holds for whatever number
        // of calls took place.
        EXPECT_GE(Count("1:Throws"), 3);
        EXPECT_EQ(log.Count("System.InvalidOperationException: invoked and failed"), Count("1:Throws"));
        EXPECT_TRUE(behaviour->IsInvoking("Throws"));
    }

    // [SECTION] Messages
    TEST_F(ScriptCalls, EveryScriptDefiningTheMethodIsCalledInComponentOrder)
    {
        GameObject* gameObject = Node(1);
        AddReceiver(*gameObject, 2);
        // This script has no "Ping", so it must be passed over without turning the result into
        // false.
        AddScriptTo(*gameObject, Script<ScriptTest::StartOnly>());
        ScriptTest::Trace().clear();
        EXPECT_TRUE(gameObject->SendMessageToScripts("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping", "2:Ping"}));
        // A parameterless method is called without the value; a method with one gets it.
        EXPECT_TRUE(gameObject->SendMessageToScripts("Ping", reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("x")), 0));
        // The trace is not cleared between the sends, so the count is two: one from the first send
        // and one from this second one.
        EXPECT_EQ(Count("2:Ping"), 2);
        EXPECT_TRUE(gameObject->SendMessageToScripts("Take", reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("x")), 0));
        EXPECT_EQ(Count("1:Take(value)"), 1);
        EXPECT_EQ(Count("2:Take(value)"), 1);
    }

    // The parameter is the options value handed to all three ways of sending.
    class UnreceivedMessages : public ScriptCalls, public ::testing::WithParamInterface<int>
    {
    };

    // The native functions report a missing receiver only through their return value, even when
    // the options ask for a receiver. Logging an error is not their job.
    TEST_P(UnreceivedMessages, GiveFalseAndLogNothing)
    {
        GameObject* gameObject = Node(1);
        LogCapture log;
        EXPECT_FALSE(gameObject->SendMessageToScripts("Unknown", nullptr, GetParam()));
        EXPECT_FALSE(gameObject->SendMessageUpwards("Unknown", nullptr, GetParam()));
        EXPECT_FALSE(gameObject->BroadcastMessage("Unknown", nullptr, GetParam()));
        EXPECT_TRUE(log.entries.empty());
        EXPECT_TRUE(log.console.empty());
    }

    // RequireReceiver (0) and DontRequireReceiver (1).
    INSTANTIATE_TEST_SUITE_P(ScriptCalls, UnreceivedMessages, ::testing::Values(0, 1));

    TEST_F(ScriptCalls, AnInactiveGameObjectReceivesNothing)
    {
        GameObject* gameObject = Node(1);
        gameObject->SetActive(false);
        ScriptTest::Trace().clear();
        // The script does define "Ping", so false comes from the inactive state alone.
        EXPECT_FALSE(gameObject->SendMessageToScripts("Ping", nullptr, 0));
        EXPECT_TRUE(ScriptTest::Trace().empty());
    }

    TEST_F(ScriptCalls, AMessageDuringAwakeIsWarnedAboutAndStillDelivered)
    {
        GameObject* gameObject = Node(1);
        ScriptTest::Trace().clear();
        LogCapture log;
        // Sets the restriction by hand to imitate a call made from within Awake. The previous
        // flags have to be put back, or later messages would be warned about too.
        const int previous = SetCallbackRestrictionFlags(kCallbackRestrictionAwakeFromLoad);
        const bool received = gameObject->SendMessageToScripts("Ping", nullptr, 0);
        SetCallbackRestrictionFlags(previous);
        EXPECT_TRUE(received);
        EXPECT_EQ(log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."), 1);
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping"}));
    }

    // The first receiver deletes the object together with the second receiver while the send is
    // going through the components. The send must stop there, and it still gives true because one
    // script was reached.
    TEST_F(ScriptCalls, AReceiverDestroyingItsGameObjectEndsTheSendingWithTrue)
    {
        GameObject* gameObject = Node(1);
        AddReceiver(*gameObject, 2);
        ScriptTest::Trace().clear();
        CallTest::Receiver::s_OnPing = [](CallTest::Receiver& self) {
            if (self.m_Tag == 1)
                DestroyObjectImmediate(&self.Native()->GetGameObject());
        };
        // gameObject is a dangling pointer after this call, so only the trace is examined.
        EXPECT_TRUE(gameObject->SendMessageToScripts("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping"}));
    }

    // root(1) - a(2) - a1(4)
    //         - b(3)
    //         - c(5, inactive) - c1(6)
    class ScriptMessageTree : public ScriptCalls
    {
    protected:
        void SetUp() override
        {
            ScriptCalls::SetUp();
            // The order of creation under the root sets the sibling order a, b, c. The tags follow
            // a different order, as a1 is made last among the named nodes but has tag 4.
            m_Root = Node(1, nullptr, "root");
            m_A = Node(2, m_Root, "a");
            m_B = Node(3, m_Root, "b");
            m_C = Node(5, m_Root, "c");
            m_A1 = Node(4, m_A, "a1");
            Node(6, m_C, "c1");
            // Only c itself is switched off. c1 keeps its own active flag and is inactive just
            // through its parent.
            m_C->SetActive(false);
            ScriptTest::Trace().clear();
        }
        GameObject* m_Root = nullptr;
        GameObject* m_A = nullptr;
        GameObject* m_B = nullptr;
        GameObject* m_C = nullptr;
        GameObject* m_A1 = nullptr;
    };

    // The walk is depth first: a1 (4) comes before a's sibling b (3). Tags 5 and 6 are absent
    // because the inactive c closes off its whole subtree.
    TEST_F(ScriptMessageTree, ABroadcastGoesParentsFirstSiblingsInOrderAndSkipsInactiveSubtrees)
    {
        EXPECT_TRUE(m_Root->BroadcastMessage("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping", "2:Ping", "4:Ping", "3:Ping"}));
    }

    // a (2) destroys b while the root's children are being visited, so the walk must cope with a
    // child that disappears before its turn. a's own child still gets the message.
    TEST_F(ScriptMessageTree, ASiblingDestroyedByAnEarlierReceiverIsSkipped)
    {
        const InstanceID b = m_B->GetInstanceID();
        CallTest::Receiver::s_OnPing = [b](CallTest::Receiver& self) {
            if (self.m_Tag == 2)
                DestroyObjectImmediate(Object::IDToPointer(b));
        };
        EXPECT_TRUE(m_Root->BroadcastMessage("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping", "2:Ping", "4:Ping"}));
    }

    // Starts with the object itself and then climbs, so b, a sibling of a, is not visited.
    TEST_F(ScriptMessageTree, UpwardsGoesNearestAncestorFirst)
    {
        EXPECT_TRUE(m_A1->SendMessageUpwards("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"4:Ping", "2:Ping", "1:Ping"}));
    }

    // The new leaf is inactive through c, so neither it (7) nor c (5) receives anything. The climb
    // goes on past them to the active root, which is enough for true.
    TEST_F(ScriptMessageTree, UpwardsSkipsInactiveGameObjectsOnTheWay)
    {
        GameObject* leaf = Node(7, m_C, "c2");
        ScriptTest::Trace().clear();
        EXPECT_TRUE(leaf->SendMessageUpwards("Ping", nullptr, 0));
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:Ping"}));
    }
}

}  // namespace script_calls_by_name_tests
