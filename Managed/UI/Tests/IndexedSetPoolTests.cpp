// The indexed set (swap-removal, look-up after every change, the refused members, sameness by
// the element's own equality) and the pools (counters, reuse, the double release, list reuse).
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include <functional>

#include "Managed/UI/Utility/IndexedSet.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace indexed_set_pool_tests
{

using namespace ui_test;
using fake_engine::LogSink;
using MorvaEngine::UI::IndexedSet;
using MorvaEngine::UI::ListPool;
using MorvaEngine::UI::ObjectPool;

namespace
{
    // Two keys of one number are the same element.
    class Key final : public System::Object
    {
        QUORAX_CLASS(Key, "", "IndexedSetKey", System::Object)

    public:
        Key() {}
        // An object of another type leaves key null after the cast, so the null test has to come
        // before number is read. Such an object simply compares unequal.
        bool Equals(Ref<System::Object> other) override
        {
            Ref<Key> key = As<Key>(other);
            return key.Get() != nullptr && key->number == number;
        }
        // Equal keys must give equal hashes, or a hash look-up given the second of two equal keys
        // would miss the first.
        int32_t GetHashCode() override { return number; }
        // Both equality and the hash read this, so it is set before the key enters a set and left
        // alone while it is there.
        int32_t number;
    };

    using IntSet = IndexedSet<int32_t>;

    // Reads the set by index and checks on the way that each element's look-up gives back the
    // position it was read from. This needs distinct elements: a value held twice could answer
    // with one of its two positions only.
    std::vector<int32_t> Contents(Ref<IntSet> set)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < set->get_Count(); ++i)
        {
            out.push_back(set->get_Item(i));
            EXPECT_EQ(set->IndexOf(set->get_Item(i)), i) << "the look-up follows the list";
        }
        return out;
    }

    // Items go in through Add in the order given, so SetOf({ 1, 2, 3, 4 }) holds 1 at index 0 and
    // 4 at index 3.
    Ref<IntSet> SetOf(std::initializer_list<int32_t> items)
    {
        Ref<IntSet> set = New<IntSet>();
        for (int32_t item : items)
            set->Add(item);
        return set;
    }

    // Negative when a is the larger, which puts larger values first. The tests use small numbers,
    // so the subtraction can't overflow.
    int32_t Descending(int32_t a, int32_t b) { return b - a; }
    bool Always(int32_t) { return true; }
    bool Odd(int32_t value) { return (value & 1) != 0; }
}
QUORAX_REGISTER(Key, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }

TEST_F(UiTest, IndexedSetChangesKeepTheLookUpInStep)
{
    // One change applied to a fresh set of 1 2 3 4, with the exact order it must leave behind.
    struct Case
    {
        const char* what;
        std::function<void(Ref<IntSet>)> change;
        std::vector<int32_t> expected;
    };
    // Removal fills the gap with the last entry: Remove(2) moves 4 to index 1 and gives 1 4 3.
    // SortByKey is ascending and stable: the keys v % 2 are 1 0 1 0, so 2 4 come before 1 3. The
    // case with INT32_MIN and INT32_MAX needs keys to be compared, since their difference doesn't
    // fit in an int32_t.
    const Case cases[] = {
        { "remove the last keeps the order", [](Ref<IntSet> s) { EXPECT_TRUE(s->Remove(4)); }, { 1, 2, 3 } },
        { "remove an earlier one moves the last into its place", [](Ref<IntSet> s) { EXPECT_TRUE(s->Remove(2)); }, { 1, 4, 3 } },
        { "RemoveAt by index swaps too", [](Ref<IntSet> s) { s->RemoveAt(0); }, { 4, 2, 3 } },
        { "AddUnique of a member is false",
          [](Ref<IntSet> s) {
              // The refused 3 must leave no second entry behind; the accepted 5 goes to the end.
              EXPECT_FALSE(s->AddUnique(3));
              EXPECT_TRUE(s->AddUnique(5));
          },
          { 1, 2, 3, 4, 5 } },
        { "Remove of an absent one is false", [](Ref<IntSet> s) { EXPECT_FALSE(s->Remove(9)); }, { 1, 2, 3, 4 } },
        { "IndexOf absent is -1",
          [](Ref<IntSet> s) {
              EXPECT_EQ(s->IndexOf(9), -1);
              EXPECT_FALSE(s->Contains(9));
              // 1 sits at index 0, so Contains must tell index 0 from the -1 of an absent value.
              EXPECT_TRUE(s->Contains(1));
          },
          { 1, 2, 3, 4 } },
        { "Sort re-indexes", [](Ref<IntSet> s) { s->Sort(System::Comparison<int32_t>::Bind<&Descending>()); }, { 4, 3, 2, 1 } },
        { "SortByKey keeps equal keys in order", [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return v % 2; }); }, { 2, 4, 1, 3 } },
        { "SortByKey with one key moves nothing", [](Ref<IntSet> s) { s->SortByKey([](int32_t) { return 7; }); }, { 1, 2, 3, 4 } },
        { "SortByKey with fixed points and a cycle",
          [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return v == 1 ? 9 : (v == 4 ? 0 : v); }); },
          { 4, 2, 3, 1 } },
        { "SortByKey through a three-entry cycle",
          [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return v == 1 ? 2 : (v == 2 ? 0 : (v == 3 ? 1 : 3)); }); },
          { 2, 3, 1, 4 } },
        { "SortByKey over a wide key range keeps equal keys in order",
          [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return v % 2 == 0 ? 1000000 : -1000000; }); },
          { 1, 3, 2, 4 } },
        { "SortByKey with negative keys",
          [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return -v; }); },
          { 4, 3, 2, 1 } },
        { "SortByKey over the whole int range",
          [](Ref<IntSet> s) { s->SortByKey([](int32_t v) { return v == 2 ? INT32_MIN : (v == 3 ? INT32_MAX : 0); }); },
          { 2, 1, 4, 3 } },
        { "RemoveAll of every element empties", [](Ref<IntSet> s) { s->RemoveAll(System::Predicate<int32_t>::Bind<&Always>()); }, {} },
        { "RemoveAll re-examines the index the last moved into",
          [](Ref<IntSet> s) { s->RemoveAll(System::Predicate<int32_t>::Bind<&Odd>()); },
          { 4, 2 } },
        { "the indexer's set replaces the entry", [](Ref<IntSet> s) { s->set_Item(1, 7); }, { 1, 7, 3, 4 } },
        { "Clear empties", [](Ref<IntSet> s) { s->Clear(); }, {} },
        // After SortByKey each change below reads or writes indices before anything renumbers
        // them, so a stale index would remove or move the wrong entry.
        { "SortByKey then Remove of a moved entry",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              // The sort leaves 4 3 2 1, so 4 is now at index 0 and the last entry, 1, takes its
              // place. With its old index 3 the removal would hit the 1 instead.
              EXPECT_TRUE(s->Remove(4));
          },
          { 1, 3, 2 } },
        { "SortByKey then RemoveAt then Remove",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              // 4 3 2 1 becomes 1 3 2. Remove(3) must then find index 1, where the last entry, 2,
              // replaces it.
              s->RemoveAt(0);
              EXPECT_TRUE(s->Remove(3));
          },
          { 1, 2 } },
        { "SortByKey then the indexer's set then Remove",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              // The list is now 7 3 2 1. Removing 1, the last entry, moves nothing and keeps the
              // order.
              s->set_Item(0, 7);
              EXPECT_TRUE(s->Remove(1));
          },
          { 7, 3, 2 } },
        { "SortByKey then RemoveAll",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              // From 4 3 2 1, taking out 3 moves 1 into index 1. That index has to be tested
              // again, or the odd 1 would survive in 4 1 2.
              s->RemoveAll(System::Predicate<int32_t>::Bind<&Odd>());
          },
          { 4, 2 } },
        { "SortByKey then AddUnique and Remove of the added one",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              EXPECT_FALSE(s->AddUnique(2));
              EXPECT_TRUE(s->AddUnique(5));
              // The list is 4 3 2 1 5 here, so the newly added 5 is the entry that moves into
              // index 1.
              EXPECT_TRUE(s->Remove(3));
          },
          { 4, 5, 2, 1 } },
        { "two SortByKeys then Sort",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              s->SortByKey([](int32_t v) { return v % 2; });
              // The second sort works on 4 3 2 1 with keys 0 1 0 1 and gives 4 2 3 1. Equal keys
              // keep the order of the first sort, not the order of insertion.
              EXPECT_EQ(s->IndexOf(3), 2);
              s->Sort(System::Comparison<int32_t>::Bind<&Descending>());
              EXPECT_TRUE(s->Remove(4));
          },
          { 1, 3, 2 } },
        { "SortByKey then Clear and refill",
          [](Ref<IntSet> s) {
              s->SortByKey([](int32_t v) { return -v; });
              // Clear must also drop the order left by the sort: the refilled set starts again at
              // index 0, and removing 8 moves 9 there.
              s->Clear();
              s->Add(8);
              s->Add(9);
              EXPECT_TRUE(s->Remove(8));
          },
          { 9 } },
    };
    for (const Case& c : cases)
    {
        // Names the case in every failure below, including those raised inside the change itself
        // and in Contents.
        SCOPED_TRACE(c.what);
        // A new set for each case, so no change can carry over into the next.
        Ref<IntSet> set = SetOf({ 1, 2, 3, 4 });
        c.change(set);
        EXPECT_EQ(Contents(set), c.expected);
    }
    Ref<IntSet> set = SetOf({ 1, 2 });
    EXPECT_FALSE(set->Contains(2) && set->IndexOf(7) != -1);
    set->set_Item(1, 7);
    EXPECT_FALSE(set->Contains(2));  // the replaced value left the look-up
}

TEST_F(UiTest, IndexedSetRefusesInsertAndEnumeration)
{
    Ref<IntSet> set = SetOf({ 1, 2 });
    EXPECT_EQ(RaisedMessage<System::NotSupportedException>([&] { set->Insert(0, 3); }),
              "IndexedSet does not support Insert; use Add or AddUnique.");
    // The same set through its interface, where Insert must be refused as well.
    Ref<System::Collections::Generic::IList<int32_t>> list(set);
    Raised<System::NotSupportedException>([&] { list->Insert(1, 3); });
    Raised<System::NotImplementedException>([&] { set->GetEnumerator(); });
    // The non-generic interface has its own GetEnumerator, so it is checked apart from the one
    // above.
    Raised<System::NotImplementedException>([&] { Ref<System::Collections::IEnumerable>(set)->GetEnumerator(); });
    // With two elements the valid indices are 0 and 1, so 2 is the first one out of range.
    Raised<System::ArgumentOutOfRangeException>([&] { set->get_Item(2); });
    // The refused calls must have changed neither the list nor its look-up.
    EXPECT_EQ(Contents(set), (std::vector<int32_t>{ 1, 2 }));
    // Seen through IList<T> the members are the set's own.
    Ref<System::Collections::Generic::ICollection<int32_t>> collection(list);
    EXPECT_EQ(collection->get_Count(), 2);
    EXPECT_EQ(list->IndexOf(2), 1);
    EXPECT_FALSE(collection->get_IsReadOnly());
    // Copying two elements from index 1 on needs exactly three slots.
    Ref<Array<int32_t>> copy = Array<int32_t>::New(3);
    collection->CopyTo(copy, 1);
    EXPECT_EQ(copy->data()[1], 1);
    EXPECT_EQ(copy->data()[2], 2);
}

TEST_F(UiTest, IndexedSetSamenessIsTheElementsOwnEquality)
{
    using KeySet = IndexedSet<Ref<Key>>;
    Ref<KeySet> set = New<KeySet>();
    Ref<Key> first = New<Key>();
    first->number = 5;
    // A separate object with the same number: sameness by reference would let both in.
    Ref<Key> twin = New<Key>();
    twin->number = 5;
    EXPECT_TRUE(set->AddUnique(first));
    EXPECT_FALSE(set->AddUnique(twin));
    EXPECT_EQ(set->get_Count(), 1);
    // The look-up is given the twin but answers with the position of first.
    EXPECT_EQ(set->IndexOf(twin), 0);
    EXPECT_TRUE(set->Remove(twin));
    EXPECT_EQ(set->get_Count(), 0);
}

TEST_F(UiTest, ObjectPoolCountsReusesAndRefusesADoubleRelease)
{
    using ListOfInt = System::Collections::Generic::List<int32_t>;
    using Pool = ObjectPool<ListOfInt>;
    // Static, so that the release lambda can count without capturing anything.
    static int32_t s_Releases;
    // A static outlives the test body, so a repeated run in one process must start from zero
    // again.
    s_Releases = 0;
    Ref<Pool> pool = New<Pool>(nullptr, Pool::Action::Create([](Ref<ListOfInt>) { ++s_Releases; }));
    // The order is all, active, inactive, and active plus inactive makes all at each check.
    auto counters = [&] { return std::vector<int32_t>{ pool->get_countAll(), pool->get_countActive(), pool->get_countInactive() }; };
    EXPECT_EQ(counters(), (std::vector<int32_t>{ 0, 0, 0 }));
    Ref<ListOfInt> element = pool->Get();
    EXPECT_EQ(counters(), (std::vector<int32_t>{ 1, 1, 0 }));
    pool->Release(element);
    EXPECT_EQ(counters(), (std::vector<int32_t>{ 1, 0, 1 }));
    // The pooled element comes back, so nothing new is made and countAll stays at 1.
    EXPECT_EQ(pool->Get().Get(), element.Get());
    EXPECT_EQ(pool->get_countAll(), 1);

    pool->Release(element);
    {
        // Opened after the valid release, so the one entry expected can only come from the
        // repeated one.
        LogSink sink;
        pool->Release(element);  // twice in a row: logged, not stacked again, no second release action
        // Stops the test here when nothing was logged, because the next check reads entries[0].
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].message.find("Internal error: trying to release an object that is already in the pool."), 0u)
            << sink.entries[0].message;
    }
    // One for each of the two valid releases; the refused one adds nothing.
    EXPECT_EQ(s_Releases, 2);
    // One element is waiting, so the first Get takes it and the second has to make another. Had
    // the double release stacked it twice, a and b would be the same list.
    Ref<ListOfInt> a = pool->Get();
    Ref<ListOfInt> b = pool->Get();
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_EQ(pool->get_countAll(), 2);
}

TEST_F(UiTest, ListPoolHandsBackTheReleasedListEmptyWithItsCapacity)
{
    Ref<System::Collections::Generic::List<int32_t>> list = ListPool<int32_t>::Get();
    // Enough elements to make the list grow, so that a kept capacity can be told from that of a
    // new list.
    for (int32_t i = 0; i < 40; ++i)
        list->Add(i);
    const int32_t capacity = list->get_Capacity();
    ListPool<int32_t>::Release(list);
    Ref<System::Collections::Generic::List<int32_t>> again = ListPool<int32_t>::Get();
    // The same object must come back, emptied but with its storage kept, which saves growing it
    // again.
    EXPECT_EQ(again.Get(), list.Get());
    EXPECT_EQ(again->get_Count(), 0);
    EXPECT_EQ(again->get_Capacity(), capacity);
    // The pool is reached through static calls and isn't owned by this test, so the list is handed
    // back.
    ListPool<int32_t>::Release(again);
}

}  // namespace indexed_set_pool_tests
