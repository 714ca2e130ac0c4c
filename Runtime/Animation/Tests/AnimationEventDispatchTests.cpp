// Animation events dispatched to the scripts of a game object: the arguments each signature
// receives, the signatures that are refused, inactive game objects, exceptions, the
// callback restriction, a legacy state's handle on its events, and the Animator's firing of
// a clip's events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Managed/Api/Animation/AnimationEvent.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace animation_event_dispatch_tests
{

namespace EventTest
{
    using namespace quorax;

    // Fast is 7 to match the integer parameter of the test event, since an enum handler receives
    // its value from that integer.
    enum class Pace : int32_t
    {
        Slow = 0,
        Fast = 7,
    };
    QUORAX_ENUM(Pace, "EventTest", "Pace")

    inline std::vector<std::string>& Heard()
    {
        // One list shared by every listener and every test, so SetUp clears it, and tests that
        // fire several events clear it again in between.
        static std::vector<std::string> heard;
        return heard;
    }

    // Its handlers cover the accepted signatures and some refused ones. Each records one line per
    // call, and the fixture attaches two listeners, so an event that is delivered leaves two equal
    // lines.
    class Listener : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Listener, "EventTest", "Listener", MorvaEngine::ManagedBehaviour)
    public:
        // Records the restriction flags as they stand during the call. The test expects 1 here and
        // 0 once dispatch has returned.
        void Plain() { Heard().push_back(Format("Plain restricted=%d", GetCallbackRestrictionFlags()).c_str()); }
        void TakeFloat(float value) { Heard().push_back(Format("float %g", value).c_str()); }
        void TakeInt(int32_t value) { Heard().push_back(Format("int %d", value).c_str()); }
        void TakePace(Pace value) { Heard().push_back(Format("enum %d", (int)value).c_str()); }
        void TakeString(Ref<System::String> value) { Heard().push_back("string " + quorax_test::Utf8(value)); }
        void TakeTransform(Ref<MorvaEngine::Transform> value) { Heard().push_back(value == nullptr ? "transform null" : "transform"); }
        void TakeEvent(Ref<MorvaEngine::AnimationEvent> e)
        {
            Heard().push_back(Format("event %g %s %s %g %d %d source=%d clip=%d weight=%g length=%g", e->m_Time,
                                     quorax_test::Utf8(e->m_FunctionName).c_str(), quorax_test::Utf8(e->m_StringParameter).c_str(),
                                     e->m_FloatParameter, e->m_IntParameter, e->m_MessageOptions, e->m_Source,
                                     e->m_AnimatorClipInfo.m_ClipInstanceID, e->m_AnimatorClipInfo.m_Weight,
                                     e->m_AnimatorStateInfo.m_Length)
                                  .c_str());
        }
        // The state handle of the event, kept for the test, and whether the event says a legacy
        // component sent it.
        void TakeState(Ref<MorvaEngine::AnimationEvent> e)
        {
            // Both listeners store here and the later one wins, so a test sees the handle that the
            // last component received.
            lastState = e->m_StateSender;
            Heard().push_back(Format("state %s legacy=%d", lastState.Get() != nullptr ? "set" : "null", (int)e->get_sentByAnimationComponent()).c_str());
        }
        // Being static, this reference keeps the handle alive after the event is gone. The test
        // that uses it sets it back to null at the end so that nothing is carried into later
        // tests.
        static inline Ref<MorvaEngine::AnimationState> lastState;
        void TwoInts(int32_t, int32_t) { Heard().push_back("TwoInts"); }
        // A coroutine body: the first step runs up to the co_yield and records "walk 0", and "walk
        // 1" would need a second step.
        Ref<System::Collections::IEnumerator> Walk()
        {
            Heard().push_back("walk 0");
            co_yield Ref<System::Object>();
            Heard().push_back("walk 1");
        }
        // One parameter, which is an allowed number, but double is not among the accepted types.
        void TakeDouble(double) { Heard().push_back("double"); }
        void Throws()
        {
            // Recorded before the throw, so the list shows that the handler was entered even
            // though it never returns normally.
            Heard().push_back("Throws");
            Throw(New<System::InvalidOperationException>(QUORAX_STR("event failed")));
        }
    };
}

}  // namespace animation_event_dispatch_tests

QUORAX_REGISTER_TYPE(animation_event_dispatch_tests::EventTest::Pace, "Game.dll");

// The handlers that the tests fire by name are listed here. "Missing" is left out on purpose, for
// the case of a method that does not exist.
QUORAX_REGISTER(animation_event_dispatch_tests::EventTest::Listener, "Game.dll")
{
    QUORAX_METHOD(Plain);
    QUORAX_METHOD(TakeFloat);
    QUORAX_METHOD(TakeInt);
    QUORAX_METHOD(TakePace);
    QUORAX_METHOD(TakeString);
    QUORAX_METHOD(TakeTransform);
    QUORAX_METHOD(TakeEvent);
    QUORAX_METHOD(TakeState);
    QUORAX_METHOD(TwoInts);
    QUORAX_METHOD(Walk);
    QUORAX_METHOD(TakeDouble);
    QUORAX_METHOD(Throws);
}

namespace animation_event_dispatch_tests
{
namespace
{
    using scripting_test::LogCapture;

    // A format string whose %s takes the function name. Tests count log entries by this text, so a
    // change to the wording of the message must be made here too.
    const char* const kSignatureError =
        "Failed to call AnimationEvent %s of class Listener.\nThe function must have either 0 or 1 parameters and the "
        "parameter can only be: string, float, int, enum, Object and AnimationEvent.";

    // A game object with a transform and two listeners.
    class AnimationEventDispatch : public ::testing::Test
    {
    protected:
        // The scripting manager has to be started before the managed class is looked up and the
        // components are added. Both components use the same class, which is why the tests expect
        // everything twice.
        void SetUp() override
        {
            EventTest::Heard().clear();
            m_Manager.Start();
            host = CreateGameObjectWithHideFlags("Host", true, 0, "Transform", nullptr);
            ScriptingClassPtr klass = scripting_test::ManagedClassOf<EventTest::Listener>();
            AddComponent(*host, ::TypeOf<ManagedBehaviour>(), klass);
            AddComponent(*host, ::TypeOf<ManagedBehaviour>(), klass);
            transform = host->QueryTransform();
        }
        // Runs before the fixture's members are destroyed, so the host goes while the scripting
        // manager is still there.
        void TearDown() override
        {
            if (Object* object = Object::IDToPointer(hostID()))
                DestroyObjectImmediate(object);
        }
        InstanceID hostID() const { return host->GetInstanceID(); }

        // Each kind of parameter gets a value of its own (text, 2.5, 7), so the recorded line
        // tells which field of the event was passed to the handler.
        AnimationEvent Event(const char* function)
        {
            AnimationEvent e;
            e.functionName = function;
            e.time = 0.5f;
            e.data = "text";
            e.floatParameter = 2.5f;
            e.intParameter = 7;
            e.messageOptions = 1;
            return e;
        }
        // Fires with no legacy state and no clip or state information, so a handler that takes the
        // whole event sees source 0 and zeros for the clip and length.
        bool Fire(const AnimationEvent& e) { return FireAnimationEvent(e, *transform, nullptr, nullptr, nullptr); }

        scripting_test::ManagedManagerScope m_Manager;
        GameObject* host = nullptr;
        Transform* transform = nullptr;
    };
}

// The type of the handler's single parameter selects the field it receives: the same event gives
// 2.5 to a float, 7 to an int or enum and "text" to a string. An object parameter without a
// reference is passed as null and the call still happens.
TEST_F(AnimationEventDispatch, EachSignatureReceivesItsParameter)
{
    struct Case
    {
        const char* function;
        InstanceID reference;  // 0: none, -1: the host's transform
        const char* heard;
    };
    const Case cases[] = {
        {"Plain", 0, "Plain restricted=1"},
        {"TakeFloat", 0, "float 2.5"},
        {"TakeInt", 0, "int 7"},
        {"TakePace", 0, "enum 7"},
        {"TakeString", 0, "string text"},
        {"TakeTransform", 0, "transform null"},
        {"TakeTransform", -1, "transform"},
        {"TakeEvent", 0, "event 0.5 TakeEvent text 2.5 7 1 source=0 clip=0 weight=0 length=0"},
    };
    for (const Case& c : cases)
    {
        EventTest::Heard().clear();
        AnimationEvent e = Event(c.function);
        // The transform's ID is only known at run time, so the table marks it with -1 and it is
        // filled in here.
        if (c.reference == -1)
            e.objectReferenceParameter = PPtr<Object>::FromInstanceID(transform->GetInstanceID());
        EXPECT_TRUE(Fire(e));
        EXPECT_EQ((std::vector<std::string>{c.heard, c.heard}), EventTest::Heard()) << c.function;
    }
    // The restriction seen as 1 inside Plain is lifted again once dispatch is over.
    EXPECT_EQ(0, GetCallbackRestrictionFlags());

    // A missing method is silent.
    LogCapture log;
    EventTest::Heard().clear();
    // True does not mean that a handler ran: a missing method and a refused signature both return
    // true, while an inactive game object returns false.
    EXPECT_TRUE(Fire(Event("Missing")));
    EXPECT_TRUE(EventTest::Heard().empty());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(AnimationEventDispatch, ALegacyStatesEventsCarryTheStatesOneHandleUntilTheStateGoes)
{
    using MorvaEngine::TrackedReference;
    // Held by pointer so that the test can destroy one state partway through while a handle to it
    // is still in use.
    std::unique_ptr<AnimationState> walk(new AnimationState());
    std::unique_ptr<AnimationState> run(new AnimationState());
    EXPECT_TRUE(FireAnimationEvent(Event("TakeState"), *transform, walk.get(), nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"state set legacy=1", "state set legacy=1"}), EventTest::Heard());
    // A second reference to the handle, because the next event overwrites lastState.
    quorax::Ref<MorvaEngine::AnimationState> first = EventTest::Listener::lastState;
    ASSERT_NE(nullptr, first.Get());
    // The handle points at the reference object that the state hands out, not at the state itself.
    EXPECT_EQ(static_cast<void*>(&walk->GetManagedReference()), first->GetNativePtr());
    // The same state again: the same handle; another state: a handle of its own.
    EXPECT_TRUE(FireAnimationEvent(Event("TakeState"), *transform, walk.get(), nullptr, nullptr));
    // This compares the identity of the managed objects, so a new handle for the same state would
    // fail even if it compared equal.
    EXPECT_EQ(first.Get(), EventTest::Listener::lastState.Get());
    EXPECT_TRUE(FireAnimationEvent(Event("TakeState"), *transform, run.get(), nullptr, nullptr));
    EXPECT_NE(first.Get(), EventTest::Listener::lastState.Get());
    EXPECT_FALSE(TrackedReference::op_Equality(first, EventTest::Listener::lastState));
    // A destroyed state's handle is detached: it compares equal to null.
    walk.reset();
    // The handle outlives its state, with its native pointer cleared when the state was destroyed.
    // Script code that kept it therefore finds null and not a dangling address.
    EXPECT_EQ(nullptr, first->GetNativePtr());
    EXPECT_TRUE(TrackedReference::op_Equality(first, nullptr));
    // Without a state (an event fired on its own) there is no handle.
    EventTest::Heard().clear();
    EXPECT_TRUE(Fire(Event("TakeState")));
    EXPECT_EQ((std::vector<std::string>{"state null legacy=0", "state null legacy=0"}), EventTest::Heard());
    EventTest::Listener::lastState = nullptr;
}

// Refused calls are reported through the log and not through the return value, one entry for each
// of the two components, and the handler itself does not run.
TEST_F(AnimationEventDispatch, SignaturesEventsCannotCallLogOncePerComponent)
{
    struct Case
    {
        const char* function;
        bool referenceTheGameObject;
    };
    for (const Case& c : {Case{"TwoInts", false}, Case{"TakeDouble", false}, Case{"TakeTransform", true}})
    {
        LogCapture log;
        EventTest::Heard().clear();
        AnimationEvent e = Event(c.function);
        // The parameter type is acceptable here, but the reference is to a GameObject and the
        // handler wants a Transform. A reference of the wrong type is refused, unlike an absent
        // one, which is passed as null.
        if (c.referenceTheGameObject)
            e.objectReferenceParameter = PPtr<Object>::FromInstanceID(hostID());
        EXPECT_TRUE(Fire(e));
        EXPECT_TRUE(EventTest::Heard().empty()) << c.function;
        EXPECT_EQ(2, log.Count(Format(kSignatureError, c.function).c_str())) << c.function;
    }
}

// An exception ends only the call that threw it: it is logged, the second listener is still
// called, and the restriction flags are back at 0 afterwards.
TEST_F(AnimationEventDispatch, AThrowReachesTheLogAndTheNextComponentStillHearsIt)
{
    LogCapture log;
    EXPECT_TRUE(Fire(Event("Throws")));
    EXPECT_EQ((std::vector<std::string>{"Throws", "Throws"}), EventTest::Heard());
    EXPECT_EQ(2, log.Count("System.InvalidOperationException: event failed"));
    EXPECT_EQ(0, GetCallbackRestrictionFlags());
}

TEST_F(AnimationEventDispatch, AnEnumeratorStartsACoroutineOfItsComponent)
{
    // The enumerator's body runs only when something steps it: starting the coroutine does.
    EXPECT_TRUE(Fire(Event("Walk")));
    // One step for each listener. "walk 1" is absent because nothing advances the coroutines a
    // second time in this test.
    EXPECT_EQ((std::vector<std::string>{"walk 0", "walk 0"}), EventTest::Heard());
}

TEST_F(AnimationEventDispatch, InactiveGameObjectsHearNothing)
{
    host->SetActive(false);
    // False reports that nothing was dispatched, although both listeners have a matching Plain
    // method.
    EXPECT_FALSE(Fire(Event("Plain")));
    EXPECT_TRUE(EventTest::Heard().empty());
}

// Of the two events only the one at 0.75 lies in the window from 0.5 to 1.0, so the one at 0.25 is
// not heard.
TEST_F(AnimationEventDispatch, TheAnimatorFiresTheWindowsEventsWithItsClipInfo)
{
    AnimationClip clip;
    for (float time : {0.25f, 0.75f})
    {
        AnimationEvent& e = clip.m_Events.emplace_back();
        // Copies the whole event first and sets the time after, since the copy brings its own time
        // of 0.5.
        e = Event("TakeEvent");
        e.time = time;
    }
    AnimationClip::EventWindow window;
    window.previousTime = 0.5f;
    window.time = 1.0f;
    window.clipInfo.clipInstanceID = 42;
    window.clipInfo.weight = 0.5f;
    window.stateInfo.length = 3.0f;
    clip.FireAnimationEvents(window, *transform);
    // The clip ID, weight and length come from the window and the other values from the event. The
    // source is 2 here, where an event fired on its own has 0.
    const std::string heard = "event 0.75 TakeEvent text 2.5 7 1 source=2 clip=42 weight=0.5 length=3";
    EXPECT_EQ((std::vector<std::string>{heard, heard}), EventTest::Heard());
}

}  // namespace animation_event_dispatch_tests
