// Events and their runtime listeners: the snapshot rule, re-entrant invocations, removal,
// null listeners, the argument checks of the typed calls, boxing and allocation.
#include "Managed/Api/Tests/EventTestSupport.h"

#include "Managed/Api/ApiTexts.h"

namespace event_tests
{

using namespace event_test;
using api_test::Raised;
using api_test::RaisedMessage;
using api_test::Utf8;

namespace
{
    using IntAction = MorvaAction<int32_t>;

    // A control's state as a game component forwards it with its instant flag.
    enum class ControlState : int32_t
    {
        Normal = 0,
        Pressed = 2,
    };
    QUORAX_ENUM(ControlState, "", "ControlState")

    Ref<IntAction> Recorder(const char* name)
    {
        // The lambda keeps the pointer, not a copy of the text, so name has to outlive the
        // listener; the tests here pass string literals. Each call makes a new delegate, so two
        // Recorder results with the same name are still different listeners.
        return IntAction::Create([name](int32_t v) { Record(std::string(name) + "(" + std::to_string(v) + ")"); });
    }

    // A call of the test's own kind: keeps every first argument it was given.
    class KeepingCall final : public ListenerCall
    {
        QUORAX_CLASS(KeepingCall, "", "KeepingCall", ListenerCall)

    public:
        KeepingCall() { m_Seen = New<System::Collections::Generic::List<Ref<System::Object>>>(); }
        // Slot 0 is read without a length check, so the array passed in needs at least one
        // element. The list stores the reference itself, which lets a test compare boxes by
        // identity later.
        void Invoke(Ref<ObjectArray> args) override { m_Seen->Add(args->at(0)); }
        // Answers false for any target and method, so a removal that asks this call never matches
        // it.
        bool Find(Ref<System::Object>, MethodRef) override { return false; }
        Ref<System::Object> Seen(int32_t i) { return m_Seen->get_Item(i); }

    private:
        Ref<System::Collections::Generic::List<Ref<System::Object>>> m_Seen;
    };

    // A call of the test's own kind that only reads its number: the event must box for it.
    class ReadingCall final : public ListenerCall
    {
        QUORAX_CLASS(ReadingCall, "", "ReadingCall", ListenerCall)

    public:
        void Invoke(Ref<ObjectArray> args) override { s_Sum += Unbox<int32_t>(args->at(0)); }
        bool Find(Ref<System::Object>, MethodRef) override { return false; }
        // Shared by all instances and kept between passes, so a test sets it to 0 after its
        // warm-up call and before it counts.
        static inline int64_t s_Sum = 0;
    };
}

QUORAX_REGISTER_TYPE(ControlState, "Assembly-CSharp.dll");

QUORAX_REGISTER(KeepingCall, "Assembly-CSharp.dll")
{
    QUORAX_FIELD(m_Seen, QUORAX_PRIVATE);
}

QUORAX_REGISTER_TYPE(ReadingCall, "Assembly-CSharp.dll");

TEST_F(EventTest, RuntimeListenersRunInTheOrderOfAdding)
{
    Ref<MorvaEvent<int32_t>> e = New<MorvaEvent<int32_t>>();
    e->AddListener(Recorder("a"));
    e->AddListener(Recorder("b"));
    e->Invoke(3);
    EXPECT_EQ((std::vector<std::string>{ "a(3)", "b(3)" }), Calls());
}

TEST_F(EventTest, AListenerAddedDuringAPassWaitsAndARemovedOneStillRunsInThatPass)
{
    Ref<MorvaEvent<int32_t>> e = New<MorvaEvent<int32_t>>();
    Ref<IntAction> late = Recorder("late");
    Ref<IntAction> removed = Recorder("removed");
    // The changer is added first, so its edits happen while the pass still has the removed
    // listener ahead of it.
    e->AddListener(IntAction::Create([e, late, removed](int32_t v) {
        Record("changer(" + std::to_string(v) + ")");
        // Only the first value changes the list. Without the guard the second pass would add the
        // late listener once more.
        if (v == 1)
        {
            e->AddListener(late);
            e->RemoveListener(removed);
        }
    }));
    e->AddListener(removed);
    e->Invoke(1);
    e->Invoke(2);
    // Pass 1 works on the snapshot [changer, removed], so the removed listener still records 1 and
    // the late one doesn't. Pass 2 rebuilds to [changer, late].
    EXPECT_EQ((std::vector<std::string>{ "changer(1)", "removed(1)", "changer(2)", "late(2)" }), Calls());
}

TEST_F(EventTest, AReentrantInvocationAfterAChangeRebuildsTheSnapshotTheOuterPassGoesOnWith)
{
    Ref<MorvaEvent<int32_t>> e = New<MorvaEvent<int32_t>>();
    Ref<IntAction> added = Recorder("c");
    e->AddListener(IntAction::Create([e, added](int32_t v) {
        Record("a(" + std::to_string(v) + ")");
        // Ends the recursion: the inner call arrives with 2 and neither adds nor invokes again.
        if (v == 1)
        {
            // The addition marks the list, so the nested Invoke that follows rebuilds the snapshot
            // while the outer pass still stands at index 0.
            e->AddListener(added);
            e->Invoke(2);
        }
    }));
    e->AddListener(Recorder("b"));
    e->Invoke(1);
    // The inner pass walks [a, b, c]; the outer one goes on at index 1 of that same snapshot,
    // and every call takes the array's current value.
    EXPECT_EQ((std::vector<std::string>{ "a(1)", "a(2)", "b(2)", "c(2)", "b(2)", "c(2)" }), Calls());
}

TEST_F(EventTest, AReentrantInvocationOverwritesTheValueTheOuterPassPassesOn)
{
    Ref<MorvaEvent<int32_t>> e = New<MorvaEvent<int32_t>>();
    e->AddListener(IntAction::Create([e](int32_t v) {
        Record("a(" + std::to_string(v) + ")");
        // No listener is added or removed here, so the last value alone shows the overwriting: the
        // outer pass gave 1 to the first listener, but by the time it reaches b the shared value
        // is 2, hence b(2) twice.
        if (v == 1)
            e->Invoke(2);
    }));
    e->AddListener(Recorder("b"));
    e->Invoke(1);
    EXPECT_EQ((std::vector<std::string>{ "a(1)", "a(2)", "b(2)", "b(2)" }), Calls());
}

TEST_F(EventTest, RemoveListenerTakesEveryMatchingCallAndMarksTheRebuildEvenWithoutOne)
{
    Ref<ProbeEvent> e = New<ProbeEvent>();
    Ref<ListenerScript> script = NewScript();
    // Three separate delegates over the same script and method; the list keeps duplicates, so one
    // Invoke runs OnCount three times.
    for (int i = 0; i < 3; ++i)
        e->AddListener(IntAction::Bind<&ListenerScript::OnCount>(script));
    e->AddListener(Recorder("other"));
    e->Invoke(1);
    EXPECT_FALSE(e->NeedsRebuild());

    // A fresh delegate equals none of the added ones, so no call goes away, yet the mark is set.
    // The next pass confirms it by recording all four listeners again.
    e->RemoveListener(Recorder("never added"));
    EXPECT_TRUE(e->NeedsRebuild());
    e->Invoke(2);
    EXPECT_FALSE(e->NeedsRebuild());

    // This delegate is new as well, but it matches by target and method and not by identity. A
    // single removal takes all three bound calls, which leaves only other(3) in the last pass.
    e->RemoveListener(IntAction::Bind<&ListenerScript::OnCount>(script));
    e->Invoke(3);
    EXPECT_EQ((std::vector<std::string>{ "OnCount(1)", "OnCount(1)", "OnCount(1)", "other(1)", "OnCount(2)", "OnCount(2)", "OnCount(2)",
                                         "other(2)", "other(3)" }),
              Calls());
    Raised<System::NullReferenceException>([&] { e->RemoveListener(nullptr); });
}

TEST_F(EventTest, TheCallListMarksEveryChangeAndClearsTheMarkWhenItRebuilds)
{
    Ref<ListenerCallList> list = New<ListenerCallList>();
    // A new list starts out marked although it is empty; the first Invoke clears the mark.
    EXPECT_TRUE(list->get_NeedsRebuild());
    list->Invoke(ObjectArray::New(1));
    EXPECT_FALSE(list->get_NeedsRebuild());
    // Each round makes one kind of change, sees the mark, then invokes to clear it, so the next
    // round starts from an unmarked list and can't pass on an old mark.
    for (int change = 0; change < 4; ++change)
    {
        switch (change)
        {
            case 0: list->AddRuntimeCall(New<KeepingCall>()); break;
            case 1: list->AddPersistentCall(New<KeepingCall>()); break;
            case 2: list->RemoveRuntimeCalls(nullptr, nullptr); break;  // matches nothing
            case 3: list->ClearPersistentCalls(); break;
        }
        EXPECT_TRUE(list->get_NeedsRebuild()) << change;
        // One slot is the least that works here, because the KeepingCalls added in the earlier
        // rounds read slot 0.
        list->Invoke(ObjectArray::New(1));
        EXPECT_FALSE(list->get_NeedsRebuild()) << change;
    }
}

TEST_F(EventTest, ANullListenerRaisesAtItsTurnAndStopsThePass)
{
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    e->AddListener(MorvaAction<>::Create([] { Record("first"); }));
    // Adding null is accepted quietly; the exception comes only when a pass reaches that entry.
    e->AddListener(nullptr);
    e->AddListener(MorvaAction<>::Create([] { Record("third"); }));
    Raised<System::NullReferenceException>([&] { e->Invoke(); });
    // The null entry stays in the list after the first failure, so the second pass fails at the
    // same place. The first listener therefore runs twice and the third never runs.
    Raised<System::NullReferenceException>([&] { e->Invoke(); });
    EXPECT_EQ((std::vector<std::string>{ "first", "first" }), Calls());
}

TEST_F(EventTest, AListenerOnADestroyedScriptIsSkipped)
{
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    Ref<ListenerScript> script = NewScript();
    e->AddListener(MorvaAction<>::Bind<&ListenerScript::OnPong>(script));
    e->AddListener(MorvaAction<>::Create([] { Record("lambda"); }));
    e->Invoke();
    // The listener isn't removed from the event. Its call stays in the list and is passed over
    // without an exception, so the second pass goes on to the lambda.
    Engine().Destroy(script);
    e->Invoke();
    EXPECT_EQ((std::vector<std::string>{ "OnPong()", "lambda", "lambda" }), Calls());
}

TEST_F(EventTest, TwoArgumentEventsPassBothValues)
{
    Ref<MorvaEvent<int32_t, bool>> e = New<MorvaEvent<int32_t, bool>>();
    e->AddListener(MorvaAction<int32_t, bool>::Create([](int32_t state, bool instant) {
        Record("state(" + std::to_string(state) + "," + Text(instant) + ")");
    }));
    e->Invoke(2, true);
    Ref<MorvaEvent<Ref<System::String>, Ref<System::Object>>> texts = New<MorvaEvent<Ref<System::String>, Ref<System::Object>>>();
    texts->AddListener(MorvaAction<Ref<System::String>, Ref<System::Object>>::Create(
        [](Ref<System::String> a, Ref<System::Object> b) { Record(Utf8(a) + "," + Text(b)); }));
    texts->Invoke(QUORAX_STR("seat"), nullptr);
    Ref<MorvaEvent<ControlState, bool>> transitions = New<MorvaEvent<ControlState, bool>>();
    transitions->AddListener(MorvaAction<ControlState, bool>::Create([](ControlState state, bool instant) {
        Record("transition(" + std::to_string((int32_t)state) + "," + Text(instant) + ")");
    }));
    transitions->Invoke(ControlState::Pressed, false);
    EXPECT_EQ((std::vector<std::string>{ "state(2,true)", "seat,null", "transition(2,false)" }), Calls());

    // The enumeration's box is no box of its underlying type: the type check names both.
    Ref<DelegateCall<ControlState, bool>> call =
        New<DelegateCall<ControlState, bool>>(MorvaAction<ControlState, bool>::Create([](ControlState, bool) { Record("unexpected"); }));
    // The array has the right length and its second slot the right type, so only the boxed int32_t
    // in slot 0 can cause the exception, although its value 2 equals ControlState::Pressed.
    Ref<ObjectArray> wrong = ObjectArray::New(2);
    wrong->at(0) = Box(int32_t(2));
    wrong->at(1) = Box(true);
    Raised<System::ArgumentException>([&] { call->Invoke(wrong); });
    // The count still stands at the three entries from above, so the listener didn't run before
    // the check raised.
    EXPECT_EQ(3u, Calls().size());
}

TEST_F(EventTest, TheEventNamesItsClass)
{
    Ref<MorvaEvent<bool>> toggled = New<MorvaEvent<bool>>();
    const std::string name = "MorvaEngine.Events.MorvaEvent`1[System.Boolean]";
    EXPECT_EQ(name, Utf8(Cast<System::String>(GetField(toggled, TypeOf<MorvaEventBase>(), "m_EventTypeName"))));
    // The event's text is the plain object text, a space and the stored type name. The qualified
    // call reaches the base ToString past the event's own override.
    EXPECT_EQ(Utf8(toggled.Get()->QuoraxObject::ToString()) + " " + name, Utf8(toggled->ToString()));

    // A class deriving from an event is named by what the serializer writes and reads.
    Ref<ProbeEvent> probe = New<ProbeEvent>();
    EXPECT_EQ("ProbeEvent ProbeEvent", Utf8(probe->ToString()));
    // The name is read from the field again after the serialization callback, which has to leave
    // the same text there that ToString showed.
    probe->OnBeforeSerialize();
    EXPECT_EQ("ProbeEvent", Utf8(Cast<System::String>(GetField(probe, TypeOf<MorvaEventBase>(), "m_EventTypeName"))));
}

// [SECTION] The typed calls' checks, in order: size, type, liveness, null value.
namespace
{
    enum class Argument
    {
        Null,
        Number,
        Text,
    };
    enum class Outcome
    {
        // Skipped means that Invoke returns without raising and without running the listener. It
        // differs from Called only in what the script records.
        SizeError,
        TypeError,
        NullReference,
        Skipped,
        Called,
    };
    struct CheckCase
    {
        // The name becomes part of the test's name, the argument fills every slot of an array of
        // the given length, and the target is destroyed only after the call has been made.
        const char* name;
        int32_t length;
        Argument argument;
        bool targetDestroyed;
        Outcome outcome;
    };
    // Rows that break several rules at once fix the order of the checks. The first has a wrong
    // length, a wrong type and a dead target and must report the length; the third shows type
    // before liveness. Null passes the type check, so the fifth row is skipped for its dead
    // target, and only a live target turns null into an exception.
    const CheckCase kCheckCases[] = {
        { "WrongLengthBeforeAnythingElse", 2, Argument::Text, true, Outcome::SizeError },
        { "WrongLengthOfALiveTarget", 0, Argument::Number, false, Outcome::SizeError },
        { "WrongTypeEvenForADestroyedTarget", 1, Argument::Text, true, Outcome::TypeError },
        { "WrongTypeOfALiveTarget", 1, Argument::Text, false, Outcome::TypeError },
        { "NullValueOfADestroyedTargetIsQuiet", 1, Argument::Null, true, Outcome::Skipped },
        { "NullValueOfALiveTargetRaises", 1, Argument::Null, false, Outcome::NullReference },
        { "ANumberForADestroyedTarget", 1, Argument::Number, true, Outcome::Skipped },
        { "ANumberForALiveTarget", 1, Argument::Number, false, Outcome::Called },
    };

    class DelegateCallChecks : public EventTest, public ::testing::WithParamInterface<CheckCase>
    {
    };
}

TEST_P(DelegateCallChecks, RunInOrder)
{
    const CheckCase& c = GetParam();
    Ref<ListenerScript> script = NewScript();
    MethodRef method = TypeOf<ListenerScript>()->GetMethod(QUORAX_STR("OnCount"));
    // Made while the script is alive, so the destroyed rows test the check in Invoke and not the
    // one in the constructor.
    Ref<DelegateCall<int32_t>> call = New<DelegateCall<int32_t>>(script, method);
    if (c.targetDestroyed)
        Engine().Destroy(script);
    Ref<ObjectArray> args = ObjectArray::New(c.length);
    // With length 0 nothing is filled in; with length 2 both slots hold the same argument, so the
    // extra slot is the only thing wrong with the size.
    for (int32_t i = 0; i < c.length; ++i)
        args->at(i) = c.argument == Argument::Number ? Box(5) : (c.argument == Argument::Text ? Ref<System::Object>(QUORAX_STR("five")) : nullptr);
    switch (c.outcome)
    {
        case Outcome::SizeError:
            EXPECT_EQ(Utf8(MorvaEngine::ApiTexts::ListenerArgumentCount()), RaisedMessage<System::ArgumentException>([&] { call->Invoke(args); }));
            break;
        case Outcome::TypeError:
            EXPECT_EQ("The argument of type System.String cannot be passed where the listener takes System.Int32.",
                      RaisedMessage<System::ArgumentException>([&] { call->Invoke(args); }));
            break;
        case Outcome::NullReference:
            Raised<System::NullReferenceException>([&] { call->Invoke(args); });
            break;
        // Both outcomes return normally here; the comparison of the recorded calls at the end
        // tells them apart.
        case Outcome::Skipped:
        case Outcome::Called:
            call->Invoke(args);
            break;
    }
    // Also covers the raising rows: an exception that came only after the listener had run would
    // leave OnCount in the list.
    EXPECT_EQ(c.outcome == Outcome::Called ? std::vector<std::string>{ "OnCount(5)" } : std::vector<std::string>{}, Calls());
}

// GoogleTest needs each generated name to be unique and free of spaces and punctuation, which a
// new row's name has to keep to.
INSTANTIATE_TEST_SUITE_P(EventTest, DelegateCallChecks, ::testing::ValuesIn(kCheckCases),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(EventTest, ACallMadeFromAMethodThatDoesNotFitRaises)
{
    Ref<ListenerScript> script = NewScript();
    // These checks belong to construction: the exception comes before there is a call to invoke. A
    // null target, a null method and a method with another parameter type are tried in turn.
    Raised<System::ArgumentNullException>([&] { New<DelegateCall<int32_t>>(nullptr, TypeOf<ListenerScript>()->GetMethod(QUORAX_STR("OnCount"))); });
    Raised<System::ArgumentNullException>([&] { New<DelegateCall<int32_t>>(script, nullptr); });
    Raised<System::ArgumentException>([&] { New<DelegateCall<int32_t>>(script, TypeOf<ListenerScript>()->GetMethod(QUORAX_STR("OnToggle"))); });
}

TEST_F(EventTest, FixedArgumentCallsPassTheirOwnValue)
{
    Ref<ListenerScript> script = NewScript();
    Ref<System::Type> type = TypeOf<ListenerScript>();
    // The stored value is null and so is the argument array. Neither raises, because the call
    // never needs the event's arguments and null is a valid string argument.
    New<FixedArgumentCall<Ref<System::String>>>(script, type->GetMethod(QUORAX_STR("OnText")), nullptr)->Invoke(nullptr);
    // An array of three would fail the size check of a DelegateCall with one parameter; here it is
    // ignored and the stored 7 is passed.
    New<FixedArgumentCall<int32_t>>(script, type->GetMethod(QUORAX_STR("OnCount")), 7)->Invoke(ObjectArray::New(3));
    New<FixedArgumentCall<bool>>(script, type->GetMethod(QUORAX_STR("OnToggle")), true)->Invoke(nullptr);
    EXPECT_EQ((std::vector<std::string>{ "OnText(null)", "OnCount(7)", "OnToggle(true)" }), Calls());
}

TEST_F(EventTest, AValueTypeEventBoxesOncePerInvocation)
{
    Ref<ProbeEvent> e = New<ProbeEvent>();
    Ref<KeepingCall> first = New<KeepingCall>();
    Ref<KeepingCall> second = New<KeepingCall>();
    e->Attach(first);
    e->Attach(second);
    // Both calls receive the value through the event's array. Seen(0) belongs to this pass and
    // Seen(1) to the next.
    e->Invoke(1);
    e->Invoke(2);
    EXPECT_TRUE(ReferenceEquals(first->Seen(0), second->Seen(0))) << "one box for every call of a pass";
    EXPECT_FALSE(ReferenceEquals(first->Seen(0), first->Seen(1))) << "a new box for each invocation";
    EXPECT_EQ(2, Unbox<int32_t>(second->Seen(1)));
}

TEST_F(EventTest, RepeatedInvocationsOfAnUnchangedEventAllocateNothing)
{
    Ref<ListenerScript> script = NewScript();
    Ref<MorvaEvent<>> e = New<MorvaEvent<>>();
    Store(e, MakeStoredListener(script, "OnPing", ListenerArgumentMode::NoArgument));
    // Static, so the lambda needs no capture; it keeps its value if the test is repeated in one
    // process, which is why it is set to 0 separately.
    static int32_t s_Count;
    s_Count = 0;
    e->AddListener(MorvaAction<>::Create([] { ++s_Count; }));
    e->Invoke();  // binds and builds the snapshot
    Calls().clear();
    // Room is taken ahead of the measured loop, which adds 10000 entries, so the vector doesn't
    // have to grow while the bytes are counted.
    Calls().reserve(20001);

    constexpr int kInvocations = 10000;
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kInvocations; ++i)
        e->Invoke();
    const uint64_t unchanged = QuoraxGCGetAllocatedBytes() - before;
    // The extra one is the warm-up call. The recorded calls were cleared after it, so their count
    // has no such extra.
    EXPECT_EQ(kInvocations + 1, s_Count);
    EXPECT_EQ((size_t)kInvocations, Calls().size());

    // The same count sees an event that boxes its argument at every invocation: a call of
    // another kind asks for the array.
    Ref<ProbeEvent> numbers = New<ProbeEvent>();
    numbers->Attach(New<ReadingCall>());
    numbers->Invoke(0);
    // Reset after the warm-up, so the sum covers exactly the values of the measured loop.
    ReadingCall::s_Sum = 0;
    const uint64_t boxingBefore = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kInvocations; ++i)
        numbers->Invoke(i);
    const uint64_t boxing = QuoraxGCGetAllocatedBytes() - boxingBefore;

    // The values 0 to 9999 add up to 10000 * 9999 / 2 = 49995000, which shows that each box
    // carried its own number.
    EXPECT_EQ((int64_t)kInvocations * (kInvocations - 1) / 2, ReadingCall::s_Sum);
    // At least 160000 bytes have to show up for 10000 boxes. Without this control the next check
    // would also pass with a counter that never moves.
    EXPECT_GE(boxing, (uint64_t)kInvocations * 16) << "the count sees small objects";
    EXPECT_LT(unchanged, (uint64_t)kInvocations) << "less than one byte per invocation";
}

TEST_F(EventTest, AWarmFloatEventPassesItsValueToTypedCallsWithoutBoxing)
{
    // A stored listener taking the event's value, one with a stored value, a runtime listener.
    Ref<ListenerScript> script = NewScript();
    Ref<MorvaEvent<float>> e = New<MorvaEvent<float>>();
    Store(e, MakeStoredListener(script, "OnScale", ListenerArgumentMode::UseEventArguments));
    StoredArguments stored;
    stored.floatValue = 0.25f;
    Store(e, MakeStoredListener(script, "OnScale", ListenerArgumentMode::FloatArgument, stored));
    static double s_Sum;
    s_Sum = 0;
    e->AddListener(MorvaAction<float>::Create([](float v) { s_Sum += v; }));
    e->Invoke(0.5f);  // binds and builds the snapshot
    // The stored listeners run in the order they were stored. The second ignores the event's 0.5
    // and passes its own 0.25.
    EXPECT_EQ((std::vector<std::string>{ "OnScale(0.500000)", "OnScale(0.250000)" }), Calls());
    Calls().clear();
    Calls().reserve(2 * 1000 + 1);

    constexpr int kInvocations = 1000;
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kInvocations; ++i)
        e->Invoke((float)i);
    EXPECT_EQ(0u, QuoraxGCGetAllocatedBytes() - before);
    // The warm-up adds 0.5 and the loop 0 to 999, together 499500.5. All these values are exact in
    // float and double, so comparing for equality is sound.
    EXPECT_EQ(0.5 + (double)kInvocations * (kInvocations - 1) / 2, s_Sum);
    // Asserts instead of expecting, because the next lines index into the list.
    ASSERT_EQ((size_t)(2 * kInvocations), Calls().size());
    // Every invocation adds two entries, the event's value and then the stored one, so of the 2000
    // entries index 1998 is the last event value and 1999 the last stored one.
    EXPECT_EQ("OnScale(999.000000)", Calls()[2 * kInvocations - 2]);
    EXPECT_EQ("OnScale(0.250000)", Calls()[2 * kInvocations - 1]);
}

TEST_F(EventTest, AReferenceEventsArrayHoldsItsLatestArgumentEvenForTypedCallsOnly)
{
    // What the array holds stays reachable through the event's registered fields.
    using Texts = MorvaEvent<Ref<System::String>>;
    Ref<Texts> e = New<Texts>();
    e->AddListener(MorvaAction<Ref<System::String>>::Create([](Ref<System::String> v) { Record(Utf8(v)); }));
    Ref<System::String> text = QUORAX_STR("seat");
    e->Invoke(text);
    // Reads the field straight from the event after the pass: the array isn't cleared when Invoke
    // returns.
    Ref<ObjectArray> array = Cast<ObjectArray>(GetField(e, TypeOf<Texts>(), "m_InvokeArray"));
    // The only listener is a typed one, which doesn't need the array, and still the slot holds the
    // very string that was passed.
    EXPECT_TRUE(ReferenceEquals(array->at(0), text));
    EXPECT_EQ((std::vector<std::string>{ "seat" }), Calls());
}

}  // namespace event_tests
