// List<T>: the layout the engine reads and fills, growth, versioning, stable sorting (narrow
// and wide elements, failures, nesting, no allocation once warm), equality of elements, range
// errors and the interfaces.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace list_tests
{

using namespace quorax;
using namespace quorax_test;
using System::Collections::Generic::List;

namespace list_test
{
    // Equal by its number, whatever the object.
    class Token final : public System::Object
    {
        QUORAX_CLASS(Token, "ClassLibraryTests", "Token", System::Object)

    public:
        explicit Token(int32_t n) : m_N(n) {}
        // An object of another class comes out of the cast as null and is unequal. Two separate
        // tokens with the same number are equal, which is what the search tests below use to tell
        // Equals from identity.
        bool Equals(Ref<System::Object> other) override
        {
            Ref<Token> t = As<Token>(other);
            return t.Get() != nullptr && t->m_N == m_N;
        }
        // Has to agree with Equals: tokens with the same number give the same hash.
        int32_t GetHashCode() override { return m_N; }
        int32_t m_N;
    };
}

namespace
{
    using list_test::Token;

    // Adds one value at a time to a default list, so the capacity follows normal growth: one to
    // four values give 4, five give 8. Several tests below count on that spare room.
    Ref<List<int32_t>> Ints(std::initializer_list<int32_t> values)
    {
        Ref<List<int32_t>> l = New<List<int32_t>>();
        for (int32_t v : values)
            l->Add(v);
        return l;
    }
    // Reads through the C++ range loop, so it sees the counted elements and none of the spare
    // slots, and it passes through the loop's own version check.
    std::vector<int32_t> Items(const Ref<List<int32_t>>& l)
    {
        std::vector<int32_t> out;
        for (int32_t v : *l)
            out.push_back(v);
        return out;
    }

    // The engine's view: the words at 16, 24 and 28.
    struct RawList
    {
        // Wraps the bare address and owns nothing. The caller must keep the list referenced for as
        // long as this view is used.
        explicit RawList(QuoraxObject* list) : base(reinterpret_cast<char*>(list)) {}
        // Returns the field itself by reference, so it can be read or replaced, and it is read
        // afresh on each call. An array pointer saved from it goes stale once the list grows.
        QuoraxArray*& items() { return *reinterpret_cast<QuoraxArray**>(base + 16); }
        int32_t& count() { return *reinterpret_cast<int32_t*>(base + 24); }
        int32_t& version() { return *reinterpret_cast<int32_t*>(base + 28); }
        char* base;
    };

    // The results-list fill of the engine's bindings: a new array of exactly the result count
    // when the present one is too short, the results from index 0, the count, version + 1.
    void FillResults(QuoraxObject* list, const std::vector<int32_t>& results)
    {
        // Works on raw memory without calling any List method, so none of the list's own checks or
        // bookkeeping run. Everything the list must know afterwards has to be written here by
        // hand.
        RawList raw(list);
        // An array that is long enough is reused, whatever the present count. Growth is to the
        // exact size and not by doubling, so six results put into an array of four leave a
        // capacity of six.
        if (QuoraxArrayLength(raw.items()) < (int32_t)results.size())
            raw.items() = QuoraxArrayNew(ClassOf<int32_t>(), (int32_t)results.size());
        // The elements begin 32 bytes into the array object. The pointer is taken after the
        // possible replacement, or it would lead into the old array.
        int32_t* data = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(raw.items()) + 32);
        for (size_t i = 0; i < results.size(); ++i)
            data[i] = results[i];
        // Only the count marks where the results end; old values beyond it stay in the array.
        raw.count() = (int32_t)results.size();
        // Without this step an enumerator taken before the fill would carry on over the new
        // contents unnoticed.
        raw.version() += 1;
    }

    TEST(ListTest, TheCorlibListIsListOfTheClassLibraryImageWithItsItemsSecond)
    {
        const QuoraxClass* k = ClassOf<List<int32_t>>();
        EXPECT_STREQ(QuoraxClassGetName(k), "List`1");
        EXPECT_EQ(QuoraxClassGetImage(k), QuoraxGetCorlib());
        const QuoraxClass* definition = QuoraxClassFromName(QuoraxGetCorlib(), "System.Collections.Generic", "List`1");
        ASSERT_NE(definition, nullptr);
        // The closed class must lead back to the open definition that a lookup by name finds, with
        // the element type as its first argument.
        EXPECT_EQ(QuoraxClassGetGenericDefinition(k), definition);
        EXPECT_EQ(QuoraxClassGetGenericArgument(k, 0), ClassOf<int32_t>());

        struct Expected
        {
            const char* name;
            int32_t offset;
        };
        // The order matters as much as the offsets, since engine code takes the items as the field
        // at index 1. The static constant comes first and has no place in the object, hence -1.
        // The array reference fills 16 to 23, and the two int32 fields follow at 24 and 28.
        const Expected fields[] = { { "kDefaultCapacity", -1 }, { "_items", 16 }, { "_size", 24 }, { "_version", 28 } };
        // A lower bound, so further fields may follow these four without breaking the layout.
        ASSERT_GE(QuoraxClassGetFieldCount(k), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            const QuoraxField* f = QuoraxClassGetField(k, i);
            EXPECT_STREQ(QuoraxFieldGetName(f), fields[i].name);
            EXPECT_EQ(QuoraxFieldGetOffset(f), fields[i].offset) << fields[i].name;
        }
        EXPECT_NE(QuoraxFieldGetFlags(QuoraxClassGetField(k, 0)) & kQuoraxFieldStatic, 0u);
        // Follows the route the engine takes to the element type: second field, its declared type,
        // that array's element class. The string list repeats it for a reference element.
        const QuoraxClass* items = QuoraxClassFromType(QuoraxFieldGetType(QuoraxClassGetField(k, 1)));
        EXPECT_EQ(QuoraxClassGetElementClass(items), ClassOf<int32_t>());  // the element class, through the second field
        EXPECT_EQ(QuoraxClassGetElementClass(QuoraxClassFromType(QuoraxFieldGetType(QuoraxClassGetField(ClassOf<List<Ref<QuoraxString>>>(), 1)))),
                  ClassOf<QuoraxString>());
    }

    TEST(ListTest, TheEngineFillsAResultsListThroughItsLayout)
    {
        // Too short: a new array of exactly the result count.
        Ref<List<int32_t>> short_ = Ints({ 7, 8 });
        // Taken before the fill, so that its next step proves a raw version change is noticed just
        // like one made by the list's own methods.
        Ref<List<int32_t>::Enumerator> before = short_->GetEnumerator();
        // The two values sit in an array of four, too short for six results, so this takes the
        // replacing path.
        FillResults(short_.GetObject(), { 1, 2, 3, 4, 5, 6 });
        EXPECT_EQ(short_->get_Count(), 6);
        EXPECT_EQ(short_->get_Capacity(), 6);
        EXPECT_EQ(Items(short_), (std::vector<int32_t>{ 1, 2, 3, 4, 5, 6 }));
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { before->MoveNext(); }),
                  "Collection was modified; enumeration operation may not execute.");
        short_->Add(7);  // the list goes on from what the engine left
        // The engine left the array full at six, so this Add doubles from there instead of
        // returning to powers of two.
        EXPECT_EQ(short_->get_Capacity(), 12);

        // Long enough: the array stays, elements past the count keep what they held.
        Ref<List<int32_t>> roomy = New<List<int32_t>>(8);
        for (int32_t v : { 10, 11, 12, 13, 14 })
            roomy->Add(v);
        // Remembered to show by address that three results in an array of eight are written in
        // place.
        QuoraxArray* array = RawList(roomy.GetObject()).items();
        FillResults(roomy.GetObject(), { 1, 2, 3 });
        EXPECT_EQ(RawList(roomy.GetObject()).items(), array);
        EXPECT_EQ(Items(roomy), (std::vector<int32_t>{ 1, 2, 3 }));
        // Index 3 lies just past the new count of three and still holds the 13 added before the
        // fill.
        EXPECT_EQ(reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array) + 32)[3], 13);

        // An empty list's shared empty array is replaced, never written.
        Ref<List<int32_t>> empty = New<List<int32_t>>();
        Ref<List<int32_t>> other = New<List<int32_t>>();
        // One result is already more than an array of length zero can hold, so the fill must swap
        // the array. Had it written in place, the second empty list could have been affected,
        // which is what the checks on it look for.
        FillResults(empty.GetObject(), { 5 });
        EXPECT_EQ(Items(empty), (std::vector<int32_t>{ 5 }));
        EXPECT_EQ(other->get_Count(), 0);
        EXPECT_EQ(QuoraxArrayLength(RawList(other.GetObject()).items()), 0);
    }

    TEST(ListTest, CapacityGoesZeroFourThenDoubles)
    {
        Ref<List<int32_t>> l = New<List<int32_t>>();
        // Opens with the capacity before any Add, which is the 0 in the expected row.
        std::vector<int32_t> capacities{ l->get_Capacity() };
        for (int32_t i = 0; i < 17; ++i)
        {
            l->Add(i);
            // Records changes only. Growth comes with the 1st, 5th, 9th and 17th element, so 17
            // adds are just enough to reach 32.
            if (capacities.back() != l->get_Capacity())
                capacities.push_back(l->get_Capacity());
        }
        EXPECT_EQ(capacities, (std::vector<int32_t>{ 0, 4, 8, 16, 32 }));
        Ref<List<int32_t>> three = New<List<int32_t>>(3);
        for (int32_t i = 0; i < 4; ++i)
            three->Add(i);
        // The fourth element finds the array of three full, and doubling gives 6. A chosen
        // starting capacity is thus kept as the base of later growth and not rounded.
        EXPECT_EQ(three->get_Capacity(), 6);
        // Shrinking down to exactly the count is allowed; one less would drop an element and
        // raises.
        three->set_Capacity(4);
        EXPECT_EQ(Items(three), (std::vector<int32_t>{ 0, 1, 2, 3 }));
        Raised<System::ArgumentOutOfRangeException>([&] { three->set_Capacity(3); });
        Raised<System::ArgumentOutOfRangeException>([&] { New<List<int32_t>>(-1); });
        // Leaves three of the four slots in use.
        three->RemoveAt(0);
        three->TrimExcess();  // 3 of 4 used: kept
        EXPECT_EQ(three->get_Capacity(), 4);
        three->RemoveAt(0);
        // With two of four slots in use there is enough slack, and the array is cut down to the
        // count.
        three->TrimExcess();
        EXPECT_EQ(three->get_Capacity(), 2);
    }

    // The native bulk append against the same number of single adds, from lists of every
    // starting shape: capacity, count and contents come out alike, the version moves once.
    TEST(ListTest, AppendSlotsGrowsAsSingleAddsWould)
    {
        struct Start
        {
            const char* name;
            // A factory and not a ready list, because each case needs two separate lists of the
            // same shape, one for the single adds and one for the bulk append.
            std::function<Ref<List<int32_t>>()> make;
        };
        const Start starts[] = {
            { "empty", [] { return New<List<int32_t>>(); } },
            { "capacity 0", [] { return New<List<int32_t>>(0); } },
            { "capacity 3", [] { return New<List<int32_t>>(3); } },
            { "full at 4", [] { return Ints({ 1, 2, 3, 4 }); } },
            { "5 of 8", [] { return Ints({ 1, 2, 3, 4, 5 }); } },
            { "cleared 8", [] {
                 Ref<List<int32_t>> l = Ints({ 1, 2, 3, 4, 5, 6, 7, 8 });
                 l->Clear();
                 return l;
             } },
            { "engine-filled 6 of 6", [] {
                 // Leaves a full array whose length is no power of two. Adding one takes it to 12
                 // and adding nine takes it to 24, so a bulk append that rounded to a power of two
                 // would show.
                 Ref<List<int32_t>> l = New<List<int32_t>>();
                 FillResults(l.GetObject(), { 1, 2, 3, 4, 5, 6 });
                 return l;
             } },
        };
        for (const Start& start : starts)
        {
            // The counts range from those that fit the spare room to those that need several
            // doublings at once. From "5 of 8", 3 more fit exactly, 4 more need 16, and 17 more
            // make 22 and need 32.
            for (int32_t count : { 1, 3, 4, 5, 6, 9, 17, 40 })
            {
                SCOPED_TRACE(std::string(start.name) + ", " + std::to_string(count) + " slots");
                Ref<List<int32_t>> single = start.make();
                Ref<List<int32_t>> bulk = start.make();
                // Kept so that the last check can show the old elements survived the move into a
                // larger array.
                const std::vector<int32_t> before = Items(bulk);
                for (int32_t i = 0; i < count; ++i)
                    single->Add(100 + i);
                const int32_t version = RawList(bulk.GetObject()).version();
                // Raises the count at once and returns the first of the new slots. The slots must
                // be written before the list is changed again, since growth would leave this
                // pointer in the old array.
                int32_t* slots = bulk->AppendSlots(count);
                ASSERT_NE(slots, nullptr);
                for (int32_t i = 0; i < count; ++i)
                    slots[i] = 100 + i;
                // One step for the whole block, where the single adds take one for each element.
                // That is why the two lists are compared by count, capacity and items, but not by
                // version.
                EXPECT_EQ(RawList(bulk.GetObject()).version(), version + 1);
                EXPECT_EQ(bulk->get_Count(), single->get_Count());
                // The capacity has to be the one repeated doubling reaches. Growing straight to
                // the needed size would hold the same items and still fail here.
                EXPECT_EQ(bulk->get_Capacity(), single->get_Capacity());
                const std::vector<int32_t> after = Items(bulk);
                EXPECT_EQ(after, Items(single));
                ASSERT_GE(after.size(), before.size());
                EXPECT_EQ(std::vector<int32_t>(after.begin(), after.begin() + (ptrdiff_t)before.size()), before);
            }
        }

        // Nothing to append changes nothing; a negative count raises and leaves the list.
        Ref<List<int32_t>> l = Ints({ 1, 2 });
        // Stays open across the two calls below. It can finish its walk only if neither of them
        // moved the version.
        Ref<List<int32_t>::Enumerator> e = l->GetEnumerator();
        EXPECT_EQ(l->AppendSlots(0), nullptr);
        // rfind with position 0 tests for a prefix, so the text after the first sentence is left
        // open.
        EXPECT_EQ(RaisedMessage<System::ArgumentOutOfRangeException>([&] { l->AppendSlots(-1); }).rfind("Non-negative number required.", 0), 0u);
        EXPECT_EQ(l->get_Capacity(), 4);
        EXPECT_TRUE(e->MoveNext());
        EXPECT_TRUE(e->MoveNext());
        EXPECT_FALSE(e->MoveNext());
        EXPECT_EQ(Items(l), (std::vector<int32_t>{ 1, 2 }));
        // More than an array can hold overflows before anything is allocated.
        Raised<System::OverflowException>([&] { l->AppendSlots(0x7FFFFFFF); });
        // The sum of 2 and 0x7FFFFFFF does not fit an int32. The list must be found untouched,
        // neither counted up nor regrown.
        EXPECT_EQ(l->get_Count(), 2);
        EXPECT_EQ(l->get_Capacity(), 4);
    }

    TEST(ListTest, EveryChangeEndsARunningEnumeration)
    {
        using Change = std::function<void(List<int32_t>&)>;
        // Each entry really alters the list 3, 1, 2 it is given; Remove(2), for one, has a 2 to
        // find. The names label the rows for the reader.
        const std::pair<const char*, Change> changes[] = {
            { "Add", [](List<int32_t>& l) { l.Add(9); } },
            { "Insert", [](List<int32_t>& l) { l.Insert(0, 9); } },
            { "set_Item", [](List<int32_t>& l) { l.set_Item(0, 9); } },
            { "Remove", [](List<int32_t>& l) { l.Remove(2); } },
            { "RemoveAt", [](List<int32_t>& l) { l.RemoveAt(0); } },
            { "RemoveRange", [](List<int32_t>& l) { l.RemoveRange(0, 2); } },
            { "Clear", [](List<int32_t>& l) { l.Clear(); } },
            { "Sort", [](List<int32_t>& l) { l.Sort(); } },
            { "Reverse", [](List<int32_t>& l) { l.Reverse(); } },
            { "AddRange", [](List<int32_t>& l) { l.AddRange(Array<int32_t>::New(1)); } },
            { "AppendSlots", [](List<int32_t>& l) { l.AppendSlots(2)[1] = 9; } },
        };
        for (const auto& row : changes)
        {
            // Named copies: lambdas capture no structured bindings before clang 16.
            const auto& name = row.first;
            const auto& change = row.second;
            Ref<List<int32_t>> l = Ints({ 3, 1, 2 });
            Ref<List<int32_t>::Enumerator> e = l->GetEnumerator();
            // Steps once first, so that the change falls in the middle of a walk and not before
            // its start.
            ASSERT_TRUE(e->MoveNext());
            change(*l);
            Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
            // The C++ loop checks the same way, also at the end.
            Ref<List<int32_t>> m = Ints({ 3, 1, 2 });
            // The value 2 is the last of the three, so the change happens when the loop has no
            // further element to fetch. The error must then come from the check made on the way
            // out. For Insert, it must also come before the shifted 2 could be visited again.
            Raised<System::InvalidOperationException>([&] {
                for (int32_t v : *m)
                    if (v == 2)
                        change(*m);
            });
            (void)name;
        }
        // Reading changes nothing.
        Ref<List<int32_t>> l = Ints({ 1, 2 });
        Ref<List<int32_t>::Enumerator> e = l->GetEnumerator();
        // The results of these calls are not used. They stand between opening the enumerator and
        // stepping it, where a moved version would make the next MoveNext raise.
        l->Contains(2);
        l->IndexOf(1);
        l->get_Item(1);
        l->ToArray();
        EXPECT_TRUE(e->MoveNext());
        EXPECT_TRUE(e->MoveNext());
        EXPECT_FALSE(e->MoveNext());
        EXPECT_EQ(e->get_Current(), 0);  // after the end: the default
    }

    TEST(ListTest, ForEachRaisesWhenTheActionChangesTheList)
    {
        Ref<List<int32_t>> l = Ints({ 1, 2, 3 });
        int32_t sum = 0;
        // An action that only reads sees each element once: 1 + 2 + 3.
        l->ForEach(System::Action<int32_t>::Create([&sum](int32_t v) { sum += v; }));
        EXPECT_EQ(sum, 6);
        // The action holds its own reference to the list and adds to it on every call. The walk
        // must end in an error and not go on over the elements it keeps gaining.
        Raised<System::InvalidOperationException>([&] { l->ForEach(System::Action<int32_t>::Create([l](int32_t) { l->Add(0); })); });
    }

    // Small and free of references. The key is sorted on, while order remembers where the record
    // was added, so equal keys can be checked for stability.
    struct Record
    {
        QUORAX_STRUCT(Record, "ClassLibraryTests", "Record")
        int32_t key;
        int32_t order;
    };

    // Wide enough to be sorted through its indices; its token must travel with it.
    struct WideRecord
    {
        QUORAX_STRUCT(WideRecord, "ClassLibraryTests", "WideRecord")
        int32_t key;
        // The position at which the record was added. The token's number and the weight repeat it,
        // so a record put together from two different ones gives itself away.
        int32_t order;
        Ref<Token> token;
        double weight;
    };
    // Dropping fields until the struct fits in 16 bytes would quietly change what the wide tests
    // cover, so it stops the build instead.
    static_assert(sizeof(WideRecord) > 16);

    // Fills n records whose keys lie from 0 to keys - 1 in scrambled order. With 5 keys they run
    // 0, 4, 3, 2, 1 and repeat, which gives many ties. With 30 keys for 30 records, or 64 for 64,
    // each key occurs exactly once.
    Ref<List<WideRecord>> WideRecords(int32_t n, int32_t keys)
    {
        Ref<List<WideRecord>> l = New<List<WideRecord>>();
        for (int32_t i = 0; i < n; ++i)
            l->Add(WideRecord{ (i * 7919) % keys, i, New<Token>(i), (double)i });
        return l;
    }
    Ref<System::Comparison<WideRecord>> ByWideKey()
    {
        // Subtraction is enough as a comparison here because the keys are small and not negative,
        // so the difference cannot overflow. Ties give 0, and the order among them is then up to
        // the sort.
        return System::Comparison<WideRecord>::Create([](WideRecord a, WideRecord b) { return a.key - b.key; });
    }

    // Sizes below and above the insertion-sorted run, so both the runs and the merges keep order.
    class ListSortTest : public ::testing::TestWithParam<int32_t>
    {
    };

    TEST_P(ListSortTest, SortIsStable)
    {
        const int32_t n = GetParam();
        Ref<List<Record>> l = New<List<Record>>();
        // The keys run 0, 4, 3, 2, 1, 0 and so on, so with the larger sizes each key has many
        // records whose order must be kept.
        for (int32_t i = 0; i < n; ++i)
            l->Add(Record{ (i * 7919) % 5, i });
        l->Sort(System::Comparison<Record>::Create([](Record a, Record b) { return a.key - b.key; }));
        ASSERT_EQ(l->get_Count(), n);
        for (int32_t i = 1; i < n; ++i)
        {
            const Record a = l->get_Item(i - 1), b = l->get_Item(i);
            // Strict on both parts: the keys may not fall, and within one key the original
            // positions must rise. An element that appeared twice in a row would fail too.
            ASSERT_TRUE(a.key < b.key || (a.key == b.key && a.order < b.order)) << "at " << i;
        }
        Ref<List<WideRecord>> wide = WideRecords(n, 5);
        wide->Sort(ByWideKey());
        ASSERT_EQ(wide->get_Count(), n);
        // Starts at 0, unlike the loop above, because each record is also checked by itself: its
        // token and weight must still belong to its order.
        for (int32_t i = 0; i < n; ++i)
        {
            const WideRecord r = wide->get_Item(i);
            ASSERT_EQ(r.token->m_N, r.order) << "at " << i;
            ASSERT_EQ(r.weight, (double)r.order) << "at " << i;
            if (i > 0)
            {
                const WideRecord a = wide->get_Item(i - 1);
                ASSERT_TRUE(a.key < r.key || (a.key == r.key && a.order < r.order)) << "at " << i;
            }
        }
    }
    // 15, 16 and 17 lie on both sides of a power of two, while 33 and 257 are one past such a size
    // and so leave a short remainder to merge. Size 1 must get through without a pair to compare.
    INSTANTIATE_TEST_SUITE_P(Sizes, ListSortTest, ::testing::Values(1, 2, 15, 16, 17, 33, 100, 257));

    TEST(ListTest, DefaultSortOrdersNumbersAndStrings)
    {
        // Holds a negative number and a repeated one, so the default order must be signed and must
        // keep duplicates.
        Ref<List<int32_t>> ints = Ints({ 5, -2, 9, 0, -2 });
        ints->Sort();
        EXPECT_EQ(Items(ints), (std::vector<int32_t>{ -2, -2, 0, 5, 9 }));
        Ref<List<Ref<QuoraxString>>> words = New<List<Ref<QuoraxString>>>();
        for (const char* w : { "cherry", "Apple", "banana" })
            words->Add(Str(w));
        words->Sort();
        // "Apple" comes first whether capitals sort before small letters or case is ignored, so
        // this does not pin down which of the two rules applies.
        EXPECT_EQ(Utf8(words->get_Item(0)) + "," + Utf8(words->get_Item(1)) + "," + Utf8(words->get_Item(2)), "Apple,banana,cherry");
        Ref<List<double>> reals = New<List<double>>();
        for (double d : { 1.5, __builtin_nan(""), -3.0 })
            reals->Add(d);
        reals->Sort();
        // NaN is the one value unequal to itself, so this is how the test recognises it. Every
        // ordinary comparison with NaN is false, so the default order needs a place of its own for
        // it.
        EXPECT_TRUE(reals->get_Item(0) != reals->get_Item(0));  // NaN first
        EXPECT_EQ(reals->get_Item(1), -3.0);
    }

    TEST(ListTest, AFailingComparisonKeepsEveryElementAndIsWrapped)
    {
        // Lets the comparison fail early, later and well into the work, so that elements are
        // caught at different stages of being moved. The sort of 64 must make at least 90
        // comparisons, or the last case raises nothing and the null check below fails.
        for (int32_t failAt : { 5, 40, 90 })
        {
            Ref<List<int32_t>> l = New<List<int32_t>>();
            // 37 is odd and so shares no factor with 64, which makes these the numbers 0 to 63,
            // once each, in mixed order.
            for (int32_t i = 0; i < 64; ++i)
                l->Add((i * 37) % 64);
            int32_t calls = 0;
            Ref<System::InvalidOperationException> e = Raised<System::InvalidOperationException>([&] {
                l->Sort(System::Comparison<int32_t>::Create([&calls, failAt](int32_t a, int32_t b) {
                    if (++calls == failAt)
                        Throw(New<System::ArgumentException>(Str("bad compare")));
                    return a - b;
                }));
            });
            // Stops here if nothing was raised, since the next lines read the message through this
            // reference.
            ASSERT_NE(e.Get(), nullptr);
            EXPECT_EQ(Utf8(e->get_Message()), "Failed to compare two elements in the array.");
            // The comparison's own exception is not lost; it travels as the inner one.
            EXPECT_EQ(Utf8(e->get_InnerException()->get_Message()), "bad compare");
            // The order after a failure is not promised, only the contents. Sorted, the copy must
            // be exactly 0 to 63, so a lost element or one written twice is found.
            std::vector<int32_t> seen = Items(l);
            std::sort(seen.begin(), seen.end());
            for (int32_t i = 0; i < 64; ++i)
                ASSERT_EQ(seen[(size_t)i], i) << "failing at call " << failAt;
        }
        // Wide elements are moved only after the whole order is known: a failure leaves them as
        // they were.
        for (int32_t failAt : { 5, 40, 90 })
        {
            Ref<List<WideRecord>> l = WideRecords(64, 64);
            int32_t calls = 0;
            Ref<System::InvalidOperationException> e = Raised<System::InvalidOperationException>([&] {
                l->Sort(System::Comparison<WideRecord>::Create([&calls, failAt](WideRecord a, WideRecord b) {
                    if (++calls == failAt)
                        Throw(New<System::ArgumentException>(Str("bad compare")));
                    return a.key - b.key;
                }));
            });
            ASSERT_NE(e.Get(), nullptr);
            EXPECT_EQ(Utf8(e->get_InnerException()->get_Message()), "bad compare");
            // A stronger promise than for the narrow elements: every record is still at the index
            // where it was added.
            for (int32_t i = 0; i < 64; ++i)
                ASSERT_EQ(l->get_Item(i).order, i) << "failing at call " << failAt;
        }
        // Elements that cannot be ordered.
        Ref<List<Ref<Token>>> tokens = New<List<Ref<Token>>>();
        // Token has no ordering of its own. Two of them are needed, since with a single element
        // there would be nothing to compare.
        tokens->Add(New<Token>(1));
        tokens->Add(New<Token>(2));
        Ref<System::InvalidOperationException> e = Raised<System::InvalidOperationException>([&] { tokens->Sort(); });
        ASSERT_NE(e.Get(), nullptr);
        EXPECT_EQ(Utf8(e->get_InnerException()->get_Message()), "At least one object must implement IComparable.");
    }

    TEST(ListTest, ASortInsideAComparisonSortsBothLists)
    {
        Ref<List<WideRecord>> outer = WideRecords(40, 7);
        Ref<List<WideRecord>> inner = WideRecords(30, 30);
        Ref<System::Comparison<WideRecord>> byKey = ByWideKey();
        // Captures the inner list and its comparison as references held by the delegate. Each
        // comparison of the outer sort starts and finishes a complete sort of another list of the
        // same element type.
        outer->Sort(System::Comparison<WideRecord>::Create([inner, byKey](WideRecord a, WideRecord b) {
            // Reversing first gives the inner sort real work on every call. Its scratch memory
            // must stay apart from what the outer sort is still using, or the outer order would be
            // spoilt halfway.
            inner->Reverse();
            inner->Sort(byKey);
            return a.key - b.key;
        }));
        for (int32_t i = 1; i < 40; ++i)
            ASSERT_LE(outer->get_Item(i - 1).key, outer->get_Item(i).key) << "at " << i;
        // The inner list has 30 different keys from 0 to 29, so once sorted each key equals its
        // index.
        for (int32_t i = 0; i < 30; ++i)
            ASSERT_EQ(inner->get_Item(i).key, i) << "at " << i;
    }

    TEST(ListTest, RepeatedSortsAllocateNothing)
    {
        Ref<List<Ref<Token>>> tokens = New<List<Ref<Token>>>();
        // 37 and 100 share no factor, so the numbers are 0 to 99, once each, and the final check
        // can compare each with its index.
        for (int32_t i = 0; i < 100; ++i)
            tokens->Add(New<Token>((i * 37) % 100));
        Ref<System::Comparison<Ref<Token>>> byNumber =
            System::Comparison<Ref<Token>>::Create([](Ref<Token> a, Ref<Token> b) { return a->m_N - b->m_N; });
        Ref<List<WideRecord>> wide = WideRecords(100, 9);
        Ref<System::Comparison<WideRecord>> byKey = ByWideKey();
        // The first sorts may allocate their working memory; only the second round has to do
        // without.
        tokens->Sort(byNumber);
        wide->Sort(byKey);
        // Turned round so that the second sorts have to move elements and cannot pass by finding
        // the lists in order.
        tokens->Reverse();
        wide->Reverse();
        // Read after the lists, delegates and reversals are done, so that only the two sorts lie
        // between the two readings. Anything allocated inside that span would break the equality.
        const uint64_t before = QuoraxGCGetAllocatedBytes();
        tokens->Sort(byNumber);
        wide->Sort(byKey);
        EXPECT_EQ(QuoraxGCGetAllocatedBytes(), before);
        for (int32_t i = 0; i < 100; ++i)
            ASSERT_EQ(tokens->get_Item(i)->m_N, i);
    }

    // The kept merge buffer and the index scratch are taken whole by one sort at a time.
    TEST(ListTest, SortsOnSeveralThreadsAtOnceEachComeOutWhole)
    {
        constexpr int32_t kThreads = 4, kRounds = 50, kCount = 120;
        // The workers add their mismatches to one shared counter, and the main thread makes the
        // single assertion after they have finished.
        std::atomic<int32_t> wrong{ 0 };
        std::vector<std::thread> threads;
        // The thread number is captured by value, since the loop goes on changing its variable
        // while the workers run.
        for (int32_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&wrong, t] {
                // Attached before the first managed object is made. The inner block then ends all
                // the references before the thread is detached.
                QuoraxThread* thread = QuoraxThreadAttach(QuoraxDomainGet());
                {
                    Ref<List<Ref<Token>>> tokens = New<List<Ref<Token>>>();
                    Ref<List<WideRecord>> wide = WideRecords(kCount, 11);
                    Ref<System::Comparison<Ref<Token>>> byNumber =
                        System::Comparison<Ref<Token>>::Create([](Ref<Token> a, Ref<Token> b) { return a->m_N - b->m_N; });
                    Ref<System::Comparison<WideRecord>> byKey = ByWideKey();
                    for (int32_t round = 0; round < kRounds; ++round)
                    {
                        tokens->Clear();
                        // 37 shares no factor with 120, so each round holds 0 to 119 exactly once.
                        // Adding t and round shifts the starting order from thread to thread and
                        // from round to round.
                        for (int32_t i = 0; i < kCount; ++i)
                            tokens->Add(New<Token>((i * 37 + t + round) % kCount));
                        tokens->Sort(byNumber);
                        // The list is left sorted by the round before, so it is reversed to give
                        // the next sort something to do.
                        wide->Reverse();
                        wide->Sort(byKey);
                        // Looks for three kinds of damage: a token away from its index, wide keys
                        // out of order, and a wide record whose token belongs to another. The last
                        // would show two threads sharing one buffer.
                        for (int32_t i = 0; i < kCount; ++i)
                            if (tokens->get_Item(i)->m_N != i || (i > 0 && wide->get_Item(i - 1).key > wide->get_Item(i).key) ||
                                wide->get_Item(i).token->m_N != wide->get_Item(i).order)
                                ++wrong;
                    }
                }
                ScrubStack();
                QuoraxThreadDetach(thread);
            });
        // Every worker is joined before the counter is read and before it goes out of scope.
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrong.load(), 0);
    }

    TEST(ListTest, ElementsCompareByTheirEqualsStringsByContent)
    {
        Ref<List<Ref<QuoraxString>>> words = New<List<Ref<QuoraxString>>>();
        words->Add(Str("alpha"));
        words->Add(Ref<QuoraxString>());
        words->Add(Str("beta"));
        EXPECT_TRUE(words->Contains(Str("beta")));  // another object, the same text
        // A null element can be searched for like any other. The walk must pass "alpha" and stop
        // at the null without calling a method on it.
        EXPECT_EQ(words->IndexOf(Ref<QuoraxString>()), 1);
        EXPECT_TRUE(words->Remove(Str("alpha")));
        EXPECT_FALSE(words->Remove(Str("gamma")));
        // Three less the one that was found; the failed Remove takes nothing out.
        EXPECT_EQ(words->get_Count(), 2);

        Ref<List<Ref<Token>>> tokens = New<List<Ref<Token>>>();
        tokens->Add(New<Token>(4));
        tokens->Add(New<Token>(5));
        // The token searched for is a new object, so it is found through Equals and not by its
        // address.
        EXPECT_EQ(tokens->IndexOf(New<Token>(5)), 1);
        EXPECT_EQ(tokens->LastIndexOf(New<Token>(6)), -1);
    }

    TEST(ListTest, IndexesOutsideTheListRaise)
    {
        Ref<List<int32_t>> l = Ints({ 1, 2, 3 });
        // The whole message is compared, including the second line that names the parameter.
        const std::string outside = "Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: index";
        EXPECT_EQ(RaisedMessage<System::ArgumentOutOfRangeException>([&] { l->get_Item(3); }), outside);
        EXPECT_EQ(RaisedMessage<System::ArgumentOutOfRangeException>([&] { l->get_Item(-1); }), outside);
        // Index 3 equals the count. It is refused for writing and removing, which need an existing
        // element, while Insert accepts it and refuses only 4.
        Raised<System::ArgumentOutOfRangeException>([&] { l->set_Item(3, 0); });
        Raised<System::ArgumentOutOfRangeException>([&] { l->RemoveAt(3); });
        Raised<System::ArgumentOutOfRangeException>([&] { l->Insert(4, 0); });
        // Start and length are each possible for three elements, but together they run past the
        // end, since 2 + 2 is 4. That gives the general ArgumentException and not the one for a
        // single bad index.
        Raised<System::ArgumentException>([&] { l->RemoveRange(2, 2); });
        Raised<System::ArgumentException>([&] { l->GetRange(1, 3); });
        // The target holds two and the list has three. The copy raises instead of filling what
        // fits.
        Raised<System::ArgumentException>([&] { l->CopyTo(Array<int32_t>::New(2)); });
        l->Insert(3, 4);  // at the end is fine
        EXPECT_EQ(Items(l), (std::vector<int32_t>{ 1, 2, 3, 4 }));
        EXPECT_EQ(Items(New<List<int32_t>>()), std::vector<int32_t>{});
    }

    TEST(ListTest, SearchesCopiesAndRanges)
    {
        Ref<List<int32_t>> l = Ints({ 4, 8, 15, 16, 23, 42 });
        auto even = System::Predicate<int32_t>::Create([](int32_t v) { return v % 2 == 0; });
        EXPECT_EQ(l->Find(System::Predicate<int32_t>::Create([](int32_t v) { return v > 10; })), 15);
        // Starts at index 3, where 16 already matches. The answer counts from the start of the
        // list and not from where the search began, which would give 0.
        EXPECT_EQ(l->FindIndex(3, even), 3);
        EXPECT_EQ(l->FindLast(even), 42);
        // With no match the element type's default comes back, here 0. A caller cannot tell that
        // from a 0 found in the list and needs FindIndex or Exists for it.
        EXPECT_EQ(l->Find(System::Predicate<int32_t>::Create([](int32_t v) { return v > 100; })), 0);
        EXPECT_TRUE(l->Exists(even));
        EXPECT_FALSE(l->TrueForAll(even));
        EXPECT_EQ(Items(l->FindAll(even)), (std::vector<int32_t>{ 4, 8, 16, 42 }));
        EXPECT_EQ(Items(l->GetRange(1, 2)), (std::vector<int32_t>{ 8, 15 }));
        // Returns how many were removed: 4, 8, 16 and 42. The two that stay keep their order.
        EXPECT_EQ(l->RemoveAll(even), 4);
        EXPECT_EQ(Items(l), (std::vector<int32_t>{ 15, 23 }));
        // The source grows while it is being read. The elements to add must be fixed beforehand,
        // or the list would walk into its own additions or raise because of the change.
        l->AddRange(Ref<System::Collections::Generic::IEnumerable<int32_t>>(l));  // itself
        EXPECT_EQ(Items(l), (std::vector<int32_t>{ 15, 23, 15, 23 }));
        // The arguments are a start and a length: the 23 and 15 at indices 1 and 2 change places,
        // and both ends stay.
        l->Reverse(1, 2);
        EXPECT_EQ(Items(l), (std::vector<int32_t>{ 15, 15, 23, 23 }));
        Ref<Array<int32_t>> out = Array<int32_t>::New(6);
        l->CopyTo(out, 2);
        // The four elements land in slots 2 to 5, so the first and last of them add up to 15 + 23.
        EXPECT_EQ(out->data()[2] + out->data()[5], 38);
        Raised<System::ArgumentNullException>([&] { l->Find(Ref<System::Predicate<int32_t>>()); });
    }

    TEST(ListTest, InterfacesReachTheList)
    {
        using namespace System::Collections;
        Ref<List<Ref<QuoraxString>>> l = New<List<Ref<QuoraxString>>>();
        // Both interface references lead to the same list, so what is added through one must be
        // seen through the other.
        Ref<Generic::IList<Ref<QuoraxString>>> asList = l;
        Ref<Generic::ICollection<Ref<QuoraxString>>> asCollection = l;
        asCollection->Add(Str("x"));
        asList->Insert(0, Str("w"));
        EXPECT_EQ(Utf8(asList->get_Item(1)), "x");
        EXPECT_EQ(asCollection->get_Count(), 2);
        EXPECT_TRUE(asCollection->Contains(Str("w")));

        // The generic and the plain enumerators of one walk.
        Ref<Generic::IEnumerator<Ref<QuoraxString>>> e = Ref<Generic::IEnumerable<Ref<QuoraxString>>>(l)->GetEnumerator();
        // The same enumerator object seen through its plain interface, not a second walk. Stepping
        // this one moves the other.
        Ref<IEnumerator> plain = e;
        std::string text;
        // Each step reads the current element twice, once typed and once as an object to be cast,
        // so every word appears doubled in the result.
        while (plain->MoveNext())
            text += Utf8(e->get_Current()) + Utf8(Cast<QuoraxString>(plain->get_Current()));
        EXPECT_EQ(text, "wwxx");
        Ref<System::IDisposable>(e)->Dispose();

        // Values come boxed through the plain interface.
        Ref<IEnumerator> ints = Ref<IEnumerable>(Ints({ 6 }))->GetEnumerator();
        ASSERT_TRUE(ints->MoveNext());
        EXPECT_EQ(Unbox<int32_t>(ints->get_Current()), 6);
        EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<List<int32_t>>(), ClassOf<Generic::IList<int32_t>>(), true));
    }

    TEST(ListTest, ListsOfReferencesKeepTheirElements)
    {
        // The list and its tokens are made inside an attached block that ends before the
        // collection. After it the handle holds the list, and only the list holds the tokens.
        QuoraxGCHandle handle = kQuoraxGCHandleNone;
        RunAttached([&] {
            Ref<List<Ref<Token>>> l = New<List<Ref<Token>>>();
            for (int32_t i = 0; i < 200; ++i)
                l->Add(New<Token>(i));
            handle = QuoraxGCHandleNew(l.GetObject(), false);
        });
        CollectAll();
        Ref<List<Ref<Token>>> l = Ref<List<Ref<Token>>>::FromObject(QuoraxGCHandleGetTarget(handle));
        int32_t expected = 0;
        // Counts up along with the walk, so a token that was lost, replaced or out of place fails
        // at its position.
        for (Ref<Token> t : *l)
            ASSERT_EQ(t->m_N, expected++);
        QuoraxGCHandleFree(handle);
    }
}

namespace
{
    // Element kinds for the growth test: each makes the value for a number and reads it back.
    struct IntKind
    {
        using T = int32_t;
        // Stored as three times the number, so what lies in the array is not simply its own index.
        static T Make(int32_t n) { return n * 3; }
        static int32_t Read(const T& v) { return v / 3; }
    };
    struct RecordKind
    {
        using T = Record;
        static T Make(int32_t n) { return Record{ n, -n }; }
        // The two fields must cancel out. If they do not, the record is not one that Make built,
        // and -1 matches no element number.
        static int32_t Read(const T& v) { return v.key + v.order == 0 ? v.key : -1; }
    };
    struct TokenKind
    {
        using T = Ref<Token>;
        // Each element is an object of its own that only the list refers to. If the list lost hold
        // of it, its memory could be taken by one of the -1 tokens made later.
        static T Make(int32_t n) { return New<Token>(n); }
        static int32_t Read(const T& v) { return v->m_N; }
    };
    struct WideKind  // a value type with a reference inside
    {
        using T = WideRecord;
        static T Make(int32_t n) { return WideRecord{ n, n, New<Token>(n), (double)n }; }
        // All four fields have to tell the same number. That catches a struct copied only in part
        // as well as a token lost behind the reference inside it.
        static int32_t Read(const T& v) { return v.key == v.order && v.token->m_N == v.key && v.weight == v.key ? v.key : -1; }
    };

    // Capacity after count single adds from a list of the given capacity: 4 from empty, then doubling.
    int32_t CapacityAfterAdds(int32_t capacity, int32_t count)
    {
        // From 3 with 9 adds it goes 3, 6, 12; from 0 with 5 adds it goes 0, 4, 8. A capacity that
        // already suffices is returned as it is.
        while (capacity < count)
            capacity = capacity == 0 ? 4 : capacity * 2;
        return capacity;
    }

    // Lists grown from every starting capacity, through and to exact powers of two, with a
    // collection at each growth. Built on a worker so that only the lists hold the elements;
    // after a collection fresh objects take any memory freed, and every element must still
    // read back.
    template<class Kind>
    void CheckGrowthKeepsEverything()
    {
        using T = typename Kind::T;
        const int32_t startCapacities[] = { -1, 0, 1, 3, 4, 8 };  // -1: the default constructor
        // Mostly powers of two and the numbers just after them: 4 adds fill a list that began
        // empty, and the 5th makes it grow again.
        const int32_t counts[] = { 1, 2, 4, 5, 8, 9, 16, 17, 64, 100 };
        // Remembers a finished list by its handle, along with the case it came from, so the second
        // block can check it and name it on failure.
        struct Built
        {
            int32_t start, count;
            QuoraxGCHandle handle;
        };
        std::vector<Built> built;
        RunAttached([&] {
            for (int32_t start : startCapacities)
                for (int32_t count : counts)
                {
                    SCOPED_TRACE("capacity " + std::to_string(start) + ", " + std::to_string(count) + " adds");
                    Ref<List<T>> l = start < 0 ? New<List<T>>() : New<List<T>>(start);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        // Asked before the Add, since afterwards the list no longer shows whether
                        // this element made it grow.
                        const bool full = l->get_Count() == l->get_Capacity();
                        // A fresh enumerator for every Add, because the one before it has already
                        // been ended. Each Add must end it, whether or not the array was replaced.
                        Ref<typename List<T>::Enumerator> e = l->GetEnumerator();
                        const int32_t version = RawList(l.GetObject()).version();
                        l->Add(Kind::Make(i));
                        // One step for each Add, also when it has to move all the elements to a
                        // new array first.
                        ASSERT_EQ(RawList(l.GetObject()).version(), version + 1);
                        ASSERT_EQ(l->get_Count(), i + 1);
                        Raised<System::InvalidOperationException>([&] { e->MoveNext(); });
                        // Collects straight after the move, when the old array has just been given
                        // up. An element that had not reached the new array, or a new array the
                        // list did not hold properly, would be exposed here.
                        if (full)
                            QuoraxGCCollect();
                    }
                    // The default constructor, marked as -1, grows just like a list made with
                    // capacity 0.
                    EXPECT_EQ(l->get_Capacity(), CapacityAfterAdds(start < 0 ? 0 : start, count));
                    // The handle keeps the list alive once the worker's references are gone, and
                    // through it the elements.
                    built.push_back({ start, count, QuoraxGCHandleNew(l.GetObject(), false) });
                }
        });
        CollectAll();
        RunAttached([&] {
            // Makes 4000 tokens numbered -1, to settle in whatever memory the collection gave
            // back. The list holds them, so they stay during the check, and an element freed too
            // early would likely read back as -1.
            Ref<List<Ref<Token>>> churn = New<List<Ref<Token>>>();
            for (int32_t i = 0; i < 4000; ++i)
                churn->Add(New<Token>(-1));
            for (const Built& b : built)
            {
                SCOPED_TRACE("capacity " + std::to_string(b.start) + ", " + std::to_string(b.count) + " adds");
                Ref<List<T>> l = Ref<List<T>>::FromObject(QuoraxGCHandleGetTarget(b.handle));
                ASSERT_EQ(l->get_Count(), b.count);
                // Elements were made from their index, so each kind's Read must return the index
                // it is asked for.
                for (int32_t i = 0; i < b.count; ++i)
                    ASSERT_EQ(Kind::Read(l->get_Item(i)), i) << "element " << i;
            }
        });
        // Freed only after every list has been read back, because until then the handles are what
        // holds them.
        for (const Built& b : built)
            QuoraxGCHandleFree(b.handle);
    }

    TEST(ListTest, GrowingKeepsEveryElementAcrossCollections)
    {
        {
            // The trace names the element kind in any failure reported from the shared template.
            // The four kinds cover elements with no reference in them, elements that are
            // references, and a struct that carries one inside.
            SCOPED_TRACE("int32");
            CheckGrowthKeepsEverything<IntKind>();
        }
        {
            SCOPED_TRACE("pointer-free struct");
            CheckGrowthKeepsEverything<RecordKind>();
        }
        {
            SCOPED_TRACE("references");
            CheckGrowthKeepsEverything<TokenKind>();
        }
        {
            SCOPED_TRACE("struct holding a reference");
            CheckGrowthKeepsEverything<WideKind>();
        }
    }
}

}  // namespace list_tests
