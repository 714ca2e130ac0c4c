// The delayed-call manager on a time manager the test drives: order of equal times, the
// masks of the player-loop phases, records scheduled, repeated or cancelled during a walk,
// the clocks the modes choose, objects that went away, clearing at destruction, and
// records whose time is NaN.
#include <gtest/gtest.h>

#include <math.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace delayed_call_manager_tests
{

namespace
{
double s_Now = 0;
double TestClock() { return s_Now; }

// What ran, in order: a probe's name for its call, name + " cleanup" for its clean-up.
std::vector<std::string> s_Trace;

// The user data of a record: its name, what its call answers and does.
struct Probe
{
    explicit Probe(const char* probeName) : name(probeName) {}

    std::string name;
    int result = 0;
    std::function<void(Object*)> action;
    std::function<void()> onCleanup;
    int calls = 0;
    int cleanups = 0;
};

int CallProbe(Object* object, void* userData)
{
    Probe* probe = static_cast<Probe*>(userData);
    ++probe->calls;
    s_Trace.push_back(probe->name);
    if (probe->action)
        probe->action(object);
    return probe->result;
}

// A second and third call function, for the cancels that tell calls apart.
int OtherCallProbe(Object* object, void* userData) { return CallProbe(object, userData); }
int ThirdCallProbe(Object* object, void* userData) { return CallProbe(object, userData); }

void CleanupProbe(void* userData)
{
    Probe* probe = static_cast<Probe*>(userData);
    ++probe->cleanups;
    s_Trace.push_back(probe->name + " cleanup");
    if (probe->onCleanup)
        probe->onCleanup();
}

bool SameProbe(void* userData, void* matchData) { return userData == matchData; }

int DestroyTarget(Object* object, void*)
{
    DeleteObjectInternal(object);
    return 0;
}

const float kNaN = nanf("");

class DelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Trace.clear();
        s_Now = 500.0;
        TimeManager::SetRealTimeFunction(&TestClock);
        m_Time = CreateTestObject<TimeManager>();
        ASSERT_NE(m_Time, nullptr);
        m_Time->Reset();
        m_Time->ResetClocks(true);
        m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
        SetGameManager(kTimeManagerSlot, m_Time);

        m_Manager = CreateTestObject<DelayedCallManager>();
        ASSERT_NE(m_Manager, nullptr);
        m_PreviousManager = GetGameManagerIfExists(kDelayedCallManagerSlot);
        SetGameManager(kDelayedCallManagerSlot, m_Manager);

        m_Target = CreateTestObject<ObjectsTestNamed>();
        m_Other = CreateTestObject<ObjectsTestNamed>();
        // Past the first two frames after a reset (no advance, then a nominal step): from
        // here on the frame clock follows the test clock.
        Frame(0.02);
        Frame(0.02);
    }

    void TearDown() override
    {
        if (m_Manager != nullptr)
            DeleteObjectInternal(m_Manager);
        SetGameManager(kDelayedCallManagerSlot, m_PreviousManager);
        DeleteObjectInternal(m_Time);
        SetGameManager(kTimeManagerSlot, m_PreviousTime);
        TimeManager::SetRealTimeFunction(nullptr);
        if (m_Target != nullptr)
            DeleteObjectInternal(m_Target);
        DeleteObjectInternal(m_Other);
    }

    // One frame that took seconds.
    void Frame(double seconds)
    {
        s_Now += seconds;
        m_Time->Update();
    }

    void Schedule(Probe& probe, float delay, int mode, float rate = 0.0f, Object* target = nullptr,
                  DelayedCallFunction call = &CallProbe)
    {
        m_Manager->Schedule(call, (target != nullptr ? target : m_Target)->GetInstanceID(), &probe, &CleanupProbe,
                            delay, mode, rate);
    }

    // Probes live as long as the fixture, so that records still pending when the manager
    // is destroyed clean up valid user data.
    Probe& NewProbe(const char* name) { return m_Probes.emplace_back(name); }

    bool Has(Probe& probe, DelayedCallFunction call = &CallProbe, Object* target = nullptr)
    {
        return m_Manager->HasCall((target != nullptr ? target : m_Target)->GetInstanceID(), call, &SameProbe, &probe);
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Manager = nullptr;
    Object* m_Target = nullptr;
    Object* m_Other = nullptr;
    GameManager* m_PreviousTime = nullptr;
    GameManager* m_PreviousManager = nullptr;
    std::deque<Probe> m_Probes;
};

typedef std::vector<std::string> Trace;
}  // namespace

// [SECTION] Order and masks
TEST_F(DelayedCallTest, DueRecordsRunInTimeOrderAndEqualTimesInSchedulingOrder)
{
    Probe& a = NewProbe("a");
    Probe& b = NewProbe("b");
    Probe& c = NewProbe("c");
    Probe& d = NewProbe("d");
    Probe& late = NewProbe("late");
    Schedule(a, 0.1f, kDelayedCallFrame);
    Schedule(b, 0.05f, kDelayedCallFrame);
    Schedule(c, 0.1f, kDelayedCallFrame);
    Schedule(late, 0.5f, kDelayedCallFrame);
    Schedule(d, 0.1f, kDelayedCallFrame);

    Frame(0.2);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"b", "a", "c", "d"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 1);

    Frame(0.2);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace.size(), 4u);
    Frame(0.2);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace.back(), "late");
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
}

TEST_F(DelayedCallTest, ARecordRunsOnlyInAWalkWhoseMaskSharesABit)
{
    Probe& fixed = NewProbe("fixed");
    Probe& end = NewProbe("end");
    Schedule(fixed, 0.0f, kDelayedCallFixedStep);
    Schedule(end, -1.0f, kDelayedCallEndOfFrame);
    for (int mask : {kDelayedCallEarlyFrame, kDelayedCallFrame, kDelayedCallAfterLevelLoad})
        m_Manager->Update(mask);
    EXPECT_TRUE(s_Trace.empty());
    EXPECT_EQ(m_Manager->GetRecordCount(), 2);

    m_Manager->Update(kDelayedCallEndOfFrame);
    EXPECT_EQ(s_Trace, (Trace{"end"}));
    m_Manager->Update(kDelayedCallFixedStep | kDelayedCallEarlyFrame);
    EXPECT_EQ(s_Trace, (Trace{"end", "fixed"}));
}

// A script's first Start: mode 7, delay -10, due in whichever of the early frame phase,
// the next fixed step or the after-Update phase comes first.
TEST_F(DelayedCallTest, AStartRecordRunsInTheFirstWalkOfMaskFourOneOrTwo)
{
    for (int mask : {kDelayedCallEarlyFrame, kDelayedCallFixedStep, kDelayedCallFrame})
    {
        SCOPED_TRACE(mask);
        Probe& start = NewProbe("start");
        Schedule(start, -10.0f, kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallEarlyFrame);
        m_Manager->Update(kDelayedCallEndOfFrame);
        m_Manager->Update(kDelayedCallAfterLevelLoad);
        EXPECT_EQ(start.calls, 0);
        m_Manager->Update(mask);
        EXPECT_EQ(start.calls, 1);
        m_Manager->Update(kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallEarlyFrame);
        EXPECT_EQ(start.calls, 1);
        EXPECT_EQ(m_Manager->GetRecordCount(), 0);
    }
}

// The clock a delay counts from: bit 1 the fixed-step time, bit 2 the frame time, both
// the smaller, neither the current time (the fixed-step time during a fixed step).
TEST_F(DelayedCallTest, TheModeChoosesTheClockTheDelayCountsFrom)
{
    // The frame clock runs 0.5 s ahead of the fixed clock, which has not stepped yet.
    Frame(0.25);
    Frame(0.25);
    const double frameTime = m_Time->GetDynamicState().time;
    const double fixedTime = m_Time->GetFixedState().time;
    ASSERT_GT(frameTime - fixedTime, 0.5);

    struct Case
    {
        int mode;
        bool inFixedStep;
        bool dueAtOnce;  // with a delay of 0.3 s
    };
    const Case cases[] = {
        {kDelayedCallFixedStep, false, true},
        {kDelayedCallFrame, false, false},
        {kDelayedCallFixedStep | kDelayedCallFrame, false, true},
        {kDelayedCallEarlyFrame, false, false},  // the current time: the frame clock
        {kDelayedCallEarlyFrame, true, true},    // the current time: the fixed clock
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.inFixedStep);
        if (c.inFixedStep)
        {
            ASSERT_TRUE(m_Time->AdvanceFixedClock());  // the first fixed step does not advance
        }
        Probe& probe = NewProbe("probe");
        Schedule(probe, 0.3f, c.mode);
        while (m_Time->IsInFixedStep())
            m_Time->AdvanceFixedClock();  // back on the frame clock, which Update compares with
        m_Manager->Update(0x7F);
        EXPECT_EQ(probe.calls, c.dueAtOnce ? 1 : 0);
        m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, nullptr, nullptr);
    }
}

// [SECTION] Records made, repeated and cancelled during a walk
TEST_F(DelayedCallTest, ARecordScheduledDuringAWalkRunsOnlyInTheNextMatchingWalk)
{
    Probe& inner = NewProbe("inner");
    Probe& outer = NewProbe("outer");
    outer.action = [&](Object*) { Schedule(inner, 0.0f, kDelayedCallFrame); };
    Schedule(outer, 0.0f, kDelayedCallFrame);

    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"outer"}));
    m_Manager->Update(kDelayedCallEarlyFrame);
    EXPECT_EQ(inner.calls, 0);
    m_Manager->Update(kDelayedCallFrame);  // same frame, same time
    EXPECT_EQ(s_Trace, (Trace{"outer", "inner"}));
}

TEST_F(DelayedCallTest, ARateBelowTheFrameTimeRunsSeveralTimesInOneWalk)
{
    Probe& repeating = NewProbe("repeating");
    Schedule(repeating, 0.0f, kDelayedCallFrame, 0.05f);
    Probe& between = NewProbe("between");
    Schedule(between, 0.12f, kDelayedCallFrame);

    Frame(0.22);  // due at 0, 0.05, 0.10, 0.15, 0.20 (rate as a float: slightly more)
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"repeating", "repeating", "repeating", "between", "repeating", "repeating"}));
    EXPECT_EQ(repeating.cleanups, 0);
    EXPECT_EQ(m_Manager->GetRecordCount(), 1);

    Frame(0.05);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(repeating.calls, 6);
    EXPECT_TRUE(Has(repeating));
}

// A coroutine waiting for a web request polls with mode 10 (frame, not before the next
// frame) and rate -1: once per frame, however many walks of mask 2 the frame has.
TEST_F(DelayedCallTest, APollingRecordRunsAtMostOncePerFrame)
{
    Probe& poll = NewProbe("poll");
    Schedule(poll, 0.0f, kDelayedCallFrame | kDelayedCallNotBeforeNextFrame, -1.0f);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(poll.calls, 0);  // not in the frame it was scheduled in

    for (int frame = 1; frame <= 3; ++frame)
    {
        Frame(0.016);
        m_Manager->Update(kDelayedCallFrame);  // after Update
        m_Manager->Update(kDelayedCallFrame);  // after LateUpdate
        EXPECT_EQ(poll.calls, frame);
    }
    EXPECT_EQ(poll.cleanups, 0);
}

// A rate that cannot move the due time (far below its precision) would meet the same
// record again and again within one walk; it runs once per walk instead.
TEST_F(DelayedCallTest, ARateTooSmallToMoveTheTimeRunsOncePerWalk)
{
    Probe& tiny = NewProbe("tiny");
    Schedule(tiny, 0.0f, kDelayedCallFrame, 1e-30f);
    Probe& after = NewProbe("after");
    Schedule(after, 0.0f, kDelayedCallFrame);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"tiny", "after"}));
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(tiny.calls, 2);
}

TEST_F(DelayedCallTest, CancellingTheRecordUnderTheCursorLetsTheWalkGoOn)
{
    Probe& a = NewProbe("a");
    Probe& b = NewProbe("b");
    Probe& c = NewProbe("c");
    a.action = [&](Object*) { m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, &SameProbe, &b); };
    Schedule(a, 0.0f, kDelayedCallFrame);
    Schedule(b, 0.0f, kDelayedCallFrame);
    Schedule(c, 0.0f, kDelayedCallFrame);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"a", "b cleanup", "c"}));
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
}

TEST_F(DelayedCallTest, ACallMayCancelItselfLaterRecordsAndScheduleAgain)
{
    Probe& self = NewProbe("self");
    Probe& again = NewProbe("again");
    Probe& repeating = NewProbe("repeating");
    // A repeating record cancelling its own next run, and a call scheduling a fresh one.
    repeating.action = [&](Object*) { m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, &SameProbe, &repeating); };
    self.action = [&](Object*) { Schedule(again, 0.0f, kDelayedCallFrame); };
    Schedule(repeating, 0.0f, kDelayedCallFrame, 0.001f);
    Schedule(self, 0.0f, kDelayedCallFrame);
    Frame(0.1);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"repeating", "repeating cleanup", "self"}));
    EXPECT_TRUE(Has(again));
    EXPECT_FALSE(Has(repeating));
}

TEST_F(DelayedCallTest, CancelMatchesObjectCallAndUserData)
{
    Probe& a = NewProbe("a");
    Probe& b = NewProbe("b");
    Probe& other = NewProbe("other");
    Probe& otherCall = NewProbe("otherCall");
    Schedule(a, 5.0f, kDelayedCallFrame);
    Schedule(b, 1.0f, kDelayedCallFrame);
    Schedule(other, 1.0f, kDelayedCallFrame, 0.0f, m_Other);
    Schedule(otherCall, 1.0f, kDelayedCallFrame, 0.0f, nullptr, &OtherCallProbe);

    EXPECT_TRUE(Has(a));
    EXPECT_TRUE(m_Manager->HasCall(m_Target->GetInstanceID(), &CallProbe, nullptr, nullptr));
    EXPECT_FALSE(Has(other));  // that probe is for the other object
    EXPECT_FALSE(Has(otherCall));

    m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, &SameProbe, &a);
    EXPECT_EQ(s_Trace, (Trace{"a cleanup"}));
    EXPECT_FALSE(Has(a));
    EXPECT_TRUE(Has(b));

    // Without a match function: every record of that object and call, in time order.
    Probe& c = NewProbe("c");
    Schedule(c, 0.5f, kDelayedCallFrame);
    m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, nullptr, nullptr);
    EXPECT_EQ(s_Trace, (Trace{"a cleanup", "c cleanup", "b cleanup"}));
    EXPECT_TRUE(Has(other, &CallProbe, m_Other));
    EXPECT_TRUE(Has(otherCall, &OtherCallProbe));
}

TEST_F(DelayedCallTest, CancelEitherTakesBothCallsOfTheObjectOnly)
{
    Probe& first = NewProbe("first");
    Probe& second = NewProbe("second");
    Probe& third = NewProbe("third");
    Probe& elsewhere = NewProbe("elsewhere");
    Schedule(first, 1.0f, kDelayedCallFrame, 0.0f, nullptr, &CallProbe);
    Schedule(second, 2.0f, kDelayedCallFrame, 0.0f, nullptr, &OtherCallProbe);
    Schedule(third, 3.0f, kDelayedCallFrame, 0.0f, nullptr, &ThirdCallProbe);
    Schedule(elsewhere, 1.0f, kDelayedCallFrame, 0.0f, m_Other, &CallProbe);
    m_Manager->CancelEither(m_Target->GetInstanceID(), &CallProbe, &OtherCallProbe);
    EXPECT_EQ(s_Trace, (Trace{"first cleanup", "second cleanup"}));
    EXPECT_TRUE(Has(third, &ThirdCallProbe));
    EXPECT_TRUE(Has(elsewhere, &CallProbe, m_Other));
}

// A clean-up that cancels another matching record: each record is cleaned up once.
TEST_F(DelayedCallTest, ACleanupThatCancelsDuringACancelIsSafe)
{
    Probe& a = NewProbe("a");
    Probe& b = NewProbe("b");
    Probe& c = NewProbe("c");
    Probe& nested = NewProbe("nested");
    nested.onCleanup = [&] { m_Manager->CancelEither(m_Target->GetInstanceID(), &CallProbe, &OtherCallProbe); };
    Schedule(a, 1.0f, kDelayedCallFrame);
    Schedule(nested, 1.5f, kDelayedCallFrame);
    Schedule(b, 2.0f, kDelayedCallFrame, 0.0f, nullptr, &OtherCallProbe);
    Schedule(c, 3.0f, kDelayedCallFrame);
    m_Manager->CancelEither(m_Target->GetInstanceID(), &CallProbe, &ThirdCallProbe);
    EXPECT_EQ(s_Trace, (Trace{"a cleanup", "nested cleanup", "b cleanup", "c cleanup"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
}

// [SECTION] Calls, clean-ups and objects that went away
TEST_F(DelayedCallTest, TheCleanupFollowsACallThatAnswersOne)
{
    Probe& keeps = NewProbe("keeps");
    Probe& releases = NewProbe("releases");
    releases.result = 1;
    keeps.result = 2;
    Schedule(keeps, 0.0f, kDelayedCallFrame);
    Schedule(releases, 0.0f, kDelayedCallFrame);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"keeps", "releases", "releases cleanup"}));
}

TEST_F(DelayedCallTest, ARecordOfADestroyedObjectGoesWithItsCleanupAtTheFirstMatchingWalk)
{
    Probe& gone = NewProbe("gone");
    Probe& stays = NewProbe("stays");
    Schedule(gone, 0.0f, kDelayedCallFrame);
    Schedule(stays, 0.0f, kDelayedCallFrame, 0.0f, m_Other);
    DeleteObjectInternal(m_Target);
    m_Target = nullptr;

    m_Manager->Update(kDelayedCallEndOfFrame);
    EXPECT_TRUE(s_Trace.empty());
    EXPECT_EQ(m_Manager->GetRecordCount(), 2);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(s_Trace, (Trace{"gone cleanup", "stays"}));
    EXPECT_EQ(gone.calls, 0);
}

TEST_F(DelayedCallTest, ClearAllCallsRecordsWithBitSixtyFourAndOnlyCleansUpTheOthers)
{
    Probe& atClear = NewProbe("atClear");
    Probe& plain = NewProbe("plain");
    Probe& orphan = NewProbe("orphan");
    Probe& nan = NewProbe("nan");
    Schedule(plain, 1.0f, kDelayedCallFrame);
    Schedule(atClear, 2.0f, kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallRunAtClear);
    Schedule(nan, kNaN, kDelayedCallFrame | kDelayedCallRunAtClear);
    Schedule(orphan, 0.5f, kDelayedCallFrame | kDelayedCallRunAtClear, 0.0f, m_Other);
    DeleteObjectInternal(m_Other);
    m_Other = CreateTestObject<ObjectsTestNamed>();

    m_Manager->ClearAll();
    EXPECT_EQ(s_Trace, (Trace{"orphan cleanup", "plain cleanup", "atClear", "atClear cleanup", "nan", "nan cleanup"}));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
    m_Manager->Update(0x7F);
    EXPECT_EQ(s_Trace.size(), 6u);
}

// A delayed destruction pending when the manager goes away destroys its object at once;
// the object's other record, cancelled by that destruction's consequences or not, is
// cleaned up exactly once.
TEST_F(DelayedCallTest, DestroyingTheManagerRunsPendingDestructionsAtOnce)
{
    Probe& later = NewProbe("later");
    Schedule(later, 10.0f, kDelayedCallFrame);
    const InstanceID target = m_Target->GetInstanceID();
    m_Manager->Schedule(&DestroyTarget, target, nullptr, nullptr, 5.0f,
                        kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallRunAtClear, 0.0f);
    EXPECT_EQ(&GetDelayedCallManager(), m_Manager);

    DeleteObjectInternal(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(Object::IDToPointer(target), nullptr);
    m_Target = nullptr;
    EXPECT_EQ(later.calls, 0);
    EXPECT_EQ(later.cleanups, 1);
    EXPECT_EQ(GetGameManagerIfExists(kDelayedCallManagerSlot), nullptr);
}

TEST_F(DelayedCallTest, ACallDuringClearAllMayCancelARecordStillWaiting)
{
    Probe& first = NewProbe("first");
    Probe& second = NewProbe("second");
    first.action = [&](Object*) { m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, &SameProbe, &second); };
    Schedule(first, 1.0f, kDelayedCallFrame | kDelayedCallRunAtClear);
    Schedule(second, 2.0f, kDelayedCallFrame | kDelayedCallRunAtClear);
    m_Manager->ClearAll();
    EXPECT_EQ(s_Trace, (Trace{"first", "second cleanup", "first cleanup"}));
    EXPECT_EQ(second.cleanups, 1);
}

// [SECTION] NaN times
TEST_F(DelayedCallTest, ANaNRecordNeverRunsHoldsBackNothingAndIsCancellable)
{
    Probe& nan = NewProbe("nan");
    Probe& due = NewProbe("due");
    Schedule(nan, kNaN, kDelayedCallFrame | kDelayedCallEarlyFrame);
    Schedule(due, 0.0f, kDelayedCallFrame);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(0.3);
        m_Manager->Update(0x7F);
    }
    EXPECT_EQ(s_Trace, (Trace{"due"}));
    EXPECT_TRUE(Has(nan));
    EXPECT_EQ(m_Manager->GetRecordCount(), 1);

    m_Manager->Cancel(m_Target->GetInstanceID(), &CallProbe, &SameProbe, &nan);
    EXPECT_EQ(s_Trace, (Trace{"due", "nan cleanup"}));
    EXPECT_FALSE(Has(nan));
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
}

TEST_F(DelayedCallTest, ARepeatingRecordWhoseNextTimeIsNaNRunsOnceAndWaitsForCancel)
{
    Probe& nanRate = NewProbe("nanRate");
    Schedule(nanRate, 0.0f, kDelayedCallFrame, kNaN);
    m_Manager->Update(kDelayedCallFrame);
    Frame(1.0);
    m_Manager->Update(kDelayedCallFrame);
    EXPECT_EQ(nanRate.calls, 1);
    EXPECT_TRUE(Has(nanRate));

    m_Manager->CancelEither(m_Target->GetInstanceID(), &CallProbe, &OtherCallProbe);
    EXPECT_EQ(nanRate.cleanups, 1);
    EXPECT_EQ(m_Manager->GetRecordCount(), 0);
}

// [SECTION] Stored form
TEST_F(DelayedCallTest, TheManagerStoresNothingOfItsOwn)
{
    TypeTree tree;
    GenerateTypeTree(*m_Manager, tree);
    EXPECT_EQ(std::string(DumpTypeTree(tree).c_str()), "DelayedCallManager Base size=0 flags=0x0\n");
}

}  // namespace delayed_call_manager_tests
