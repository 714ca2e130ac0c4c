// Queue<T>, Stack<T>, and the object collections Hashtable and ArrayList as engine code sees them
// (interfaces, methods by name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Collections/Stack.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace collection_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using System::Collections::Generic::Queue;
using System::Collections::Generic::Stack;
using ObjectRef = Ref<System::Object>;

namespace
{
    // Each round leaves one more item in the queue while the head moves on by one, so both the
    // wrap and the growth happen with live items. Values are handed out in rising order, which
    // makes a misplaced item show as a gap.
    TEST(QueueTest, FirstInFirstOutAcrossWrapAndGrowth)
    {
        Ref<Queue<int32_t>> q = New<Queue<int32_t>>();
        std::vector<int32_t> out;
        int32_t next = 0;
        // Enqueue two, dequeue one: the head walks around the array while it grows.
        for (int32_t round = 0; round < 40; ++round)
        {
            q->Enqueue(next++);
            q->Enqueue(next++);
            out.push_back(q->Dequeue());
        }
        // Forty rounds enqueue 0 to 79 and dequeue 0 to 39. That leaves 40 items, and the oldest
        // of them happens to be 40 too.
        EXPECT_EQ(q->get_Count(), 40);
        EXPECT_EQ(q->Peek(), 40);
        std::vector<int32_t> walked;
        // Walking the queue takes nothing out; the drain that follows still finds the same forty
        // items.
        for (int32_t v : *q)
            walked.push_back(v);
        while (q->get_Count() > 0)
            out.push_back(q->Dequeue());
        // The rounds gave the first forty values and the drain the rest, so each value must equal
        // its position.
        for (int32_t i = 0; i < 80; ++i)
            ASSERT_EQ(out[(size_t)i], i);
        ASSERT_EQ(walked.size(), 40u);
        EXPECT_EQ(walked.front(), 40);
        EXPECT_EQ(walked.back(), 79);
    }

    // Reaches the empty state in three ways: a new queue, a queue whose last item was taken, and a
    // cleared one. Each must raise and not return a default value.
    TEST(QueueTest, AnEmptyQueueRaises)
    {
        Ref<Queue<Ref<QuoraxString>>> q = New<Queue<Ref<QuoraxString>>>();
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { q->Dequeue(); }), "Queue empty.");
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { q->Peek(); }), "Queue empty.");
        q->Enqueue(Str("only"));
        EXPECT_TRUE(q->Contains(Str("only")));
        EXPECT_EQ(Utf8(q->Dequeue()), "only");
        Raised<System::InvalidOperationException>([&] { q->Dequeue(); });
        q->Enqueue(Str("again"));
        q->Clear();
        EXPECT_EQ(q->get_Count(), 0);
        Raised<System::InvalidOperationException>([&] { q->Peek(); });
    }

    // The first MoveNext succeeds, so the failure after Dequeue comes from the change and not from
    // a bad enumerator.
    TEST(QueueTest, ChangesEndRunningEnumerations)
    {
        Ref<Queue<int32_t>> q = New<Queue<int32_t>>();
        q->Enqueue(1);
        q->Enqueue(2);
        Ref<Queue<int32_t>::Enumerator> e = q->GetEnumerator();
        ASSERT_TRUE(e->MoveNext());
        q->Dequeue();
        Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
        Ref<Array<int32_t>> all = q->ToArray();
        // ToArray starts at the head of the queue: after 1 is gone, 2 is at index 0.
        ASSERT_EQ(all->get_Length(), 1);
        EXPECT_EQ(all->data()[0], 2);
        EXPECT_EQ(Ref<System::Collections::ICollection>(q)->get_Count(), 1);
    }

    // Five pushes outgrow the first array, and the order must survive the copy. Enumeration runs
    // in the order in which Pop would return the items.
    TEST(StackTest, LastInFirstOutAcrossGrowthAndEmptyRaises)
    {
        Ref<Stack<Ref<QuoraxString>>> s = New<Stack<Ref<QuoraxString>>>();
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { s->Pop(); }), "Stack empty.");
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { s->Peek(); }), "Stack empty.");
        for (const char* text : { "a", "b", "c", "d", "e" })  // past the first capacity of 4
            s->Push(Str(text));
        EXPECT_EQ(s->get_Count(), 5);
        EXPECT_TRUE(s->Contains(Str("c")));
        std::string walked;
        for (Ref<QuoraxString> item : *s)
            walked += Utf8(item);
        EXPECT_EQ(walked, "edcba");  // from the top
        EXPECT_EQ(Utf8(s->Peek()), "e");
        EXPECT_EQ(Utf8(s->Pop()), "e");
        EXPECT_EQ(Utf8(s->Pop()), "d");
        // With "e" and "d" popped, three items remain. The array starts at the top of the stack,
        // so "c" comes first and not "a".
        Ref<Array<Ref<QuoraxString>>> all = s->ToArray();
        ASSERT_EQ(all->get_Length(), 3);
        EXPECT_EQ(Utf8(all->data()[0]), "c");
        Ref<Stack<Ref<QuoraxString>>::Enumerator> e = s->GetEnumerator();
        ASSERT_TRUE(e->MoveNext());
        // A push counts as a change as well: the enumerator that has just moved must refuse its
        // next step.
        s->Push(Str("f"));
        Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
        s->Clear();
        EXPECT_EQ(s->get_Count(), 0);
        EXPECT_FALSE(s->Contains(Str("a")));
    }

    // Reading and removing tolerate a missing key, whereas Add refuses a key that is present or
    // null.
    TEST(HashtableTest, MissingKeysReadNullAndDuplicatesRaise)
    {
        Ref<Hashtable> t = New<Hashtable>();
        t->Add(Str("alert"), Str("hello"));
        // Setting an item adds the key when it is missing; further down the same call replaces the
        // value of "alert".
        t->set_Item(Box(3), Box(4));
        EXPECT_EQ(t->get_Item(Str("missing")).Get(), nullptr);
        EXPECT_EQ(Utf8(Cast<QuoraxString>(t->get_Item(Str("alert")))), "hello");
        EXPECT_EQ(Unbox<int32_t>(t->get_Item(Box(3))), 4);  // boxes compare by value
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { t->Add(Str("alert"), Str("again")); }),
                  "Item has already been added. Key in dictionary: 'alert'  Key being added: 'alert'");
        Raised<System::ArgumentNullException>([&] { t->Add(ObjectRef(), Str("x")); });
        t->set_Item(Str("alert"), Str("replaced"));
        // Two entries, "alert" and 3: neither of the refused Adds left anything behind, and the
        // replacement did not add a second "alert".
        EXPECT_EQ(t->get_Count(), 2);
        EXPECT_TRUE(t->ContainsValue(Str("replaced")));
        // Removing a key that is not there does nothing and raises nothing.
        t->Remove(Str("nothing"));
        t->Remove(Box(3));
        EXPECT_FALSE(t->ContainsKey(Box(3)));
        EXPECT_EQ(t->get_Keys()->get_Count(), 1);
    }

    // Walks the same table twice: first by invoking methods found by name, then through the
    // interface references, where the enumerator's state rules are checked as well.
    TEST(HashtableTest, TheEngineWalksItThroughMethodsFoundByName)
    {
        Ref<Hashtable> t = New<Hashtable>();
        t->Add(Str("a"), Box(1));
        t->Add(Str("b"), Box(2));
        EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<Hashtable>(), ClassOf<System::Collections::IDictionary>(), true));

        const QuoraxClass* table = t->QuoraxGetClass();
        const MethodInfo* getEnumerator = QuoraxClassGetMethodFromName(table, "GetEnumerator", 0);
        ASSERT_NE(getEnumerator, nullptr);
        QuoraxObject* exception = nullptr;
        QuoraxObject* e = QuoraxRuntimeInvoke(getEnumerator, t.GetObject(), nullptr, &exception);
        ASSERT_NE(e, nullptr);
        // The later methods are looked up on the class of the returned object, so the walk does
        // not need to know the enumerator's type beforehand.
        const QuoraxClass* enumerator = e->QuoraxGetClass();
        const MethodInfo* moveNext = QuoraxClassGetMethodFromName(enumerator, "MoveNext", 0);
        const MethodInfo* getKey = QuoraxClassGetMethodFromName(enumerator, "get_Key", 0);
        const MethodInfo* getValue = QuoraxClassGetMethodFromName(enumerator, "get_Value", 0);
        ASSERT_TRUE(moveNext != nullptr && getKey != nullptr && getValue != nullptr);
        EXPECT_EQ(QuoraxClassGetDeclaringClass(enumerator), ClassOf<Hashtable>());
        std::string seen;
        while (Unbox<bool>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(moveNext, e, nullptr, &exception))))
        {
            // The key is a string and comes back as that object, so a cast is enough. The value
            // was stored as a boxed int and has to be unboxed.
            seen += Utf8(static_cast<QuoraxString*>(QuoraxRuntimeInvoke(getKey, e, nullptr, &exception)));
            seen += std::to_string(Unbox<int32_t>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(getValue, e, nullptr, &exception))));
        }
        EXPECT_EQ(exception, nullptr);
        // The expected text fixes the order too: the entries come back as they were added.
        EXPECT_EQ(seen, "a1b2");

        // Through the interfaces, as managed code walks it.
        Ref<System::Collections::IDictionaryEnumerator> walk = Ref<System::Collections::IDictionary>(t)->GetEnumerator();
        // A new enumerator stands before the first entry, so reading a key needs a successful
        // MoveNext first.
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { walk->get_Key(); }),
                  "Enumeration has either not started or has already finished.");
        ASSERT_TRUE(Ref<System::Collections::IEnumerator>(walk)->MoveNext());
        // Through the plain IEnumerator the current item is an object: a boxed DictionaryEntry
        // that holds key and value together.
        System::Collections::DictionaryEntry entry = Unbox<System::Collections::DictionaryEntry>(Ref<System::Collections::IEnumerator>(walk)->get_Current());
        EXPECT_EQ(Utf8(Cast<QuoraxString>(entry.get_Key())), "a");
        t->Add(Str("c"), Box(3));
        Raised<System::InvalidOperationException>([&] { Ref<System::Collections::IEnumerator>(walk)->MoveNext(); });
    }

    // The comparer given at construction serves both lookup and the duplicate check: "KEY" finds
    // "Key", and adding "key" is refused.
    TEST(HashtableTest, AComparerDecidesEquality)
    {
        Ref<Hashtable> t = New<Hashtable>(Ref<System::Collections::IEqualityComparer>(System::StringComparer::get_OrdinalIgnoreCase()));
        t->Add(Str("Key"), Box(1));
        EXPECT_TRUE(t->Contains(Str("KEY")));
        Raised<System::ArgumentException>([&] { t->Add(Str("key"), Box(2)); });
    }

    TEST(ArrayListTest, AListOfObjects)
    {
        Ref<ArrayList> l = New<ArrayList>();
        // Add returns the index of the new item. The insertion at 0 then shifts both items by one,
        // which moves the 7 from index 1 to index 2.
        EXPECT_EQ(l->Add(Str("b")), 0);
        EXPECT_EQ(l->Add(Box(7)), 1);
        l->Insert(0, Str("a"));
        EXPECT_EQ(l->IndexOf(Box(7)), 2);
        EXPECT_TRUE(l->Contains(Str("b")));
        l->Remove(Box(7));
        EXPECT_EQ(l->get_Count(), 2);
        // Two items remain, so index 2, equal to the count, is already out of range.
        Raised<System::ArgumentOutOfRangeException>([&] { l->get_Item(2); });

        Ref<System::Collections::IList> asList = l;
        asList->Add(Ref<QuoraxString>(Str("c")));
        EXPECT_EQ(Ref<System::Collections::ICollection>(asList)->get_Count(), 3);
        // Copied before the list is added to itself. It keeps its three items afterwards, which
        // shows that it does not share the list's storage.
        Ref<ArrayList> copy = New<ArrayList>(Ref<System::Collections::ICollection>(l));
        // Source and target are the same list, so the copy must stop at the three items present at
        // the start: a, b, c becomes a, b, c, a, b, c.
        l->AddRange(Ref<System::Collections::ICollection>(l));  // itself
        EXPECT_EQ(l->get_Count(), 6);
        EXPECT_EQ(copy->get_Count(), 3);

        // Found by name, as the engine counts and reads a list.
        const MethodInfo* count = QuoraxClassGetMethodFromName(ClassOf<ArrayList>(), "get_Count", 0);
        const MethodInfo* item = QuoraxClassGetMethodFromName(ClassOf<ArrayList>(), "get_Item", 1);
        ASSERT_TRUE(count != nullptr && item != nullptr);
        QuoraxObject* exception = nullptr;
        EXPECT_EQ(Unbox<int32_t>(Ref<QuoraxObject>(QuoraxRuntimeInvoke(count, copy.GetObject(), nullptr, &exception))), 3);
        int32_t index = 1;
        void* arguments[] = { &index };
        EXPECT_EQ(Utf8(static_cast<QuoraxString*>(QuoraxRuntimeInvoke(item, copy.GetObject(), arguments, &exception))), "b");
        EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<ArrayList>(), ClassOf<System::Collections::IList>(), true));
    }

    TEST(ArrayListTest, SortingStringsAndNumbers)
    {
        Ref<ArrayList> words = New<ArrayList>();
        for (const char* w : { "pear", "Fig", "apple" })
            words->Add(Str(w));
        // The default order is not by character code, which would put the capital F of "Fig"
        // before "apple".
        words->Sort();
        std::string order;
        for (Ref<System::Collections::IEnumerator> e = Ref<System::Collections::IEnumerable>(words)->GetEnumerator(); e->MoveNext();)
            order += Utf8(Cast<QuoraxString>(e->get_Current())) + " ";
        EXPECT_EQ(order, "apple Fig pear ");
        Ref<ArrayList> numbers = New<ArrayList>();
        for (int32_t n : { 3, -1, 2 })
            numbers->Add(Box(n));
        // Sorting gives -1, 2, 3, and Reverse then puts 3 first.
        numbers->Sort();
        EXPECT_EQ(Unbox<int32_t>(numbers->get_Item(0)), -1);
        numbers->Reverse();
        EXPECT_EQ(Unbox<int32_t>(numbers->get_Item(0)), 3);
        numbers->Add(Str("text"));
        // Numbers and a string have no common order, so the comparison fails and Sort raises
        // InvalidOperationException. Afterwards the test relies on the four items still being
        // there, not on their order.
        Raised<System::InvalidOperationException>([&] { numbers->Sort(); });
        Ref<Array<ObjectRef>> all = numbers->ToArray();
        EXPECT_EQ(all->get_Length(), 4);
    }
}

}  // namespace collection_tests
