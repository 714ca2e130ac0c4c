// Delegates: binding, invocation order, combination and removal, equality, reflection-made
// delegates, and the event field under concurrent add and remove.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Delegate.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace delegate_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Delegate;

namespace delegate_test
{
    class Recorder;

    // DelegateType takes the class itself as a parameter, so its Bind and Create return
    // Ref<Notify> with a typed Invoke, while MulticastDelegate is the untyped side that Combine
    // and Remove work on.
    class Notify final : public System::MulticastDelegate, public DelegateType<Notify, void(int32_t)>
    {
        QUORAX_CLASS(Notify, "ClassLibraryTests", "Notify", System::MulticastDelegate)
    };
    // The same signature, another type.
    class OtherNotify final : public System::MulticastDelegate, public DelegateType<OtherNotify, void(int32_t)>
    {
        QUORAX_CLASS(OtherNotify, "ClassLibraryTests", "OtherNotify", System::MulticastDelegate)
    };
    // Has a reference parameter and a result, which Notify lacks: it shows whose result a combined
    // call returns and how reference types may differ when binding.
    class Describe final : public System::MulticastDelegate, public DelegateType<Describe, Ref<QuoraxString>(Ref<QuoraxString>)>
    {
        QUORAX_CLASS(Describe, "ClassLibraryTests", "Describe", System::MulticastDelegate)
    };

    // Appends "<name><value>;" to a shared log for each call.
    class Recorder : public System::Object
    {
        QUORAX_CLASS(Recorder, "ClassLibraryTests", "Recorder", System::Object)

    public:
        // Both pointers are kept as they are, without a copy, so the name and the log must outlive
        // each call made through this object.
        Recorder(const char* name, std::string* log) : m_Name(name), m_Log(log) {}
        void OnValue(int32_t value) { *m_Log += std::string(m_Name) + std::to_string(value) + ";"; }
        void OnOther(int32_t value) { *m_Log += std::string(m_Name) + "other" + std::to_string(value) + ";"; }
        // The word "base" in the log would show that the override in LoudRecorder was not reached.
        virtual void OnVirtual(int32_t value) { *m_Log += std::string(m_Name) + "base" + std::to_string(value) + ";"; }
        // Left out of the registration below on purpose of the test that asks for the record of
        // such a member.
        void Unregistered(int32_t) {}
        Ref<QuoraxString> Echo(Ref<QuoraxString> text) { return text; }
        // Takes any Object, so it can serve a delegate whose parameter is a string.
        Ref<QuoraxString> Greet(Ref<System::Object> who) { return QuoraxString::Concat(Str("hi "), who->ToString()); }
        int32_t Twice(int32_t value) { return value * 2; }
        static void Static(int32_t value) { s_Sum += value; }
        // The qualified name is needed: inside the class, plain Throw finds this member and not
        // the function of the namespace.
        void Throw(int32_t) { quorax::Throw(New<System::InvalidOperationException>(Str("handler failed"))); }

        // Shared by all tests, so a test sets it to 0 before it counts.
        static inline int32_t s_Sum = 0;

    private:
        const char* m_Name;
        std::string* m_Log;
    };

    class LoudRecorder final : public Recorder
    {
        QUORAX_CLASS(LoudRecorder, "ClassLibraryTests", "LoudRecorder", Recorder)

    public:
        // Value 2 is logged as "200", so the log shows which version ran.
        void OnVirtual(int32_t value) override { Recorder::OnValue(value * 100); }
    };

    // An object with an event field, as a managed class declares one.
    class Publisher final : public System::Object
    {
        QUORAX_CLASS(Publisher, "ClassLibraryTests", "Publisher", System::Object)

    public:
        Event<Notify> m_Changed;
    };
}

using namespace delegate_test;

// Invoke is registered by name so that engine code holding just the object can find and call it.
QUORAX_REGISTER(delegate_test::Notify, "ClassLibraryTests.dll")
{
    QUORAX_METHOD(Invoke);
}
QUORAX_REGISTER(delegate_test::OtherNotify, "ClassLibraryTests.dll")
{
    QUORAX_METHOD(Invoke);
}
QUORAX_REGISTER(delegate_test::Describe, "ClassLibraryTests.dll")
{
    QUORAX_METHOD(Invoke);
}
// Lists the methods that a lookup by name can find. Unregistered and Throw are missing and can be
// bound from C++ only.
QUORAX_REGISTER(delegate_test::Recorder, "ClassLibraryTests.dll")
{
    QUORAX_METHOD(OnValue);
    QUORAX_METHOD(OnOther);
    QUORAX_METHOD(OnVirtual);
    QUORAX_METHOD(Echo);
    QUORAX_METHOD(Greet);
    QUORAX_METHOD(Twice);
    QUORAX_METHOD(Static);
}
QUORAX_REGISTER(delegate_test::Publisher, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(m_Changed);
}

namespace
{
    class DelegateTest : public ::testing::Test
    {
    protected:
        // The fixture lives in engine memory, which the collector does not scan: its
        // references are statics.
        void SetUp() override
        {
            a = New<Recorder>("a", &log);
            b = New<Recorder>("b", &log);
            c = New<Recorder>("c", &log);
        }
        // The references are static and would keep the recorders alive with a pointer to the log
        // of a fixture that is gone.
        void TearDown() override { a = b = c = nullptr; }

        std::string log;
        static inline Ref<Recorder> a, b, c;

        // Makes a new delegate on each call, so tests that compare or remove the result rely on
        // equal target and method, not on the same object.
        Ref<Notify> On(const Ref<Recorder>& r) { return Notify::Bind<&Recorder::OnValue>(r); }
        template<class... D>
        Ref<Notify> Chain(const D&... parts)
        {
            // Starts as null, which Combine accepts, so the first part needs no special case. The
            // fold over the comma runs from left to right, and so the parts are called in argument
            // order.
            Ref<Delegate> all;
            ((all = Delegate::Combine(all, parts)), ...);
            return Cast<Notify>(all);
        }
    };

    TEST_F(DelegateTest, BoundMembersStaticFunctionsAndLambdasAreCalled)
    {
        On(a)->Invoke(1);
        // Bind names the base member and gets a reference of the base type, yet the call is
        // virtual: 2 * 100 gives "d200".
        Notify::Bind<&Recorder::OnVirtual>(Ref<Recorder>(New<LoudRecorder>("d", &log)))->Invoke(2);  // the override runs
        Recorder::s_Sum = 0;
        Notify::Bind<&Recorder::Static>()->Invoke(5);
        Ref<Recorder> captured = b;
        // The lambda holds its own copy of the reference and adds one, so Invoke(3) logs "b4".
        Notify::Create([captured](int32_t v) { captured->OnValue(v + 1); })->Invoke(3);
        EXPECT_EQ(log, "a1;d200;b4;");
        EXPECT_EQ(Recorder::s_Sum, 5);
        using Doubler = System::Func<int32_t, int32_t>;
        EXPECT_EQ(Doubler::Bind<&Recorder::Twice>(a)->Invoke(21), 42);
    }

    TEST_F(DelegateTest, CombinedDelegatesRunInCombinationOrderAndAnswerTheLast)
    {
        // A part that is itself a chain is flattened: b, (a, c), b becomes one list of four.
        Ref<Notify> all = Chain(On(b), Chain(On(a), On(c)), On(b));
        all->Invoke(7);
        EXPECT_EQ(log, "b7;a7;c7;b7;");
        Ref<System::DelegateArray> list = all->GetInvocationList();
        ASSERT_EQ(list->get_Length(), 4);
        // Index 1 holds the first method of the nested chain, which proves the list is flat.
        EXPECT_EQ(list->data()[1]->get_Target().GetObject(), a.GetObject());
        EXPECT_EQ(all->get_Target().GetObject(), b.GetObject());  // the last method's

        Ref<Describe> first = Describe::Create([](Ref<QuoraxString>) { return Str("first"); });
        Ref<Describe> echo = Describe::Bind<&Recorder::Echo>(a);
        // Both run, but the result of the first is dropped and the caller gets what the last one
        // returns.
        EXPECT_EQ(Utf8(Cast<Describe>(Delegate::Combine(first, echo))->Invoke(Str("last"))), "last");
        // With one side null, the other comes back as the same object, without a new delegate.
        EXPECT_TRUE(ReferenceEquals(Delegate::Combine(first, Ref<Delegate>()), first));
        EXPECT_EQ(Delegate::Combine(Ref<Delegate>(), Ref<Delegate>()).Get(), nullptr);
    }

    TEST_F(DelegateTest, AnExceptionStopsTheRemainingMethods)
    {
        Ref<Notify> all = Chain(On(a), Notify::Bind<&Recorder::Throw>(b), On(c));
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { all->Invoke(1); }), "handler failed");
        // Throw writes nothing to the log, and c after it is not reached, so only the entry of a
        // remains.
        EXPECT_EQ(log, "a1;");
    }

    TEST_F(DelegateTest, RemoveTakesTheLastMatchingRun)
    {
        struct Case
        {
            const char* name;
            std::vector<char> source, value;
            const char* expected;  // what the rest logs, or "" for null
        };
        // Each row removes one list from another. In a b c a b the run a b occurs at positions 0
        // and 3; the later one goes and a b c is left.
        const Case cases[] = {
            { "last of two runs", { 'a', 'b', 'c', 'a', 'b' }, { 'a', 'b' }, "a0;b0;c0;" },
            { "single from the end", { 'a', 'b', 'a' }, { 'a' }, "a0;b0;" },
            { "inner run", { 'a', 'b', 'c' }, { 'b' }, "a0;c0;" },
            { "everything", { 'a', 'b' }, { 'a', 'b' }, "" },
            { "to one left", { 'a', 'b' }, { 'a' }, "b0;" },
        };
        for (const Case& test : cases)
        {
            auto make = [&](const std::vector<char>& names) {
                Ref<Delegate> d;
                for (char n : names)
                    d = Delegate::Combine(d, On(n == 'a' ? a : n == 'b' ? b : c));  // fresh delegates every time
                return d;
            };
            log.clear();
            // When nothing is left, Remove returns null, so there is nothing to invoke and the log
            // stays empty, as the "" of that row expects.
            Ref<Notify> rest = Cast<Notify>(Delegate::Remove(make(test.source), make(test.value)));
            if (rest.Get() != nullptr)
                rest->Invoke(0);
            EXPECT_EQ(log, test.expected) << test.name;
        }
    }

    TEST_F(DelegateTest, RemoveOfSomethingAbsentAnswersTheSource)
    {
        Ref<Notify> ab = Chain(On(a), On(b));
        // If nothing matches, the source itself comes back, not a copy. A value list has to occur
        // as one run in the same order, so b a is not found in a b.
        EXPECT_TRUE(ReferenceEquals(Delegate::Remove(ab, On(c)), ab));
        EXPECT_TRUE(ReferenceEquals(Delegate::Remove(ab, Chain(On(b), On(a))), ab));  // order matters
        EXPECT_TRUE(ReferenceEquals(Delegate::Remove(ab, Notify::Bind<&Recorder::OnOther>(a)), ab));
        EXPECT_EQ(Delegate::Remove(Ref<Delegate>(), ab).Get(), nullptr);
        Ref<Notify> twice = Chain(On(a), On(b), On(a));
        // RemoveAll takes every match: a b a loses both a and leaves b, where Remove would leave a
        // b.
        Cast<Notify>(Delegate::RemoveAll(twice, On(a)))->Invoke(9);
        EXPECT_EQ(log, "b9;");
    }

    TEST_F(DelegateTest, EqualityComparesClassTargetsAndMethods)
    {
        EXPECT_TRUE(On(a) == On(a));
        EXPECT_TRUE(On(a)->Equals(On(a)));
        EXPECT_EQ(On(a)->GetHashCode(), On(a)->GetHashCode());
        EXPECT_FALSE(On(a) == On(b));
        EXPECT_FALSE(On(a) == Notify::Bind<&Recorder::OnOther>(a));
        // Target and method are the same here, so the class of the delegate alone makes the two
        // unequal.
        EXPECT_FALSE(On(a)->Equals(OtherNotify::Bind<&Recorder::OnValue>(a)));
        EXPECT_TRUE(Chain(On(a), On(b)) == Chain(On(a), On(b)));
        EXPECT_FALSE(Chain(On(a), On(b)) == Chain(On(b), On(a)));
        // Lists of different length are unequal even though both end in the same method.
        EXPECT_FALSE(Chain(On(a), On(b)) == On(b));
        EXPECT_TRUE(Ref<Notify>() == nullptr);
        EXPECT_FALSE(On(a) == nullptr);

        // Each closure is its own target; a lambda that captures nothing has none.
        auto captureless = [](int32_t) {};
        EXPECT_TRUE(Notify::Create(captureless) == Notify::Create(captureless));
        EXPECT_EQ(Notify::Create(captureless)->get_Target().Get(), nullptr);
        Ref<Recorder> r = a;
        auto capturing = [r](int32_t v) { r->OnValue(v); };
        Ref<Notify> once = Notify::Create(capturing);
        // Two delegates made from one capturing lambda differ, as each Create makes a new closure
        // object. To remove such a handler later, keep the delegate that was added.
        EXPECT_FALSE(once == Notify::Create(capturing));
        EXPECT_TRUE(once == once);
        // What is left after the removal equals a freshly bound b, because bound members compare
        // by value.
        EXPECT_TRUE(Delegate::Remove(Chain(On(b), once), once) == On(b));
    }

    TEST_F(DelegateTest, MisuseRaises)
    {
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Delegate::Combine(On(a), OtherNotify::Bind<&Recorder::OnValue>(a)); }),
                  "Delegates must be of the same type.");
        Raised<System::ArgumentException>([&] { Delegate::Remove(On(a), OtherNotify::Bind<&Recorder::OnValue>(a)); });
        // The null target is refused when the delegate is made, not at the first call.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Notify::Bind<&Recorder::OnValue>(Ref<Recorder>()); }),
                  "Delegate to an instance method cannot have null 'this'.");
    }

    TEST_F(DelegateTest, BoundMethodsReportTheirRecords)
    {
        EXPECT_EQ(Utf8(On(a)->get_Method()->get_Name()), "OnValue");
        // The record is the one that a lookup by name with one parameter finds, so native and
        // reflected code agree on the method.
        EXPECT_EQ(On(a)->Method(), QuoraxClassGetMethodFromName(ClassOf<Recorder>(), "OnValue", 1));
        EXPECT_TRUE(On(a)->get_Method()->Equals(TypeOf<Recorder>()->GetMethod(Str("OnValue"))));
        // A member nobody registered still has a name and a class.
        Ref<Notify> plain = Notify::Bind<&Recorder::Unregistered>(a);
        EXPECT_EQ(Utf8(plain->get_Method()->get_Name()), "Unregistered");
        // The record made for an unregistered member still points to the class that declares it.
        EXPECT_EQ(plain->Method()->klass, ClassOf<Recorder>());
        EXPECT_EQ(Utf8(Notify::Bind<&Recorder::Static>()->get_Method()->get_Name()), "Static");
    }

    TEST_F(DelegateTest, DelegateClassesAsTheMetadataShowsThem)
    {
        const QuoraxImage* corlib = QuoraxGetCorlib();
        const QuoraxClass* delegate = QuoraxClassFromName(corlib, "System", "Delegate");
        const QuoraxClass* multicast = QuoraxClassFromName(corlib, "System", "MulticastDelegate");
        ASSERT_TRUE(delegate != nullptr && multicast != nullptr);
        EXPECT_TRUE(QuoraxClassIsAbstract(delegate));
        EXPECT_TRUE(QuoraxClassIsAbstract(multicast));
        EXPECT_FALSE(QuoraxClassIsAbstract(ClassOf<Notify>()));  // a delegate type can be made
        EXPECT_EQ(QuoraxClassGetParent(ClassOf<Notify>()), multicast);
        // The form without arguments is an ordinary class: no arity suffix in its name and no
        // generic instance. The others carry the number of type arguments after a backtick.
        EXPECT_EQ(QuoraxClassFromName(corlib, "System", "Action"), ClassOf<System::Action<>>());
        EXPECT_FALSE(QuoraxClassIsGenericInstance(ClassOf<System::Action<>>()));
        EXPECT_STREQ(QuoraxClassGetName(TypeOf<System::Action<int32_t, Ref<QuoraxString>>>()->Class()), "Action`2");
        // The result type counts as an argument, so a Func without parameters still has one.
        EXPECT_STREQ(QuoraxClassGetName(TypeOf<System::Func<int32_t>>()->Class()), "Func`1");
        EXPECT_EQ(QuoraxClassGetGenericArgumentCount(TypeOf<System::Func<Ref<QuoraxString>, bool>>()->Class()), 2);
        // DelegateType adds no data, so every delegate class here keeps the layout of its base.
        EXPECT_EQ(sizeof(Notify), sizeof(System::MulticastDelegate));
    }

    // Engine code invokes a delegate through its registered Invoke, by name.
    TEST_F(DelegateTest, TheEngineInvokesThroughTheRegisteredInvoke)
    {
        Ref<Notify> all = Chain(On(a), On(b));
        const MethodInfo* invoke = QuoraxClassGetMethodFromName(all->QuoraxGetClass(), "Invoke", 1);
        ASSERT_NE(invoke, nullptr);
        int32_t value = 6;
        // A value type argument is passed as a pointer to the value, so value must stay alive
        // during the call.
        void* arguments[] = { &value };
        QuoraxObject* exception = nullptr;
        // A managed exception comes back through the last parameter instead of leaving the call,
        // which is why the second call checks the pointer.
        QuoraxRuntimeInvoke(invoke, all.GetObject(), arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(log, "a6;b6;");
        Ref<Notify> failing = Notify::Bind<&Recorder::Throw>(a);
        // The method was looked up on another object, but it belongs to the class Notify, so it
        // works for this instance too.
        QuoraxRuntimeInvoke(invoke, failing.GetObject(), arguments, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(Utf8(Ref<System::Exception>::FromObject(exception)->get_Message()), "handler failed");
    }

    TEST_F(DelegateTest, CreateDelegateBindsReflectedMethods)
    {
        Ref<System::Type> notify = TypeOf<Notify>();
        Ref<System::Reflection::MethodInfo> onValue = TypeOf<Recorder>()->GetMethod(Str("OnValue"));
        Ref<Notify> made = Cast<Notify>(Delegate::CreateDelegate(notify, a, onValue));
        made->Invoke(4);
        EXPECT_EQ(log, "a4;");
        // Reflection and Bind lead to equal delegates, so a handler added one way can be removed
        // the other way.
        EXPECT_TRUE(made == On(a));  // the same target and method as one bound in C++
        EXPECT_TRUE(Delegate::Remove(Chain(On(b), On(a)), made) == On(b));

        // Virtual methods dispatch on the target; static ones take no target.
        Ref<System::Reflection::MethodInfo> onVirtual = TypeOf<Recorder>()->GetMethod(Str("OnVirtual"));
        // The method record comes from Recorder while the target is a LoudRecorder. The log entry
        // e300 shows the override ran.
        Cast<Notify>(Delegate::CreateDelegate(notify, Ref<System::Object>(New<LoudRecorder>("e", &log)), onVirtual))->Invoke(3);
        EXPECT_EQ(log, "a4;e300;");
        Recorder::s_Sum = 0;
        // The overload without a target is the one for static methods; the same call with an
        // instance method raises, as the next test shows.
        Cast<Notify>(Delegate::CreateDelegate(notify, TypeOf<Recorder>()->GetMethod(Str("Static"))))->Invoke(8);
        EXPECT_EQ(Recorder::s_Sum, 8);

        // Reference parameters are contravariant, results pass through.
        Ref<Describe> greet = Cast<Describe>(Delegate::CreateDelegate(TypeOf<Describe>(), a, TypeOf<Recorder>()->GetMethod(Str("Greet"))));
        EXPECT_EQ(Utf8(greet->Invoke(Str("you"))), "hi you");
    }

    TEST_F(DelegateTest, CreateDelegateRejectsWhatCannotBind)
    {
        Ref<System::Type> notify = TypeOf<Notify>();
        auto method = [](const char* name) { return TypeOf<Recorder>()->GetMethod(Str(name)); };
        const std::string bindFailure =
            "Cannot bind to the target method because its signature or security transparency is not compatible with that of the delegate type.";
        // Echo wants a reference where Notify passes an int32_t. Twice, below, has the right
        // parameter but returns a value where Notify returns none.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Delegate::CreateDelegate(notify, a, method("Echo")); }), bindFailure);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Delegate::CreateDelegate(notify, a, method("Twice")); }), bindFailure);
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Delegate::CreateDelegate(notify, Ref<System::Object>(), method("OnValue")); }),
                  "Delegate to an instance method cannot have null 'this'.");
        // The method fits the delegate type, but a string is no Recorder and can't be its target.
        Raised<System::ArgumentException>([&] { Delegate::CreateDelegate(notify, Ref<System::Object>(Str("not a recorder")), method("OnValue")); });
        Raised<System::ArgumentException>([&] { Delegate::CreateDelegate(notify, method("OnValue")); });
        // The first argument must be a delegate class, and Recorder is an ordinary one.
        Raised<System::ArgumentException>([&] { Delegate::CreateDelegate(TypeOf<Recorder>(), a, method("OnValue")); });
        Raised<System::ArgumentNullException>([&] { Delegate::CreateDelegate(notify, a, Ref<System::Reflection::MethodInfo>()); });
    }

    TEST_F(DelegateTest, ClosuresKeepWhatTheyCapture)
    {
        int32_t seen = 0;
        QuoraxGCHandle handle = kQuoraxGCHandleNone;
        RunAttached([&] {
            Ref<System::Object> box = Box(41);
            // The box is held by the closure and the closure by the handle. seen is captured by
            // reference, which works because the delegate runs before this test returns.
            handle = QuoraxGCHandleNew(Notify::Create([box, &seen](int32_t v) { seen = Unbox<int32_t>(box) + v; }).GetObject(), false);
        });
        // If the collector didn't follow the captures, the box could be gone by now and the sum of
        // 41 + 1 below would be wrong.
        CollectAll();
        Ref<Notify>::FromObject(QuoraxGCHandleGetTarget(handle))->Invoke(1);
        // The handle keeps the delegate alive, so it is freed after the last call through it.
        QuoraxGCHandleFree(handle);
        EXPECT_EQ(seen, 42);
    }

    TEST_F(DelegateTest, EventFieldsRegisterAsTheirDelegateType)
    {
        const QuoraxField* field = QuoraxClassGetFieldFromName(ClassOf<Publisher>(), "m_Changed");
        ASSERT_NE(field, nullptr);
        // Reflection sees the field as a plain Notify, not as the Event wrapper that C++ uses.
        EXPECT_EQ(QuoraxClassFromType(QuoraxFieldGetType(field)), ClassOf<Notify>());
        EXPECT_EQ(QuoraxFieldGetOffset(field), 16);

        Ref<Publisher> p = New<Publisher>();
        p->m_Changed.Invoke(1);  // nobody listens: nothing happens
        p->m_Changed.Add(On(a));
        p->m_Changed.Add(On(b));
        // A new delegate equal to the one added is enough to take it off again.
        p->m_Changed.Remove(On(a));
        p->m_Changed.Invoke(2);
        EXPECT_EQ(log, "b2;");
        EXPECT_TRUE(bool(p->m_Changed));
        Event<Describe> describe = {};
        // With no handler there is no result to pass on, so the caller gets null.
        EXPECT_EQ(describe.Invoke(Str("x")).Get(), nullptr);
    }

    // Threads add and remove at once; a lost update would leave a handler behind or drop one.
    TEST_F(DelegateTest, EventAddAndRemoveFromEightThreadsLoseNothing)
    {
        constexpr int kThreads = 8;
        constexpr int kPerThread = 200;
        static Event<Notify> s_Event;  // static storage: where events of a class live
        // The event is static and keeps its handlers between runs of this test in one process, so
        // it starts by clearing them.
        s_Event.Clear();
        std::atomic<int32_t> calls{ 0 };
        static std::atomic<int32_t>* s_Calls;
        // The handlers reach the counter through this static pointer, so each closure captures
        // just its id.
        s_Calls = &calls;
        std::vector<std::thread> adders;
        for (int t = 0; t < kThreads; ++t)
            adders.emplace_back([t] {
                // The thread creates managed objects, so it attaches to the runtime first and
                // detaches after its last use of them.
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                for (int i = 0; i < kPerThread; ++i)
                {
                    // Unique over all threads: thread 2 has the ids 400 to 599.
                    const int32_t id = t * kPerThread + i;
                    // Adds id + 1 and not id, so the handler with id 0 counts in the sum as well.
                    s_Event.Add(Notify::Create([id](int32_t) { s_Calls->fetch_add(id + 1); }));
                }
                QuoraxThreadDetach(attached);
            });
        for (std::thread& t : adders)
            t.join();
        // Read after all threads have been joined, so the list no longer changes.
        Ref<Notify> all = s_Event.Get();
        ASSERT_NE(all.Get(), nullptr);
        EXPECT_EQ(all->GetInvocationList()->get_Length(), kThreads * kPerThread);
        all->Invoke(0);
        constexpr int n = kThreads * kPerThread;
        // The ids + 1 run from 1 to 1600, and their sum is 1600 * 1601 / 2 = 1280800, which fits
        // an int32_t. A handler that is missing or runs twice changes it.
        EXPECT_EQ(calls.load(), n * (n + 1) / 2);  // every handler exactly once

        // Now each thread adds and removes its own handlers, interleaved with the others.
        s_Event.Clear();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([] {
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                std::string unused;
                // One recorder for each thread: its delegates equal one another but not those of
                // other threads, so a thread can't remove a handler of somebody else. Nothing is
                // invoked in this part, so the log stays empty.
                Ref<Recorder> mine = New<Recorder>("t", &unused);
                for (int i = 0; i < kPerThread; ++i)
                    s_Event.Add(Notify::Bind<&Recorder::OnValue>(mine));
                // Each call takes off one match, so 200 removals are needed for the 200 equal
                // handlers.
                for (int i = 0; i < kPerThread; ++i)
                    s_Event.Remove(Notify::Bind<&Recorder::OnValue>(mine));
                QuoraxThreadDetach(attached);
            });
        for (std::thread& t : threads)
            t.join();
        // After the last removal the field is null again, not an empty list. A lost update would
        // leave a handler here.
        EXPECT_EQ(s_Event.Get().Get(), nullptr);
    }
}

}  // namespace delegate_tests
