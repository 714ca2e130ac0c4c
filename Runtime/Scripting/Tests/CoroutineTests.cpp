// Coroutines: what each yielded value waits for, waiting on other coroutines and on
// operations, stopping, and the life of the native record.
#include <math.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Scripting/Behaviour/Coroutine.h"
#include "Runtime/Scripting/Behaviour/ScriptMessages.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace coroutine_tests
{

using namespace scripting_test;
using quorax::Ref;
using Strings = std::vector<std::string>;

namespace
{
    // Returned as a plain object reference so that it fits straight into the value list of
    // StartYielding.
    Ref<System::Object> Seconds(float seconds)
    {
        return quorax::New<MorvaEngine::WaitForSeconds>(seconds);
    }

    // An operation the test completes.
    class TestOperation final : public AsyncOperation
    {
    public:
        bool IsDone() override { return m_Done; }
        float GetProgress() override { return m_Done ? 1.0f : 0.0f; }
        // Setting this notifies nobody. A test also has to call InvokeCompletionCallback to resume
        // whoever waits.
        bool m_Done = false;
    };

    // What a managed coroutine's finaliser does: it posts the release of the record's hold.
    // The handle is cleared too, so that its own finaliser, when the collector runs it
    // later, has nothing left to give back.
    void FinalizeManagedCoroutine(ScriptingObjectPtr managed)
    {
        // The record is looked up before the next line clears the pointer it is found by; in the
        // other order there would be no record left to release. The release takes effect when
        // QuoraxDrainMainThreadReleases runs.
        ReleaseCoroutine(GetNativeCoroutine(managed));
        SetCachedNativePointer(managed, nullptr);
    }

    // The managed handle takes a reference of its own (its finaliser gives it back); the
    // test keeps the one new made.
    ScriptingObjectPtr ManagedOperation(AsyncOperation* operation)
    {
        // Takes the count from 1 to 2, one for the test and one for the handle. That is why tests
        // expect 2 after all waits have ended and then call Release once.
        operation->Retain();
        return ScriptingAsyncOperationNew(operation);
    }

    // Starts the Waiter script's routines by name and reads what they did from the shared trace.
    // Entries such as "0:step 1" are compared as whole strings.
    class Coroutines : public WaiterTest
    {
    protected:
        void TearDown() override
        {
            // The static pointer leads into this fixture's m_Yields, so it is cleared before the
            // fixture goes away. The drain comes last so that releases posted during the base
            // class's teardown are carried out before the next test counts records.
            ScriptTest::Waiter::s_Yields = nullptr;
            WaiterTest::TearDown();
            QuoraxDrainMainThreadReleases();
        }

        // Starts Yielding over the values.
        ScriptingObjectPtr StartYielding(std::vector<Ref<System::Object>> values)
        {
            m_Yields.assign(values);
            // The script gets the address of the list and not a copy, so a later call replaces the
            // values in the same list.
            ScriptTest::Waiter::s_Yields = &m_Yields;
            return StartCoroutineByName(*m_Behaviour, "Yielding", nullptr);
        }
        // Passes the value as the routine's argument. The routine leaves "0:waiting" in the trace
        // before it yields the value and "0:waited" once it is resumed.
        ScriptingObjectPtr StartWaitFor(ScriptingObjectPtr value)
        {
            return StartCoroutineByName(*m_Behaviour, "WaitFor", value);
        }
        int Count(const char* entry) const
        {
            return (int)std::count(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), entry);
        }
        // Position of the first entry, -1 when absent.
        long At(const char* entry) const
        {
            // An absent entry gives -1, which is smaller than any real position. Tests therefore
            // rule out -1 before they compare two positions.
            auto it = std::find(ScriptTest::Trace().begin(), ScriptTest::Trace().end(), entry);
            return it != ScriptTest::Trace().end() ? it - ScriptTest::Trace().begin() : -1;
        }

        // A member, so the values outlive the call that starts the coroutine.
        quorax::KeptRefs<System::Object> m_Yields;
    };
}

// Two yields make three steps: step 0 runs inside the start call, and each frame then runs one
// more, after that frame's Update.
TEST_F(Coroutines, YieldingNullResumesAfterEachNextUpdateOnce)
{
    StartYielding({nullptr, nullptr});
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:step 0"})) << "the first step runs at once";
    Frame();
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:step 0", "0:Update", "0:step 1"}));
    Frame();
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:step 0", "0:Update", "0:step 1", "0:Update", "0:step 2"}));
}

TEST_F(Coroutines, ZeroAndNegativeSecondsWaitLikeNull)
{
    // Each pass runs its coroutine to the end within one frame, so nothing is left to disturb the
    // next pass. Clearing the trace lets both be compared with the same list.
    for (float seconds : {0.0f, -3.0f})
    {
        ScriptTest::Trace().clear();
        StartYielding({Seconds(seconds)});
        Frame();
        EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:step 0", "0:Update", "0:step 1"})) << seconds;
    }
}

// The wait is 0.05 s: two frames must fall short of it and five must reach it. If each frame adds
// its whole length, that holds for frames from 0.01 s up to just under 0.025 s.
TEST_F(Coroutines, SecondsCountFrameTime)
{
    StartYielding({Seconds(0.05f)});
    Frame();
    Frame();
    EXPECT_EQ(Count("0:step 1"), 0);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Count("0:step 1"), 1);
}

TEST_F(Coroutines, NaNSecondsNeverResumeAndHoldNothingBack)
{
    LogCapture log;
    StartYielding({Seconds(nanf(""))});
    // Reported while the start call handles the yielded value, before any frame has run.
    EXPECT_EQ(log.Count("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."), 1);
    ScriptTest::Waiter::s_Yields = nullptr;
    // Started while the NaN wait is still pending, so it shows that a wait which never ends does
    // not block those queued after it.
    StartCoroutineByName(*m_Behaviour, "Nested", nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Count("0:step 1"), 0);
    EXPECT_EQ(Count("0:outer resumed"), 1) << "other calls still run";
}

TEST_F(Coroutines, WaitForFixedUpdateResumesInTheFixedLoop)
{
    StartYielding({quorax::New<MorvaEngine::WaitForFixedUpdate>()});
    Frame();
    // Needed before the comparison: if the step never ran, its position would be -1 and the
    // "earlier than Update" check would pass for the wrong reason.
    ASSERT_NE(At("0:step 1"), -1);
    EXPECT_LT(At("0:step 1"), At("0:Update"));
}

TEST_F(Coroutines, WaitForEndOfFrameResumesAfterTheFramesUpdates)
{
    StartYielding({quorax::New<MorvaEngine::WaitForEndOfFrame>()});
    Frame();
    ASSERT_NE(At("0:step 1"), -1);
    // The step belongs to the same frame as this Update, since just one frame has run.
    EXPECT_GT(At("0:step 1"), At("0:Update"));
}

// Both entries appear during the start call, so the inner enumerator has already finished there.
// The outer one still waits a frame and does not carry on at once.
TEST_F(Coroutines, AnEnumeratorThatEndsAtOnceResumesTheOuterNextFrame)
{
    StartCoroutineByName(*m_Behaviour, "Nested", nullptr);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:outer", "0:ends"}));
    Frame();
    EXPECT_EQ(Count("0:outer resumed"), 1);
}

// Differs from yielding a plain enumerator that has ended: a coroutine that is already done costs
// no frame. Both entries are in the trace although no Frame follows StartWaitFor.
TEST_F(Coroutines, YieldingAFinishedCoroutineContinuesInTheSameStep)
{
    ScriptingObjectPtr first = StartYielding({nullptr});
    ASSERT_NE(first, nullptr);
    Frame();
    ASSERT_EQ(Count("0:step 1"), 1);
    // The managed coroutine returned by the start call still refers to the record, which keeps it
    // readable after its last step.
    ASSERT_NE(GetNativeCoroutine(first), nullptr);
    EXPECT_EQ(GetNativeCoroutine(first)->done, 1) << "the record outlives its end";
    ScriptTest::Trace().clear();
    StartWaitFor(first);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:waiting", "0:waited"}));
}

// A coroutine has room for one waiter. The first is attached; the second gets the error and stays
// suspended, even after the awaited coroutine ends.
TEST_F(Coroutines, ASecondWaiterIsToldAndNeverResumes)
{
    LogCapture log;
    ScriptingObjectPtr awaited = StartYielding({Seconds(0.05f)});
    StartWaitFor(awaited);
    StartWaitFor(awaited);
    EXPECT_EQ(log.Count("Another coroutine is already waiting for this coroutine!\n"
                        "Currently only one coroutine can wait for another coroutine!"),
              1);
    // Six frames are more than the 0.05 s wait needs, so the missing second "waited" is not a
    // matter of time.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(Count("0:step 1"), 1);
    EXPECT_EQ(Count("0:waited"), 1);
}

// The first waiter holds the operation's completion callback. The second cannot have it as well
// and is resumed as if it had yielded null.
TEST_F(Coroutines, AnOperationYieldedTwiceReportsTheSecondAndResumesItNextFrame)
{
    LogCapture log;
    TestOperation* operation = new TestOperation;
    ScriptingObjectPtr managed = ManagedOperation(operation);
    StartWaitFor(managed);
    StartWaitFor(managed);
    EXPECT_EQ(log.Count("This asynchronous operation is already being yielded from another coroutine. "
                        "An asynchronous operation can only be yielded once."),
              1);
    // The operation is not done yet, so the one resumption in this frame can only be the refused
    // waiter's.
    Frame();
    EXPECT_EQ(Count("0:waited"), 1) << "the second, next frame";
    operation->m_Done = true;
    operation->InvokeCompletionCallback();
    EXPECT_EQ(Count("0:waited"), 2) << "the first, when the operation completes";
    // The count was 1 from new, 2 with the handle and 3 while the first coroutine waited.
    // Completion takes the third reference away again.
    EXPECT_EQ(operation->GetReferenceCount(), 2) << "the coroutine gave its reference back (the test and the handle keep theirs)";
    operation->Release();
}

// A coroutine that waits for time or for the next frame is found through its delayed call, and all
// such calls of that name are stopped. One that waits on another coroutine has no delayed call; of
// those, a single stop removes the oldest.
TEST_F(Coroutines, StoppingByNameStopsEveryWaitingOneAndTheOldestOfTheOthers)
{
    StartYielding({nullptr});
    StartYielding({nullptr});
    StopCoroutineByName(*m_Behaviour, "Yielding");
    Frame();
    EXPECT_EQ(Count("0:step 1"), 0);

    ScriptTest::Trace().clear();
    ScriptingObjectPtr awaitedA = StartYielding({Seconds(0.05f)});
    ScriptingObjectPtr awaitedB = StartYielding({Seconds(0.05f)});
    // Two different coroutines are awaited because a coroutine accepts just one waiter.
    StartWaitFor(awaitedA);
    StartWaitFor(awaitedB);
    StopCoroutineByName(*m_Behaviour, "WaitFor");
    for (int i = 0; i < 6; ++i)
        Frame();
    // The awaited coroutines run under another name, so the stop leaves both alone. Of the two
    // waiters one remains, hence one "waited" below.
    EXPECT_EQ(Count("0:step 1"), 2);
    EXPECT_EQ(Count("0:waited"), 1) << "only the oldest waiter was stopped";
}

// Three yields leave steps pending at each stage, so a missing step means that the coroutine was
// stopped and not that it had finished.
TEST_F(Coroutines, DeactivationStopsAllDisablingNone)
{
    StartYielding({nullptr, nullptr, nullptr});
    // Disabling the behaviour stops nothing: step 1 still runs in the next frame.
    m_Behaviour->SetEnabled(false);
    Frame();
    EXPECT_EQ(Count("0:step 1"), 1);
    m_Behaviour->GetGameObject().SetActive(false);
    Frame();
    Frame();
    EXPECT_EQ(Count("0:step 2"), 0);
    // The record is taken off the behaviour's list by the deactivation, rather than merely being
    // skipped when its turn comes.
    EXPECT_TRUE(m_Behaviour->GetCoroutineList().IsEmptyHead());
}

TEST_F(Coroutines, StartingReportsAMissingMethodAndAnInactiveObject)
{
    LogCapture log;
    EXPECT_EQ(StartCoroutineByName(*m_Behaviour, "Nope", nullptr), nullptr);
    EXPECT_EQ(log.Count("Coroutine 'Nope' couldn't be started!"), 1);
    m_Behaviour->GetGameObject().SetActive(false);
    EXPECT_EQ(StartCoroutineByName(*m_Behaviour, "Yielding", nullptr), nullptr);
    EXPECT_EQ(log.Count("Coroutine 'Yielding' couldn't be started because the the game object 'Host' is inactive!"), 1);
    // Shows that the refused start did not run the first step either, which would otherwise have
    // left "0:step 0".
    EXPECT_TRUE(ScriptTest::Trace().empty());
}

namespace
{
    ScriptTest::Enumerator RaisesOnItsSecondStep()
    {
        // Ends the first step normally, so the exception comes from a resumed step inside Frame
        // and not from the start call.
        co_yield Ref<System::Object>();
        quorax::Throw(quorax::New<System::NullReferenceException>());
    }
}

TEST_F(Coroutines, AStepThatRaisesNamesItsRunnerAndEnds)
{
    LogCapture log;
    ScriptTest::Enumerator routine = RaisesOnItsSecondStep();
    // Started from an enumerator object and not by name, so the message can name no method and
    // says "an enumerator", along with the game object and the script class.
    StartCoroutineFromEnumerator(*m_Behaviour, reinterpret_cast<ScriptingObjectPtr>(routine.Get()));
    EXPECT_EQ(log.Count("The coroutine from an enumerator of Host (Waiter) raised and ends."), 0);
    Frame();
    // The exception stops at the coroutine: Frame returns normally, and one message is logged.
    EXPECT_EQ(log.Count("The coroutine from an enumerator of Host (Waiter) raised and ends."), 1);
    Frame();
    EXPECT_EQ(log.Count("The coroutine from an enumerator of Host (Waiter) raised and ends."), 1) << "it ran no further";
}

// Null here does not mean failure. The method exists and has run, but its result is no enumerator,
// so there is no coroutine to hand back.
TEST_F(Coroutines, AMethodThatReturnsNoEnumeratorIsCalledAndAnswersNull)
{
    EXPECT_EQ(StartCoroutineByName(*m_Behaviour, "Plain", nullptr), nullptr);
    EXPECT_EQ(ScriptTest::Trace(), (Strings{"0:Plain"}));
}

TEST_F(Coroutines, ANewRecordHoldsNothingAndItsSettersFillOneSlotEach)
{
    Coroutine fresh;
    EXPECT_EQ(fresh.next, nullptr);
    EXPECT_EQ(fresh.previous, nullptr);
    EXPECT_FALSE(fresh.enumerator.IsHeld());
    EXPECT_EQ(fresh.enumerator.kind, ScriptingGCHandle::kNone);
    EXPECT_TRUE(fresh.method.IsNull() && fresh.moveNext.IsNull() && fresh.current.IsNull());
    EXPECT_EQ(fresh.done, 0);
    EXPECT_EQ(fresh.nested, 0);
    // Supplies two distinct addresses to stand for methods. They are compared and never called.
    int methods[2];
    fresh.SetMoveNext(reinterpret_cast<ScriptingMethodPtr>(&methods[0]), 7);
    EXPECT_EQ(fresh.moveNext, (ScriptingMethod{reinterpret_cast<ScriptingMethodPtr>(&methods[0]), 7}));
    EXPECT_TRUE(fresh.current.IsNull());
    fresh.SetCurrent(reinterpret_cast<ScriptingMethodPtr>(&methods[1]), 1);
    EXPECT_EQ(fresh.current, (ScriptingMethod{reinterpret_cast<ScriptingMethodPtr>(&methods[1]), 1}));
    // Setting current must leave the moveNext slot as it was, its number included.
    EXPECT_EQ(fresh.moveNext.second, 7u);

    // A started coroutine holds its enumerator's own MoveNext and get_Current.
    m_Yields.assign({nullptr});
    ScriptTest::Waiter::s_Yields = &m_Yields;
    Coroutine* started = GetNativeCoroutine(StartCoroutineByName(*m_Behaviour, "Yielding", nullptr));
    ASSERT_NE(started, nullptr);
    const ScriptingObjectPtr enumerator = started->enumerator.Resolve();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(started->moveNext, ScriptingObjectGetVirtualMethod(enumerator, common.iEnumerator_MoveNext));
    EXPECT_EQ(started->current, ScriptingObjectGetVirtualMethod(enumerator, common.iEnumerator_get_Current));
    // Two empty slots would also pass the equality checks above if the lookups found nothing, so
    // the methods are checked to be really there.
    EXPECT_TRUE(started->moveNext && started->current);
}

TEST_F(Coroutines, TheRecordLivesWhileAManagedCoroutineRefersToIt)
{
    // Finalisers left over from earlier coroutines could free records later and upset the counts,
    // so they are run before the starting value is taken.
    SettleFinalizers();
    const int before = GetLiveCoroutineRecordCount();
    m_Yields.assign({nullptr});
    ScriptTest::Waiter::s_Yields = &m_Yields;
    // Started by the engine (as Start and messages are): no managed coroutine refers to it.
    Coroutine* unwrapped = CallMethodOrStartCoroutine(*m_Behaviour, FindMethodInHierarchy(m_Behaviour->GetClass(), "Yielding", kSearchInstanceOnly), nullptr);
    ASSERT_NE(unwrapped, nullptr);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1);
    Frame();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before) << "freed at its end";

    ScriptingObjectPtr managed = StartYielding({nullptr});
    // Fetched before the frame ends the coroutine. The count after that frame shows that the
    // record is kept.
    Coroutine* record = GetNativeCoroutine(managed);
    Frame();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1);
    // Having ended, the coroutine is off the behaviour's list, so only the managed coroutine's
    // hold keeps the record alive.
    EXPECT_TRUE(m_Behaviour->GetCoroutineList().IsEmptyHead());
    ASSERT_NE(record, nullptr);
    FinalizeManagedCoroutine(managed);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "posted, not run on the finaliser's thread";
    QuoraxDrainMainThreadReleases();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

// The reverse of the order above: the managed hold goes first and the running coroutine keeps the
// record until its last step. After the finaliser the managed object no longer leads to the
// record, so the test relies on the counts.
TEST_F(Coroutines, AFinaliserBeforeTheEndLeavesTheRecordToTheEnd)
{
    SettleFinalizers();
    const int before = GetLiveCoroutineRecordCount();
    ScriptingObjectPtr managed = StartYielding({nullptr});
    FinalizeManagedCoroutine(managed);
    QuoraxDrainMainThreadReleases();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "still running";
    Frame();
    EXPECT_EQ(Count("0:step 1"), 1);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
}

// Sets up one wait on time, one on a coroutine and one on an operation. Stopping has to undo each
// where it is registered, or a later frame or completion would reach a coroutine that has ended.
TEST_F(Coroutines, StopAllCoroutinesFreesWaitsOfEveryKind)
{
    SettleFinalizers();
    const int before = GetLiveCoroutineRecordCount();
    TestOperation* operation = new TestOperation;
    ScriptingObjectPtr awaited = StartYielding({Seconds(100.0f)});
    ScriptingObjectPtr onCoroutine = StartWaitFor(awaited);
    ScriptingObjectPtr onOperation = StartWaitFor(ManagedOperation(operation));
    StopAllCoroutines(*m_Behaviour);
    EXPECT_TRUE(m_Behaviour->GetCoroutineList().IsEmptyHead());
    // With the callback gone, completing the operation later could not resume the stopped
    // coroutine.
    EXPECT_FALSE(operation->HasCompletionCallback());
    EXPECT_EQ(operation->GetReferenceCount(), 2) << "the test's and the handle's";
    EXPECT_EQ(m_Delayed->GetRecordCount(), 0);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 3) << "ended, kept for their managed coroutines";
    for (ScriptingObjectPtr managed : {awaited, onCoroutine, onOperation})
    {
        // Read before the finaliser step, which clears the pointer that leads to the record.
        EXPECT_EQ(GetNativeCoroutine(managed)->done, 1);
        FinalizeManagedCoroutine(managed);
    }
    QuoraxDrainMainThreadReleases();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
    operation->Release();
}

TEST_F(Coroutines, AFreedBehaviourLeavesItsWaitsToCleanUp)
{
    // Freed without deactivation (as unloading does): nothing stops the coroutines first.
    ManagedBehaviour* loose = CreateTestObject<ManagedBehaviour>();
    // The script class gives the behaviour its managed instance, and the coroutine methods are
    // looked up on that class.
    loose->SetScriptClass(Script<ScriptTest::Waiter>());
    ASSERT_TRUE(loose->HasInstance());
    // Starts as the engine does, without a managed coroutine, so the records have no second holder
    // and are freed as soon as their waits are cleaned up.
    auto start = [&](const char* name, ScriptingObjectPtr argument) {
        return CallMethodOrStartCoroutine(*loose, FindMethodInHierarchy(loose->GetClass(), name, kSearchInstanceOnly), argument);
    };
    SettleFinalizers();
    const int before = GetLiveCoroutineRecordCount();
    TestOperation* operation = new TestOperation;
    m_Yields.assign({nullptr});
    ScriptTest::Waiter::s_Yields = &m_Yields;
    ASSERT_NE(start("Yielding", nullptr), nullptr);
    ASSERT_NE(start("WaitFor", ManagedOperation(operation)), nullptr);
    ASSERT_EQ(GetLiveCoroutineRecordCount(), before + 2);

    DeleteObjectInternal(loose);
    // The frame wait comes due here, finds its behaviour gone and frees its record without running
    // a step. That takes the count from before + 2 to before + 1.
    Frame();
    EXPECT_EQ(Count("0:step 1"), 0);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before + 1) << "the one waiting on the operation";
    operation->m_Done = true;
    // The operation's callback is still registered after the deletion. Invoking it frees the last
    // record and gives back the coroutine's reference, but resumes nothing.
    operation->InvokeCompletionCallback();
    EXPECT_EQ(Count("0:waited"), 0);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), before);
    EXPECT_EQ(operation->GetReferenceCount(), 2) << "the test's and the handle's";
    operation->Release();
}

}  // namespace coroutine_tests
