// Iterators: order and Current, exceptions, Reset, Dispose, frames on the managed heap, and
// the iterator as engine code finds it (IEnumerator.MoveNext, the reachability walk).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace iterator_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Collections::IEnumerator;

namespace iterator_test
{
    // A managed object that carries a number, so a test can tell which instances a frame or a heap
    // walk still reaches.
    class Marker final : public System::Object
    {
        QUORAX_CLASS(Marker, "ClassLibraryTests", "Marker", System::Object)

    public:
        explicit Marker(int32_t n) : m_N(n) {}
        int32_t m_N;
    };
}

QUORAX_REGISTER(iterator_test::Marker, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(m_N);
}

namespace
{
    using iterator_test::Marker;

    // Yields a number, a string, a null and a double in turn, which covers the branches of
    // Describe. A yielded null is a step like the others and must not be taken for the end.
    Ref<Iterator> Mixed()
    {
        co_yield 1;
        co_yield Str("two");
        co_yield nullptr;
        co_yield 4.5;
    }

    // Returned as the plain interface, so callers step it without knowing the concrete type. With
    // from at 0 the loop never runs and the first MoveNext is already false.
    Ref<IEnumerator> Countdown(int32_t from)
    {
        for (int32_t i = from; i > 0; --i)
            co_yield i;
    }

    // Yields good values and throws on the step after them. With good at 0 the throw comes from
    // the very first MoveNext, not from the call that makes the iterator.
    Ref<Iterator> FailsAfter(int32_t good)
    {
        for (int32_t i = 0; i < good; ++i)
            co_yield i;
        Throw(New<System::InvalidOperationException>(Str("body failed")));
    }

    // Counts destructor runs in an int that lives outside the frame, so the tally can still be
    // read after the frame is gone. That int must outlive the iterator.
    struct Counted
    {
        explicit Counted(int* destroyed) : m_Destroyed(destroyed) {}
        ~Counted() { ++*m_Destroyed; }
        int* m_Destroyed;
    };

    // The local is built when the body first runs, not when the function is called, so an iterator
    // that was never stepped has nothing to count.
    Ref<Iterator> HoldsCounted(int* destroyed)
    {
        Counted local(destroyed);
        co_yield 1;
        co_yield 2;
    }

    // Locals that are managed references, made before the first yield and read after.
    Ref<Iterator> SumOfMarkers(int32_t count)
    {
        Ref<System::Collections::Generic::List<Ref<Marker>>> markers = New<System::Collections::Generic::List<Ref<Marker>>>();
        for (int32_t i = 0; i < count; ++i)
            markers->Add(New<Marker>(i));
        Ref<Marker> alone = New<Marker>(1000);
        // Suspends here with the list and the lone marker held only by the frame. The sum after it
        // goes through those references, so it comes out right only if they and their targets
        // outlived any collection in between.
        co_yield nullptr;
        int32_t sum = 0;
        for (Ref<Marker> m : *markers)
            sum += m->m_N;
        co_yield sum + alone->m_N;
    }

    // Steps or disposes its own iterator from inside the body, between two yields.
    Ref<Iterator> TouchesItself(const Ref<Iterator>* self, bool dispose, std::string* raised)
    {
        // The first yield comes before self is used. By the second step the caller has assigned
        // the iterator to the variable that self points to.
        co_yield 1;
        if (dispose)
            (*self)->Dispose();
        else
            *raised = RaisedMessage<System::InvalidOperationException>([&] { (*self)->MoveNext(); });
        co_yield 2;
    }

    // Raises on the given step (0: before the first yield), with a local to destroy.
    Ref<Iterator> FailsOnStep(int32_t step, int* destroyed)
    {
        // Made ahead of the loop, so even a failure on step 0 has a live local to unwind.
        Counted local(destroyed);
        for (int32_t i = 0; i < step; ++i)
            co_yield i;
        Throw(New<System::ArgumentException>(Str("step failed")));
    }

    // The caller makes the exception, so it can compare the object it catches with the one it
    // passed in.
    Ref<Iterator> Raises(Ref<System::Exception> exception)
    {
        co_yield 1;
        Throw(exception);
    }

    std::string Describe(Ref<System::Object> current)
    {
        // The null test must come first, since the class is read from the object further down.
        // Whatever is neither null, a string nor a boxed int32 is unboxed as a double, so the
        // helper suits only the values yielded in these tests.
        if (current.Get() == nullptr)
            return "null";
        if (Ref<QuoraxString> s = As<QuoraxString>(current); s.Get() != nullptr)
            return Utf8(s);
        if (current->QuoraxGetClass() == ClassOf<int32_t>())
            return std::to_string(Unbox<int32_t>(current));
        return std::to_string(Unbox<double>(current));
    }

    TEST(IteratorTest, StepsInOrderAndSetsCurrent)
    {
        Ref<Iterator> it = Mixed();
        EXPECT_EQ(it->get_Current().Get(), nullptr);  // nothing ran yet
        std::vector<std::string> seen;
        while (it->MoveNext())
            seen.push_back(Describe(it->get_Current()));
        // The double reads "4.500000" because std::to_string prints six decimals.
        EXPECT_EQ(seen, (std::vector<std::string>{ "1", "two", "null", "4.500000" }));
        // Asked twice, since the end must be a lasting state and not a single answer.
        EXPECT_FALSE(it->MoveNext());
        EXPECT_FALSE(it->MoveNext());

        Ref<IEnumerator> down = Countdown(3);
        std::string text;
        while (down->MoveNext())
            text += std::to_string(Unbox<int32_t>(down->get_Current()));
        EXPECT_EQ(text, "321");
        EXPECT_EQ(Countdown(0)->MoveNext(), false);
    }

    TEST(IteratorTest, AnExceptionInTheBodyLeavesThroughMoveNextOnce)
    {
        Ref<Iterator> it = FailsAfter(2);
        EXPECT_TRUE(it->MoveNext());
        EXPECT_TRUE(it->MoveNext());
        // The two good values have been taken, so the third step runs into the throw.
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { it->MoveNext(); }), "body failed");
        EXPECT_FALSE(it->MoveNext());  // ended
        Ref<Iterator> early = FailsAfter(0);
        Raised<System::InvalidOperationException>([&] { early->MoveNext(); });
    }

    // What leaves MoveNext is the very object the body threw, and the ended iterator keeps no
    // hold on it: once caught and dropped it is collected.
    TEST(IteratorTest, TheRaisedExceptionIsTheBodysAndIsLetGoOnceItLeft)
    {
        // Every round makes its own exception and iterator on a worker, and the lambda hands back
        // the exception, so the handle follows that object and not the iterator.
        std::vector<QuoraxGCHandle> handles;
        for (int i = 0; i < kManyObjects; ++i)
            handles.push_back(WeakOnWorker([] {
                Ref<System::Exception> thrown = New<System::InvalidOperationException>(Str("raised once"));
                Ref<Iterator> it = Raises(thrown);
                EXPECT_TRUE(it->MoveNext());
                Ref<System::InvalidOperationException> caught = Raised<System::InvalidOperationException>([&] { it->MoveNext(); });
                // Compares object identity, so a copy or a wrapper with the same message would
                // fail.
                EXPECT_EQ(caught.GetObject(), thrown.GetObject());
                EXPECT_FALSE(it->MoveNext());
                return thrown.GetObject();
            }));
        CollectAll();
        ExpectNearlyAllGone(handles);
        FreeAll(handles);
    }

    TEST(IteratorTest, AFailureEndsTheIteratorOnEveryStepAndKeepsCurrent)
    {
        // Failure before the first yield, right after one, and after several.
        for (int32_t step : { 0, 1, 3 })
        {
            SCOPED_TRACE(step);
            int destroyed = 0;
            Ref<Iterator> it = FailsOnStep(step, &destroyed);
            for (int32_t i = 0; i < step; ++i)
                ASSERT_TRUE(it->MoveNext());
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { it->MoveNext(); }), "step failed");
            // The frame was unwound when the exception left it, so the local is already gone
            // before Dispose is called.
            EXPECT_EQ(destroyed, 1);
            // The last value yielded stays as Current; the ended iterator answers false, raising nothing.
            EXPECT_EQ(Describe(it->get_Current()), step == 0 ? "null" : std::to_string(step - 1));
            EXPECT_FALSE(it->MoveNext());
            EXPECT_FALSE(it->MoveNext());
            // Dispose on a failed iterator must not destroy the frame a second time; the count
            // stays at 1.
            it->Dispose();
            EXPECT_EQ(destroyed, 1);
        }
    }

    TEST(IteratorTest, TheBodyCannotStepItsOwnIteratorAndItsDisposeWaitsForTheEnd)
    {
        std::string raised;
        // Declared before it is assigned, because the body needs the variable's address. The call
        // on the next line only makes the iterator, and the body reads the variable on its second
        // step.
        Ref<Iterator> stepping;
        stepping = TouchesItself(&stepping, false, &raised);
        EXPECT_TRUE(stepping->MoveNext());
        EXPECT_TRUE(stepping->MoveNext());  // the inner step raised; the body went on
        EXPECT_EQ(raised, "The iterator is already running.");
        EXPECT_EQ(Describe(stepping->get_Current()), "2");
        EXPECT_FALSE(stepping->MoveNext());

        Ref<Iterator> disposing;
        disposing = TouchesItself(&disposing, true, &raised);
        EXPECT_TRUE(disposing->MoveNext());
        EXPECT_TRUE(disposing->MoveNext());  // a Dispose from inside does not cut the running step
        EXPECT_EQ(Describe(disposing->get_Current()), "2");
        EXPECT_FALSE(disposing->MoveNext());
        EXPECT_FALSE(disposing->MoveNext());
    }

    TEST(IteratorTest, ResetIsNotSupported)
    {
        Ref<Iterator> it = Mixed();
        // Takes the 1, so the step after the refused Resets must give "two".
        it->MoveNext();
        Raised<System::NotSupportedException>([&] { it->Reset(); });
        // Reset is tried again through the interface, as a caller holding only an IEnumerator
        // would reach it.
        Raised<System::NotSupportedException>([&] { Ref<IEnumerator>(it)->Reset(); });
        EXPECT_TRUE(it->MoveNext());  // still where it was
        EXPECT_EQ(Describe(it->get_Current()), "two");
    }

    TEST(IteratorTest, DisposeDestroysTheFrame)
    {
        int destroyed = 0;
        Ref<Iterator> it = HoldsCounted(&destroyed);
        EXPECT_TRUE(it->MoveNext());
        EXPECT_EQ(destroyed, 0);
        // Disposes through the interface while the body is suspended at its first yield, with the
        // counted local alive.
        Ref<System::IDisposable>(it)->Dispose();
        EXPECT_EQ(destroyed, 1);  // the suspended local's destructor ran
        EXPECT_FALSE(it->MoveNext());
        it->Dispose();  // again: nothing
        EXPECT_EQ(destroyed, 1);

        Ref<Iterator> unstarted = HoldsCounted(&destroyed);
        unstarted->Dispose();
        EXPECT_EQ(destroyed, 1);  // the body never ran: no local to destroy
        EXPECT_FALSE(unstarted->MoveNext());

        // The third iterator shares the counter, so its single destruction takes it from 1 to 2.
        Ref<Iterator> finished = HoldsCounted(&destroyed);
        while (finished->MoveNext())
        {
        }
        EXPECT_EQ(destroyed, 2);  // ending normally runs it too
    }

    TEST(IteratorTest, TheFrameSurvivesCollectionsWhileTheIteratorLives)
    {
        // Once the first block returns, the handle is what keeps the iterator alive. The markers
        // hang from the iterator's frame alone, so the collections test whether the collector
        // looks into that frame.
        QuoraxGCHandle handle = kQuoraxGCHandleNone;
        RunAttached([&] {
            Ref<Iterator> it = SumOfMarkers(100);
            EXPECT_TRUE(it->MoveNext());
            handle = QuoraxGCHandleNew(it.GetObject(), false);
        });
        for (int i = 0; i < 3; ++i)
            CollectAll();
        // Starts at a value the body cannot produce. The ASSERT below leaves only the lambda, so a
        // failed step still shows in the final comparison.
        int32_t sum = -1;
        RunAttached([&] {
            Ref<Iterator> it = Ref<Iterator>::FromObject(QuoraxGCHandleGetTarget(handle));
            ASSERT_TRUE(it->MoveNext());
            sum = Unbox<int32_t>(it->get_Current());
        });
        QuoraxGCHandleFree(handle);
        // Markers 0 to 99 add up to 4950, and the lone marker brings the sum to 5950.
        EXPECT_EQ(sum, 99 * 100 / 2 + 1000);
    }

    TEST(IteratorTest, UnreachableIteratorsAreCollectedWithTheirFrames)
    {
        std::vector<QuoraxGCHandle> handles;
        for (int i = 0; i < kManyObjects; ++i)
            handles.push_back(WeakOnWorker([] {
                Ref<Iterator> it = SumOfMarkers(10);
                // One step fills the list and suspends, so what is dropped is a frame full of
                // references and not an unstarted one.
                it->MoveNext();
                return it.GetObject();
            }));
        CollectAll();
        ExpectNearlyAllGone(handles);
        FreeAll(handles);
    }

    TEST(IteratorTest, IEnumeratorMoveNextResolvesOnAnIterator)
    {
        Ref<Iterator> it = Mixed();
        const MethodInfo* interfaceMoveNext = QuoraxClassGetMethodFromName(ClassOf<IEnumerator>(), "MoveNext", 0);
        ASSERT_NE(interfaceMoveNext, nullptr);
        // Takes the interface's method and the object, and must find the method the iterator's own
        // class declares.
        const MethodInfo* resolved = QuoraxObjectGetVirtualMethod(it.GetObject(), interfaceMoveNext);
        EXPECT_EQ(resolved, QuoraxClassGetMethodFromName(ClassOf<Iterator>(), "MoveNext", 0));
        EXPECT_EQ(QuoraxMethodGetClass(resolved), ClassOf<Iterator>());
        QuoraxObject* exception = nullptr;
        // The result comes back as a boxed bool. This call is the first step, so get_Current,
        // invoked further down, must return the yielded 1.
        QuoraxObject* moved = QuoraxRuntimeInvoke(resolved, it.GetObject(), nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_TRUE(Unbox<bool>(Ref<QuoraxObject>(moved)));
        EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<Iterator>(), ClassOf<IEnumerator>(), true));
        EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<Iterator>(), ClassOf<System::IDisposable>(), true));
        // Through the interface: the same body.
        const MethodInfo* current = QuoraxObjectGetVirtualMethod(it.GetObject(), QuoraxClassGetMethodFromName(ClassOf<IEnumerator>(), "get_Current", 0));
        EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(current, it.GetObject(), nullptr, &exception))), 1);
    }

    TEST(IteratorTest, TheReachabilityWalkFindsObjectsHeldByAFrame)
    {
        Ref<Iterator> it = SumOfMarkers(3);
        // Without this step the body would not have run and no markers would exist. Now the walk
        // must pass from the iterator through its frame to the list and on to the elements.
        it->MoveNext();
        std::vector<int32_t> found;
        // Asks for Marker objects only, so the list, its array and other things met on the way are
        // not reported. The callback appends, so the result does not depend on how the objects are
        // split between calls.
        QuoraxLivenessState* state = QuoraxLivenessBegin(
            ClassOf<Marker>(), 8,
            [](QuoraxObject** objects, int32_t count, void* userData) {
                for (int32_t i = 0; i < count; ++i)
                    static_cast<std::vector<int32_t>*>(userData)->push_back(static_cast<Marker*>(objects[i])->m_N);
            },
            &found);
        QuoraxLivenessFromRoot(state, it.GetObject());
        QuoraxLivenessEnd(state);
        // The order of the walk is not part of the contract, so the numbers are sorted before they
        // are compared.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<int32_t>{ 0, 1, 2, 1000 }));
    }
}

}  // namespace iterator_tests
