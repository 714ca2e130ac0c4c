// Playables with a managed object: the script callbacks ("PrepareFrame" ... "OnGraphStop")
// found by name on the object's class below ScriptPlayable, called in the notification order
// with the managed frame data, the callback cache with its encoded indices and its clearing
// by the engine's events, and a callback that throws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Animation/Playables.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace Director = MorvaEngine::Experimental::Director;

namespace DirectorTests
{
    using namespace quorax;

    // What the managed callbacks saw, in order.
    struct CallRecord
    {
        std::string name;
        // Stays at -1 for callbacks that carry no state, so it can't be mistaken for a play state
        // a callback really received.
        int state;                  // OnPlayStateChanged
        Director::FrameData frame;  // the frame callbacks
        // Read inside the callback, because the bits are put back once the call returns and a
        // later look would miss them.
        int restrictions;           // the callback-restriction bits during the call
    };
    // Shared by all the managed classes here and outliving each test, so the fixture empties it
    // before and after every one.
    std::vector<CallRecord> s_Calls;
    bool s_ThrowInPrepareFrame = false;

    // Appends one entry per managed call, so the list's order is the call order. The frame is
    // copied, as the pointer refers to the callback's own parameter; without one, the record keeps
    // a value-initialized frame.
    void Record(const char* name, int state = -1, const Director::FrameData* frame = nullptr)
    {
        CallRecord record{name, state, {}, GetCallbackRestrictionFlags()};
        if (frame != nullptr)
            record.frame = *frame;
        s_Calls.push_back(record);
    }

    // All six callbacks.
    class CallbackPlayable : public Director::ScriptPlayable
    {
        QUORAX_CLASS(CallbackPlayable, "DirectorTests", "CallbackPlayable", Director::ScriptPlayable)

    public:
        void PrepareFrame(Director::FrameData frame) override
        {
            // Recorded before the throw, so a call that ends in an exception still shows up in the
            // list.
            Record("PrepareFrame", -1, &frame);
            if (s_ThrowInPrepareFrame)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("no frame today")));
        }
        // No test expects this name. It is recorded so that an unexpected call breaks the exact
        // list comparisons.
        void ProcessFrame(Director::FrameData frame, Ref<System::Object>) override { Record("ProcessFrame", -1, &frame); }
        void OnDestroy() override { Record("OnDestroy"); }
        void OnPlayStateChanged(Director::FrameData frame, int32_t state) override { Record("OnPlayStateChanged", state, &frame); }
        void OnGraphStart() override { Record("OnGraphStart"); }
        void OnGraphStop() override { Record("OnGraphStop"); }
    };

    // Below CallbackPlayable, without methods of its own: it inherits all six.
    class DerivedCallbackPlayable final : public CallbackPlayable
    {
        QUORAX_CLASS(DerivedCallbackPlayable, "DirectorTests", "DerivedCallbackPlayable", CallbackPlayable)
    };

    // Only "PrepareFrame".
    class PrepareOnlyPlayable final : public Director::ScriptPlayable
    {
        QUORAX_CLASS(PrepareOnlyPlayable, "DirectorTests", "PrepareOnlyPlayable", Director::ScriptPlayable)

    public:
        void PrepareFrame(Director::FrameData frame) override { Record("PrepareOnly", -1, &frame); }
    };

    // None of the six.
    class SilentPlayable final : public Director::ScriptPlayable
    {
        QUORAX_CLASS(SilentPlayable, "DirectorTests", "SilentPlayable", Director::ScriptPlayable)

    public:
        void Unrelated() {}
    };
}

namespace
{
    constexpr const char* kTestImage = "DirectorTests.dll";
}

QUORAX_REGISTER(DirectorTests::CallbackPlayable, kTestImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PrepareFrame);
    QUORAX_METHOD(ProcessFrame);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnPlayStateChanged);
    QUORAX_METHOD(OnGraphStart);
    QUORAX_METHOD(OnGraphStop);
}
// Registers a constructor and no methods, so callbacks for this class can only be found by going
// up to CallbackPlayable.
QUORAX_REGISTER(DirectorTests::DerivedCallbackPlayable, kTestImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(DirectorTests::PrepareOnlyPlayable, kTestImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PrepareFrame);
}
QUORAX_REGISTER(DirectorTests::SilentPlayable, kTestImage)
{
    QUORAX_CONSTRUCTOR();
    // A registered method whose name is none of the callbacks' names, so the class has methods to
    // search and still yields no match.
    QUORAX_METHOD(Unrelated);
}

namespace directortest
{
namespace
{
    using scripting_test::ManagedClassOf;
    using scripting_test::Obj;

    // Runs each test with a started managed manager and a clean call record. The manager's scope
    // is a member, so it is constructed before SetUp and destroyed only after TearDown has
    // finished.
    class ScriptPlayableTest : public DirectorTest
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            m_Manager.Start();
            DirectorTests::s_Calls.clear();
            // One test turns this on and does not turn it off, so leaving it set would make the
            // PrepareFrame of later tests throw.
            DirectorTests::s_ThrowInPrepareFrame = false;
        }
        void TearDown() override
        {
            DirectorTest::TearDown();
            // Comes after the base tear-down, so calls recorded while that runs are dropped as
            // well.
            DirectorTests::s_Calls.clear();
        }

        // A playable whose managed object is a new T.
        template<class T>
        Playable* NewScriptPlayable(PlayableGraph& graph)
        {
            // The object is made first and handed over with a null class; the playable then
            // reports the object's own class. The opposite form, a class with a null object, is
            // covered by AClassAloneMakesTheManagedObject.
            quorax::Ref<T> object = quorax::New<T>();
            return graph.CreatePlayable<Playable>(nullptr, Obj(object));
        }

        // The names of the managed calls so far.
        static std::vector<std::string> CallNames()
        {
            std::vector<std::string> names;
            for (const DirectorTests::CallRecord& call : DirectorTests::s_Calls)
                names.push_back(call.name);
            return names;
        }

        // The director's engine-event hook (it runs on both of its events).
        static void ClearCache() { GetEngineCallbacks().levelObjectsDestroyed.Invoke(); }

        scripting_test::ManagedManagerScope m_Manager{{"MorvaEngine.dll"}};
    };
}

TEST_F(ScriptPlayableTest, CallbacksFollowTheNotificationOrder)
{
    PlayableGraph* graph = Director().CreateGraph();
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    Playable* root = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    NewOutput(*graph, root);
    EXPECT_FALSE(root->CanEvaluateOffMainThread());
    // One playable with a managed object is enough to keep its whole graph on the main thread.
    EXPECT_FALSE(graph->CanEvaluateOffMainThread());

    graph->Play();
    Director().RunPhase(kDirectorPhaseAfterUpdate);
    // Gives the second phase a frame id of its own. The expected list has one PrepareFrame for
    // each of the two phases, and no second OnPlayStateChanged, since the state did not change
    // between them.
    graph->IncrementFrameId();
    Director().RunPhase(kDirectorPhaseAfterUpdate);
    graph->Stop();
    Director().ExecuteGraphCommands();
    Director().DestroyGraph(graph->GetHandle());
    {
        // Opened just around the destruction, so the check is that tearing down the graph and
        // running OnDestroy logs nothing.
        LogCapture log;
        Director().ExecuteGraphCommands();
        EXPECT_TRUE(log.entries.empty());
    }

    const std::vector<std::string> expected = {"OnGraphStart", "OnPlayStateChanged", "PrepareFrame", "PrepareFrame",
                                               "OnPlayStateChanged", "OnGraphStop", "OnDestroy"};
    EXPECT_EQ(CallNames(), expected);
    // Stops the test on a wrong count, because the fixed indices below would otherwise read past
    // the end: 1 and 4 are the two state changes, 2 is the first PrepareFrame.
    ASSERT_EQ(DirectorTests::s_Calls.size(), expected.size());
    EXPECT_EQ(DirectorTests::s_Calls[1].state, kPlayStatePlaying);
    EXPECT_EQ(DirectorTests::s_Calls[4].state, kPlayStatePaused);
    for (const DirectorTests::CallRecord& call : DirectorTests::s_Calls)
        EXPECT_NE(call.restrictions & kCallbackRestrictionPhysicsAndAnimationEvents, 0) << call.name;
    EXPECT_EQ(GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents, 0) << "restored";
    // The director's frame time is read only now, so this relies on it not having changed since
    // the first PrepareFrame.
    EXPECT_EQ(DirectorTests::s_Calls[2].frame.m_DeltaTime, (double)Director().GetFrameTime().deltaTime);
}

TEST_F(ScriptPlayableTest, TheManagedFrameDataCarriesWeightsAndFlags)
{
    PlayableGraph* graph = NewGraph();
    Playable* root = NewPlayable(*graph);
    Playable* script = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    ASSERT_TRUE(Connect(script, root));
    root->SetInputWeight(0, 0.5f);
    // Shows up in the effective speed only: the frame data below still carries the evaluation's
    // delta of 0.25, not 0.5.
    script->SetSpeed(2.0);
    NewOutput(*graph, root);

    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationEvaluate, 0.25);
    // Set between the evaluations so that only the second sees a jump. That one is a playback
    // evaluation, so its flags must equal the time-jumped flag alone, without the evaluate flag.
    script->SetTime(5.0);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.25);

    // Pointers into s_Calls, valid only while nothing more is recorded, since a push_back could
    // move the entries. No evaluation may be added below this line.
    std::vector<const DirectorTests::CallRecord*> prepares;
    for (const DirectorTests::CallRecord& call : DirectorTests::s_Calls)
        if (call.name == "PrepareFrame")
            prepares.push_back(&call);
    ASSERT_EQ(prepares.size(), 2u);
    const Director::FrameData& first = prepares[0]->frame;
    // The id was raised once more for the second evaluation, so the first call carries the current
    // id minus one.
    EXPECT_EQ(first.m_FrameID, graph->GetFrameId() - 1);
    EXPECT_EQ(first.m_DeltaTime, 0.25);
    EXPECT_EQ(first.m_Weight, 0.5f);
    EXPECT_EQ(first.m_EffectiveWeight, 0.5f);
    EXPECT_EQ(first.m_EffectiveSpeed, 2.0f);
    EXPECT_EQ(first.m_Flags, kManagedFrameEvaluate) << "an explicit evaluation";
    EXPECT_EQ(prepares[1]->frame.m_Flags, kManagedFrameTimeJumped) << "the set time jumped";
    EXPECT_EQ(CallNames().front(), "OnGraphStart") << "an explicit evaluation starts the playable";
}

TEST_F(ScriptPlayableTest, AClassWithoutCallbacksMapsToMinusOneAndStaysOnTheMainThread)
{
    PlayableGraph* graph = NewGraph();
    Playable* silent = NewScriptPlayable<DirectorTests::SilentPlayable>(*graph);
    EXPECT_EQ(silent->GetScriptCallbackIndex(), kScriptCallbacksNone);
    // Finding no callbacks does not free the playable for other threads, so the answer can't be
    // derived from the callback index alone.
    EXPECT_FALSE(silent->CanEvaluateOffMainThread());
    EXPECT_FALSE(graph->CanEvaluateOffMainThread());
    NewOutput(*graph, silent);
    graph->Play();
    Director().RunPhase(kDirectorPhaseAfterUpdate);
    EXPECT_TRUE(DirectorTests::s_Calls.empty());
    // Proves that the playable was really reached and its state tracked; without this, the empty
    // call list could just mean that the graph never ran.
    EXPECT_EQ(silent->GetLastEffectivePlayState(), kPlayStatePlaying);
    EXPECT_EQ(silent->GetManagedClass(), ManagedClassOf<DirectorTests::SilentPlayable>());
    EXPECT_TRUE(silent->IsManagedClass(ManagedClassOf<DirectorTests::SilentPlayable>()));
}

TEST_F(ScriptPlayableTest, IndicesEncodeThePositionAndTheGenerationAndAClearMakesThemResolveAgain)
{
    // The hooks run the pending commands first.
    PlayableGraph* graph = NewGraph();
    Playable* a = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    NewOutput(*graph, a);
    graph->Play();
    ClearCache();
    // No phase has run since Play, so the graph can be among the playing ones only because the
    // hook carried out the pending command.
    EXPECT_EQ(Director().GetPlayingGraphs().back(), graph);

    ClearCache();
    Playable* first = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    // The low two bits hold the generation and the rest the position, counted from 1 after a
    // clear. With generation 2, the three classes below get 1 * 4 + 2 = 6, then 10 and 14.
    const int generation = first->GetScriptCallbackIndex() & 3;
    EXPECT_EQ(first->GetScriptCallbackIndex(), 1 * 4 + generation);
    Playable* second = NewScriptPlayable<DirectorTests::PrepareOnlyPlayable>(*graph);
    EXPECT_EQ(second->GetScriptCallbackIndex(), 2 * 4 + generation);
    Playable* again = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    EXPECT_EQ(again->GetScriptCallbackIndex(), first->GetScriptCallbackIndex()) << "one set per class";
    Playable* derived = NewScriptPlayable<DirectorTests::DerivedCallbackPlayable>(*graph);
    EXPECT_EQ(derived->GetScriptCallbackIndex(), 3 * 4 + generation) << "a class of its own, the inherited callbacks";

    // The other event clears too; the playable made before resolves again when it is next
    // notified, and its callbacks still run.
    const int16_t stale = a->GetScriptCallbackIndex();
    GetEngineCallbacks().cleanupAllObjectsBegin.Invoke();
    EXPECT_EQ(a->GetScriptCallbackIndex(), stale) << "kept until the playable next needs its callbacks";
    DirectorTests::s_Calls.clear();
    // Gives the next evaluation a state change to report, which forces the callbacks to be looked
    // up. The paused playable gets no PrepareFrame, so the state change is the only call expected.
    a->SetPlayState(kPlayStatePaused);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"OnPlayStateChanged"});
    // Position 1 again, as this is the first class resolved since the clear, with the generation
    // one further on. It wraps in two bits: from 2 the index becomes 4 + 3 = 7, from 3 it becomes
    // 4 + 0 = 4.
    EXPECT_EQ(a->GetScriptCallbackIndex(), 1 * 4 + ((generation + 1) & 3));
}

TEST_F(ScriptPlayableTest, AnExceptionInPrepareFrameIsLoggedAndTheFrameGoesOn)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& after = Probe();
    Playable* root = NewPlayable(*graph);
    Playable* throwing = NewScriptPlayable<DirectorTests::CallbackPlayable>(*graph);
    Playable* prepareOnly = NewScriptPlayable<DirectorTests::PrepareOnlyPlayable>(*graph);
    // Connected ahead of the other two inputs, so that their PrepareFrame calls come after the
    // exception and show that the traversal carried on.
    ASSERT_TRUE(Connect(throwing, root));
    ASSERT_TRUE(Connect(prepareOnly, root));
    ASSERT_TRUE(Connect(NewPlayable(*graph, &after), root));
    NewOutput(*graph, root);
    DirectorTests::s_ThrowInPrepareFrame = true;

    LogCapture log;
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "System.InvalidOperationException: no frame today");
    EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    // A single OnPlayStateChanged, since PrepareOnlyPlayable has no such callback. A playback
    // evaluation brings no OnGraphStart here, unlike the explicit evaluation in the frame data
    // test.
    const std::vector<std::string> expected = {"OnPlayStateChanged", "PrepareFrame", "PrepareOnly"};
    EXPECT_EQ(CallNames(), expected);
    EXPECT_EQ(after.prepares.size(), 1u);
    // The restriction bit must also be restored when the callback leaves by an exception.
    EXPECT_EQ(GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents, 0);
}

TEST_F(ScriptPlayableTest, AClassAloneMakesTheManagedObject)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = graph->CreatePlayable<Playable>(ManagedClassOf<DirectorTests::PrepareOnlyPlayable>(), nullptr);
    ASSERT_TRUE(p->HasManagedObject());
    EXPECT_EQ(p->GetManagedClass(), ManagedClassOf<DirectorTests::PrepareOnlyPlayable>());
    NewOutput(*graph, p);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(CallNames(), std::vector<std::string>{"PrepareOnly"});

    // Its destruction lets the object go and moves the handle on at once.
    const PlayableHandle handle = p->GetHandle();
    graph->DestroyPlayable(handle);
    graph->DestroyPendingPlayables();
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(ScriptPlayableTest, APlayableWithoutManagedObjectAnswersThePlayableClass)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = NewPlayable(*graph);
    EXPECT_EQ(p->GetManagedClass(), ManagedClassOf<Director::Playable>());
    EXPECT_FALSE(p->IsManagedClass(ManagedClassOf<Director::ScriptPlayable>()));
}
}  // namespace directortest
