// The internal calls of script components, behaviours, coroutines and script objects, called
// as managed code calls them.
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptBindings/BehaviourBindings.h"
#include "Runtime/Scripting/ScriptBindings/CoroutineBindings.h"
#include "Runtime/Scripting/ScriptBindings/ManagedBehaviourBindings.h"
#include "Runtime/Scripting/ScriptBindings/ScriptableObjectBindings.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace script_component_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;
using serializetest::LogCapture;
using Strings = std::vector<std::string>;

namespace
{
    namespace MB = ManagedBehaviourBindings;

    // Calls the bindings on the managed instance of m_Behaviour, with helpers for the arguments
    // that managed code would pass.
    class ScriptBindings : public WaiterTest
    {
    protected:
        ScriptingObjectPtr Self() { return m_Behaviour->GetInstance(); }
        // A valid component that is not a ManagedBehaviour, for passing the wrong kind of self.
        ScriptingObjectPtr TransformWrapper() { return GetOrCreateManagedWrapper(m_Behaviour->GetGameObject().QueryTransform()); }
        static ScriptingStringPtr Str(const char* text) { return ScriptingStringNew(text); }
        void PrepareYields()
        {
            // One null entry makes the routine yield once and end when it is next resumed, so a
            // started coroutine stays alive until a later frame.
            m_Yields.assign({nullptr});
            ScriptTest::Waiter::s_Yields = &m_Yields;
        }
        // Gives the routine object without starting it as a coroutine. The yields are set first,
        // so they are in place whenever the body begins to run.
        ScriptingObjectPtr Enumerator()
        {
            PrepareYields();
            return ScriptingInvocation(Self(), "Yielding").Invoke();
        }
        quorax::KeptRefs<System::Object> m_Yields;
    };

    TEST_F(ScriptBindings, RepeatRatesAtOrBelowTheMinimumRaise)
    {
        // The limit itself is refused along with negative rates. The binding raises an exception
        // where the native InvokeDelayed only returns false.
        for (float rate : {0.00001f, -1.0f})
            EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { MB::InvokeRepeating(Self(), Str("Plain"), 0.0f, rate); }),
                      "Invoke repeat rate has to be larger than 0.00001F)");
        // A refused call must leave nothing scheduled.
        EXPECT_FALSE(MB::Internal_IsInvokingAll(Self()));
        MB::InvokeRepeating(Self(), Str("Plain"), 0.0f, 0.00002f);
        EXPECT_TRUE(MB::IsInvoking(Self(), Str("Plain")));
        // A second pending name, so cancelling "Plain" can be told apart from cancelling
        // everything.
        MB::Invoke(Self(), Str("Other"), 1.0f);
        MB::CancelInvoke(Self(), Str("Plain"));
        EXPECT_FALSE(MB::IsInvoking(Self(), Str("Plain")));
        EXPECT_TRUE(MB::Internal_IsInvokingAll(Self()));
        MB::Internal_CancelInvokeAll(Self());
        EXPECT_FALSE(MB::Internal_IsInvokingAll(Self()));
    }

    // The message shows which check raised: "(null)" belongs to the missing routine, an empty
    // message to the missing self. With both null, "(null)" proves that the routine is looked at
    // first.
    TEST_F(ScriptBindings, ANullRoutineIsReportedBeforeSelfIsExamined)
    {
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { MB::StartCoroutine_Auto_Internal(nullptr, nullptr); }), "(null)");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { MB::StartCoroutine(nullptr, nullptr, nullptr); }), "(null)");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { MB::StopCoroutineViaEnumerator_Auto(nullptr, nullptr); }),
                  "(null)");
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { MB::StopCoroutine_Auto(nullptr, nullptr); }), "(null)");
        // With a valid routine the check on self is reached, and its message is empty.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { MB::StartCoroutine_Auto_Internal(nullptr, Enumerator()); }), "");
    }

    // A self that exists but has the wrong type gives an ArgumentException, unlike a null self,
    // which gives a NullReferenceException.
    TEST_F(ScriptBindings, CoroutineCallsOnAnotherComponentRaise)
    {
        ScriptingObjectPtr routine = Enumerator();
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { MB::StartCoroutine_Auto_Internal(TransformWrapper(), routine); }),
                  "Coroutines can only be started from a ManagedBehaviour");
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { MB::StartCoroutine(TransformWrapper(), Str("Yielding"), nullptr); }),
                  "Coroutines can only be started from a ManagedBehaviour");
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { MB::StopCoroutineViaEnumerator_Auto(TransformWrapper(), routine); }),
                  "Coroutines can only be stopped on a ManagedBehaviour");
        // StopCoroutine_Auto takes a coroutine object and not an enumerator, so a real one has to
        // be started before the wrong self can be tried.
        ScriptingObjectPtr coroutine = MB::StartCoroutine_Auto_Internal(Self(), routine);
        ASSERT_NE(coroutine, nullptr);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { MB::StopCoroutine_Auto(TransformWrapper(), coroutine); }),
                  "Coroutines can only be stopped on a ManagedBehaviour");
        // Stopping it through its own component removes it from that component's list.
        MB::StopCoroutine_Auto(Self(), coroutine);
        EXPECT_TRUE(m_Behaviour->GetCoroutineList().IsEmptyHead());
    }

    TEST_F(ScriptBindings, StartingOnAnInactiveGameObjectGivesNullAndLogs)
    {
        // The enumerator is made while the object is still active, so the later failure comes from
        // starting it and not from creating it.
        ScriptingObjectPtr routine = Enumerator();
        m_Behaviour->GetGameObject().SetActive(false);
        LogCapture log;
        // A start by name can quote the method in its message, while a start from an enumerator
        // has no name to give. Neither text contains the other, so each is counted once.
        EXPECT_EQ(MB::StartCoroutine(Self(), Str("Yielding"), nullptr), nullptr);
        EXPECT_EQ(log.Count("Coroutine 'Yielding' couldn't be started because the the game object 'Host' is inactive!"), 1);
        EXPECT_EQ(MB::StartCoroutine_Auto_Internal(Self(), routine), nullptr);
        EXPECT_EQ(log.Count("Coroutine couldn't be started because the the game object 'Host' is inactive!"), 1);
    }

    TEST_F(ScriptBindings, StoppingAnUnknownNameDoesNothing)
    {
        PrepareYields();
        // A running coroutine is needed here to show that an unknown name does not stop a
        // different one.
        ASSERT_NE(MB::StartCoroutine(Self(), Str("Yielding"), nullptr), nullptr);
        LogCapture log;
        MB::StopCoroutine(Self(), Str("NeverStarted"));
        EXPECT_FALSE(m_Behaviour->GetCoroutineList().IsEmptyHead());
        EXPECT_TRUE(log.entries.empty());
        MB::StopAllCoroutines(Self());
        EXPECT_TRUE(m_Behaviour->GetCoroutineList().IsEmptyHead());
    }

    // Any non-zero value is stored as 1, so 7 reads back as 1.
    TEST_F(ScriptBindings, UseGUILayoutStoresZeroOrOne)
    {
        MB::set_useGUILayout(Self(), 7);
        EXPECT_EQ(MB::get_useGUILayout(Self()), 1);
        MB::set_useGUILayout(Self(), 0);
        EXPECT_EQ(MB::get_useGUILayout(Self()), 0);
    }

    TEST_F(ScriptBindings, ReleasingAManagedCoroutineIgnoresOneWithoutRecord)
    {
        // Coroutine objects left over from earlier tests could release their records in the middle
        // of this test and upset the count, so they are settled before it is taken.
        SettleFinalizers();
        const int before = GetLiveCoroutineRecordCount();
        PrepareYields();
        ScriptingObjectPtr coroutine = MB::StartCoroutine(Self(), Str("Yielding"), nullptr);
        ASSERT_NE(coroutine, nullptr);
        CoroutineBindings::ReleaseCoroutine(coroutine);  // as its finaliser does
        SetCachedNativePointer(coroutine, nullptr);       // its own finaliser then gives nothing back twice
        // Pending releases are carried out here, so the count below reflects the dropped hold.
        QuoraxDrainMainThreadReleases();
        EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "still running: only the hold is dropped";
        // The only yield was null, so this frame resumes the routine and it ends. With the managed
        // hold already gone, the record is freed.
        Frame();
        EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
        // A null coroutine must be accepted without an exception.
        CoroutineBindings::ReleaseCoroutine(nullptr);
        QuoraxDrainMainThreadReleases();
    }

    // [SECTION] Behaviour
    TEST_F(ScriptComponentTest, SettingTheCurrentEnabledValueChangesNothing)
    {
        ManagedBehaviour* behaviour = AddTagged(Script<ScriptTest::Life>(), 1);
        ScriptingObjectPtr self = behaviour->GetInstance();
        // Drops the entries from creating the script, so what follows comes only from the setter.
        ScriptTest::Trace().clear();
        // The script is already enabled; a setter that did not compare would run its callbacks
        // again and leave entries in the trace.
        BehaviourBindings::set_enabled(self, 1);
        EXPECT_TRUE(ScriptTest::Trace().empty());
        EXPECT_TRUE(BehaviourBindings::get_isActiveAndEnabled(self));
        BehaviourBindings::set_enabled(self, 0);
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"1:OnDisable"}));
        EXPECT_FALSE(BehaviourBindings::get_enabled(self));
        EXPECT_FALSE(BehaviourBindings::get_isActiveAndEnabled(self));
    }

    // get_enabled reads the behaviour's own flag, whereas get_isActiveAndEnabled also needs the
    // game object to be active.
    TEST_F(ScriptComponentTest, AnEnabledBehaviourOnAnInactiveGameObjectIsNotActiveAndEnabled)
    {
        ManagedBehaviour* behaviour = AddScript(Script<ScriptTest::Life>(), false);
        EXPECT_TRUE(BehaviourBindings::get_enabled(behaviour->GetInstance()));
        EXPECT_FALSE(BehaviourBindings::get_isActiveAndEnabled(behaviour->GetInstance()));
        // A null self raises here too, with an empty message.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { BehaviourBindings::get_enabled(nullptr); }), "");
    }

    // [SECTION] Script objects
    TEST_F(ScriptComponentTest, CreatingAScriptObjectOfAnUnknownNameGivesNull)
    {
        LogCapture log;
        // An unknown name gives null and a log entry instead of an exception, so the caller has to
        // check the result.
        EXPECT_EQ(ScriptableObjectBindings::CreateInstance(ScriptingStringNew("Nope")), nullptr);
        EXPECT_EQ(log.Count("Instance of Nope couldn't be created because there is no script with that name."), 1);
        EXPECT_EQ(ScriptableObjectBindings::CreateInstanceFromType(nullptr), nullptr);
    }

    TEST_F(ScriptComponentTest, ScriptObjectsAreMadeFromTheirTypeAndFromNew)
    {
        // The regular way: the object comes back already bound to its native counterpart.
        ScriptingObjectPtr made = ScriptableObjectBindings::CreateInstanceFromType(ScriptingClassGetTypeObject(Script<ScriptTest::Data>()));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(GetCachedNativePointer(made), nullptr);
        // This creates only the managed half, as a plain new does. The internal call below adds
        // the native half and logs that CreateInstance should have been used.
        ScriptingObjectPtr fresh = ScriptingObjectNew(Script<ScriptTest::Data>());
        LogCapture log;
        ScriptableObjectBindings::Internal_CreateScriptableObject(fresh);
        EXPECT_NE(GetCachedNativePointer(fresh), nullptr);
        EXPECT_EQ(log.Count("ScriptTest.Data must be instantiated using the ScriptableObject.CreateInstance method instead of new Data."), 1);
        // Kept to compare with after a second call. A new native object at that point would leave
        // the first one without an owner.
        void* native = GetCachedNativePointer(fresh);
        ScriptableObjectBindings::Internal_CreateScriptableObject(fresh);
        EXPECT_EQ(GetCachedNativePointer(fresh), native) << "bound once";
        // Script objects belong to no game object, so TearDown does not find them through
        // m_GameObjects and the test has to destroy both itself.
        DestroyObjectImmediate(static_cast<Object*>(native));
        DestroyObjectImmediate(static_cast<Object*>(GetCachedNativePointer(made)));
    }
}

}  // namespace script_component_bindings_tests
