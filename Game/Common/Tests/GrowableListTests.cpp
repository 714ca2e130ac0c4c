// The game's array list: growth, insertion, removal, its stable bubble sort, trimming, the
// index checks against the buffer, and its enumerator.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/GrowableList.h"

namespace growable_list_tests
{

using namespace game_test;
using game::GrowableList;

namespace growable_test
{
    // An element that sorts by key and remembers where it came from.
    class Tagged final : public System::Object
    {
        QUORAX_CLASS(Tagged, "", "Tagged", System::Object)

    public:
        Tagged(int32_t key, char16_t tag) : key(key), tag(tag) {}
        int32_t key;
        char16_t tag;
    };
}

namespace
{
    using growable_test::Tagged;
    using Ints = GrowableList<int32_t>;
    using Texts = GrowableList<Ref<System::String>>;
    using Tags = GrowableList<Ref<Tagged>>;

    // Stops at size, since get_Item would also answer the unused slots of the buffer behind it. An
    // empty list never enters the loop, which matters because its buffer may be null and get_Item
    // would then raise.
    std::vector<int32_t> Used(Ref<Ints> list)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->size; ++i)
            out.push_back(list->get_Item(i));
        return out;
    }

    // Fills through Add, so a list of one to 32 values sits in a 32-slot buffer with spare room,
    // and an empty vector gives a list whose buffer is still null.
    Ref<Ints> ListOf(const std::vector<int32_t>& values)
    {
        Ref<Ints> list = New<Ints>();
        for (int32_t v : values)
            list->Add(v);
        return list;
    }

    // Compares instead of subtracting, so the sign is right even for values whose difference would
    // overflow an int32_t.
    Ref<Ints::CompareFunc> Ascending()
    {
        return Ints::CompareFunc::Create([](int32_t a, int32_t b) { return a > b ? 1 : (a < b ? -1 : 0); });
    }

    // Counts the slots allocated, not the elements used. A list without a buffer answers 0, so the
    // helper can be called before the first Add.
    int32_t Capacity(Ref<Ints> list) { return list->buffer.Get() != nullptr ? list->buffer->get_Length() : 0; }

    TEST(GrowableListTest, GrowsTo32ThenDoublesFromWhatTheBufferHolds)
    {
        Ref<Ints> list = New<Ints>();
        // Nothing is allocated on construction; the first element pays for the 32 slots.
        EXPECT_EQ(list->buffer.Get(), nullptr);
        list->Add(0);
        EXPECT_EQ(Capacity(list), 32);
        for (int32_t i = 1; i < 32; ++i)
            list->Add(i);
        EXPECT_EQ(Capacity(list), 32);
        list->Add(32);  // the 33rd
        EXPECT_EQ(Capacity(list), 64);
        EXPECT_EQ(list->size, 33);
        // Growing moves to a new buffer, so the elements stored before it are read back along with
        // the one that caused it.
        for (int32_t i = 0; i < 33; ++i)
            ASSERT_EQ(list->get_Item(i), i);

        // Forty elements live in a 64-slot buffer until ToArray cuts it to 40. The next Add then
        // finds the buffer full and doubles what is there, 40 to 80, rather than returning to the
        // 32, 64, 128 series.
        Ref<Ints> trimmed = New<Ints>();
        for (int32_t i = 0; i < 40; ++i)
            trimmed->Add(i);
        trimmed->ToArray();
        EXPECT_EQ(Capacity(trimmed), 40);
        trimmed->Add(40);
        EXPECT_EQ(Capacity(trimmed), 80);
        EXPECT_EQ(trimmed->get_Item(39), 39);
        EXPECT_EQ(trimmed->get_Item(40), 40);

        Ref<Ints> inserted = New<Ints>();
        inserted->Insert(5, 7);  // the first insert allocates too
        EXPECT_EQ(Capacity(inserted), 32);
    }

    TEST(GrowableListTest, InsertAtSizeOrANegativeIndexAppends)
    {
        struct Case
        {
            int32_t index;
            std::vector<int32_t> expected;
        };
        // With three elements, index 3 is the first that counts as an append. Both -1 and 40 are
        // taken the same way rather than raising, while 0 and 2 move the elements from that index
        // up by one.
        const Case cases[] = {
            { 3, { 1, 2, 3, 9 } },   // at size
            { -1, { 1, 2, 3, 9 } },
            { 40, { 1, 2, 3, 9 } },  // past the buffer
            { 0, { 9, 1, 2, 3 } },
            { 2, { 1, 2, 9, 3 } },
        };
        for (const Case& c : cases)
        {
            // Each case starts from a new list, because Insert changes the list in place.
            Ref<Ints> list = ListOf({ 1, 2, 3 });
            list->Insert(c.index, 9);
            EXPECT_EQ(Used(list), c.expected) << "insert at " << c.index;
        }
        // A full buffer grows before the elements move up.
        Ref<Ints> full = New<Ints>();
        for (int32_t i = 0; i < 32; ++i)
            full->Add(i);
        // All 32 slots are in use, so the move up needs a 33rd. The buffer doubles to 64 first,
        // and the old last element, 31, ends at index 32.
        full->Insert(0, -1);
        EXPECT_EQ(Capacity(full), 64);
        EXPECT_EQ(full->size, 33);
        EXPECT_EQ(full->get_Item(0), -1);
        EXPECT_EQ(full->get_Item(32), 31);
    }

    TEST(GrowableListTest, SortOrdersInPlace)
    {
        // Each row holds the input and then the expected order. The empty row sorts a list that
        // has no buffer at all, and the single element row makes no comparison.
        const std::vector<std::vector<int32_t>> cases[] = {
            { { 3, 1, 2 }, { 1, 2, 3 } },
            { { 1, 2, 5, 3, 4, 0 }, { 0, 1, 2, 3, 4, 5 } },
            { { 5, 4, 3, 2, 1 }, { 1, 2, 3, 4, 5 } },
            { { 2, 2, 1 }, { 1, 2, 2 } },
            { {}, {} },
            { { 7 }, { 7 } },
        };
        for (const auto& c : cases)
        {
            Ref<Ints> list = ListOf(c[0]);
            list->Sort(Ascending());
            EXPECT_EQ(Used(list), c[1]);
        }
    }

    TEST(GrowableListTest, SortKeepsEqualElementsInTheirOrder)
    {
        Ref<Tags> list = New<Tags>();
        // The letters follow the order of arrival, so the result shows whether equal keys kept it.
        // Key 0 gives d, g, key 1 gives b, e and key 2 gives a, c, f, which reads "dgbeacf".
        const std::pair<int32_t, char16_t> input[] = { { 2, u'a' }, { 1, u'b' }, { 2, u'c' }, { 0, u'd' }, { 1, u'e' }, { 2, u'f' }, { 0, u'g' } };
        for (const auto& [key, tag] : input)
            list->Add(New<Tagged>(key, tag));
        // Subtracting is enough here: the keys run from 0 to 2, so the difference cannot overflow,
        // and equal keys give 0, which must not cause an exchange.
        list->Sort(Tags::CompareFunc::Create([](Ref<Tagged> a, Ref<Tagged> b) { return a->key - b->key; }));
        std::u16string order;
        for (int32_t i = 0; i < list->size; ++i)
            order += list->get_Item(i)->tag;
        EXPECT_EQ(order, u"dgbeacf");
    }

    TEST(GrowableListTest, SortRestartsTwoBeforeThePassesFirstExchange)
    {
        // [1, 2, 3, 5, 4]: the first pass exchanges at 3, so the second starts at 1.
        Ref<Ints> list = ListOf({ 1, 2, 3, 5, 4 });
        // The compare function logs into a list of its own, so logging does not touch the list
        // being sorted.
        Ref<Ints> seen = New<Ints>();
        list->Sort(Ints::CompareFunc::Create([seen](int32_t a, int32_t b) {
            // Packs a pair of single digits into one number, the left element first: comparing 5
            // with 4 is logged as 54.
            seen->Add(a * 10 + b);
            return a - b;
        }));
        EXPECT_EQ(Used(list), (std::vector<int32_t>{ 1, 2, 3, 4, 5 }));
        // The first pass logs 12, 23, 35, 54 and exchanges at position 3. The second starts at 3 -
        // 2 = 1 with 23, 34, 45 and exchanges nothing, which ends the sort. The pair at position 0
        // is not compared again, since the 4 that moved down came no further than position 3.
        EXPECT_EQ(Used(seen), (std::vector<int32_t>{ 12, 23, 35, 54, 23, 34, 45 }));
    }

    TEST(GrowableListTest, SortWorksOverTheSizeItReadFirst)
    {
        Ref<Ints> list = ListOf({ 2, 1 });
        Ref<Ints> target = list;
        // The compare function adds to the list while it is being sorted. The limit of four bounds
        // the growth, and the additions fit the 32 slots, so the buffer is not replaced in the
        // middle of the sort.
        list->Sort(Ints::CompareFunc::Create([target](int32_t a, int32_t b) {
            if (target->size < 4)
                target->Add(0);
            return a - b;
        }));
        // Comparing 2 with 1 adds the first 0 and exchanges; the second pass compares 1 with 2 and
        // adds the other 0. Had the size been read again, the zeros would have been compared too
        // and moved to the front.
        EXPECT_EQ(Used(list), (std::vector<int32_t>{ 1, 2, 0, 0 }));
    }

    TEST(GrowableListTest, SortingTwoElementsWithoutACompareFunctionIsTheNullReferenceError)
    {
        Ref<Ints> two = ListOf({ 2, 1 });
        // The compare function is first needed when two elements meet, so the error comes from
        // that call and not from a check on entry. That is why the shorter lists below pass null
        // without raising.
        Raised<System::NullReferenceException>([&] { two->Sort(nullptr); });
        Ref<Ints> one = ListOf({ 1 });
        one->Sort(nullptr);  // nothing to compare
        New<Ints>()->Sort(nullptr);
        EXPECT_EQ(Used(one), (std::vector<int32_t>{ 1 }));
    }

    TEST(GrowableListTest, ToArrayAnswersTheTrimmedBufferItself)
    {
        Ref<Ints> empty = New<Ints>();
        // With no elements the answer is null and not an array of length 0, so a caller has to
        // test it before reading its length.
        EXPECT_EQ(empty->ToArray().Get(), nullptr);
        Ref<Ints> cleared = ListOf({ 1, 2 });
        // Clear by itself keeps the buffer. It is ToArray, finding size 0, that drops it, as the
        // null buffer below shows.
        cleared->Clear();
        EXPECT_EQ(cleared->ToArray().Get(), nullptr);
        EXPECT_EQ(cleared->buffer.Get(), nullptr);

        Ref<Ints> five = ListOf({ 1, 2, 3, 4, 5 });
        // Makes sure there is something to trim: five elements in 32 slots.
        ASSERT_EQ(Capacity(five), 32);
        Ref<Array<int32_t>> array = five->ToArray();
        ASSERT_EQ(array->get_Length(), 5);
        // The array is shared with the list and not a copy, so a write through either one shows in
        // the other for as long as the list keeps this buffer.
        EXPECT_EQ(array.Get(), five->buffer.Get());
        EXPECT_EQ(std::vector<int32_t>(array->begin(), array->end()), (std::vector<int32_t>{ 1, 2, 3, 4, 5 }));
        EXPECT_EQ(five->ToArray().Get(), array.Get());  // already exact: unchanged
    }

    TEST(GrowableListTest, PopTakesTheLastElementOrAnswersTheDefault)
    {
        Ref<Texts> texts = New<Texts>();
        // Popping before anything was added must not touch the buffer, which is still null.
        EXPECT_EQ(texts->Pop().Get(), nullptr);
        texts->Add(Str("a"));
        texts->Add(Str("b"));
        EXPECT_EQ(Utf8(texts->Pop()), "b");
        EXPECT_EQ(texts->size, 1);
        // The popped slot is set back to null, so the buffer does not keep the string alive after
        // the list has given it up.
        EXPECT_EQ(texts->buffer->at(1).Get(), nullptr);
        EXPECT_EQ(Utf8(texts->Pop()), "a");
        EXPECT_EQ(texts->Pop().Get(), nullptr);
        EXPECT_EQ(texts->size, 0);
        // For integers the default is 0, so the answer alone does not tell an empty list from a
        // popped 0; size does.
        EXPECT_EQ(New<Ints>()->Pop(), 0);
    }

    TEST(GrowableListTest, RemoveTakesOnlyTheFirstEqualElement)
    {
        Ref<Texts> texts = New<Texts>();
        for (const char* t : { "a", "b", "a", "c" })
            texts->Add(Str(t));
        EXPECT_TRUE(texts->Remove(Str("a")));  // equal text, another object
        ASSERT_EQ(texts->size, 3);
        EXPECT_EQ(Utf8(texts->get_Item(0)), "b");
        EXPECT_EQ(Utf8(texts->get_Item(1)), "a");
        EXPECT_EQ(Utf8(texts->get_Item(2)), "c");
        EXPECT_EQ(texts->buffer->at(3).Get(), nullptr);  // the freed slot
        EXPECT_FALSE(texts->Remove(Str("z")));
        // Without a buffer there is nothing to search, and the answer is false rather than an
        // error.
        EXPECT_FALSE(New<Texts>()->Remove(Str("a")));

        Ref<Ints> ints = ListOf({ 4, 5, 6 });
        // Indexes outside the elements are ignored. Here -1 lies below them and 3 equals the size,
        // although slot 3 exists in the buffer.
        ints->RemoveAt(-1);
        ints->RemoveAt(3);
        EXPECT_EQ(Used(ints), (std::vector<int32_t>{ 4, 5, 6 }));
        ints->RemoveAt(0);
        EXPECT_EQ(Used(ints), (std::vector<int32_t>{ 5, 6 }));
        // The elements after the removed one move down, and the slot left over at the end, index
        // 2, is reset to 0.
        EXPECT_EQ(ints->buffer->at(2), 0);
        New<Ints>()->RemoveAt(0);
    }

    TEST(GrowableListTest, ContainsAndIndexOfUseTheElementsEquality)
    {
        Ref<Texts> texts = New<Texts>();
        // A null is not found in an empty list, even though the unused slots of a reference buffer
        // hold null; the search goes by size.
        EXPECT_FALSE(texts->Contains(nullptr));
        EXPECT_EQ(texts->IndexOf(Str("a")), -1);
        texts->Add(Str("a"));
        // A null element is a legal entry. It also stands before "b", so the search for "b" has to
        // compare against it without failing.
        texts->Add(nullptr);
        texts->Add(Str("b"));
        EXPECT_TRUE(texts->Contains(nullptr));
        EXPECT_EQ(texts->IndexOf(nullptr), 1);
        EXPECT_EQ(texts->IndexOf(Str("b")), 2);
        EXPECT_FALSE(texts->Contains(Str("c")));
        texts->Clear();
        EXPECT_FALSE(texts->Contains(Str("a")));  // the old elements are past size
    }

    TEST(GrowableListTest, IndexingChecksTheBufferNotTheSize)
    {
        Ref<Ints> list = New<Ints>();
        // Before the first Add there is no buffer to check an index against, so index 0 gives the
        // null reference error instead of the range error.
        Raised<System::NullReferenceException>([&] { list->get_Item(0); });
        list->Add(5);
        EXPECT_EQ(list->get_Item(31), 0);  // past size, inside the buffer
        // Writing past size stores into the buffer but does not lengthen the list; size stays 1.
        list->set_Item(31, 8);
        EXPECT_EQ(list->buffer->at(31), 8);
        EXPECT_EQ(list->size, 1);
        // The first index refused is the buffer's length, 32, and not the list's size of 1.
        Raised<System::IndexOutOfRangeException>([&] { list->get_Item(32); });
        Raised<System::IndexOutOfRangeException>([&] { list->set_Item(-1, 0); });
    }

    TEST(GrowableListTest, ClearKeepsTheBufferAndReleaseDropsIt)
    {
        Ref<Ints> list = ListOf({ 1, 2, 3 });
        // A reference of its own lets the test compare buffers later, and read the old contents
        // after Clear.
        Ref<Array<int32_t>> buffer = list->buffer;
        list->Clear();
        EXPECT_EQ(list->size, 0);
        EXPECT_EQ(list->buffer.Get(), buffer.Get());
        EXPECT_EQ(buffer->at(2), 3);  // contents stay
        list->Add(9);
        EXPECT_EQ(list->buffer.Get(), buffer.Get());  // no allocation on refill
        list->Release();
        EXPECT_EQ(list->size, 0);
        EXPECT_EQ(list->buffer.Get(), nullptr);
    }

    TEST(GrowableListTest, TheEnumeratorReadsTheSizeBeforeEachElement)
    {
        Ref<Ints> list = ListOf({ 1, 2, 3 });
        // MoveNext belongs to the non-generic interface and get_Current to the generic one, hence
        // the conversions on the calls below.
        Ref<System::Collections::Generic::IEnumerator<int32_t>> e = list->GetEnumerator();
        std::vector<int32_t> seen;
        while (Ref<System::Collections::IEnumerator>(e)->MoveNext())
        {
            seen.push_back(e->get_Current());
            if (seen.size() == 1)
                list->Add(4);  // reached
            if (seen.size() == 2)
                list->RemoveAt(0);  // [2, 3, 4]: position 2 holds 4 now
        }
        // After 1, the list is [1, 2, 3, 4]. After 2, removing the first element moves the rest
        // down, so the 3 slips to position 1, which has been passed, and position 2 gives 4.
        // Changing the list during the walk raises nothing, but it can skip elements.
        EXPECT_EQ(seen, (std::vector<int32_t>{ 1, 2, 4 }));
        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(e)->MoveNext());
        // Size is 4 again and position 3 would now exist, yet an enumerator that has once answered
        // false does not resume.
        list->Add(5);
        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(e)->MoveNext());  // ended stays ended

        EXPECT_FALSE(Ref<System::Collections::IEnumerator>(New<Ints>()->GetEnumerator())->MoveNext());
        Raised<System::NotSupportedException>([&] { Ref<System::Collections::IEnumerator>(e)->Reset(); });
    }

    TEST(GrowableListTest, AnEnumerationSurvivesCollectionsBetweenSteps)
    {
        Ref<System::Collections::Generic::IEnumerator<Ref<System::String>>> e;
        // The list is made inside the callback so that its local reference is gone when the walk
        // starts; only the enumerator leaves the callback.
        RunAttached([&] {
            Ref<Texts> texts = New<Texts>();  // held only by the enumerator
            // Fifty elements go past the first 32 slots, so the strings have also been through one
            // growth of the buffer.
            for (int32_t i = 0; i < 50; ++i)
                texts->Add(Str(std::to_string(i).c_str()));
            e = texts->GetEnumerator();
        });
        int32_t count = 0;
        while (Ref<System::Collections::IEnumerator>(e)->MoveNext())
        {
            // Collecting between MoveNext and get_Current puts both the enumerator's current
            // element and the list behind it to the test.
            CollectAll();
            EXPECT_EQ(Utf8(e->get_Current()), std::to_string(count));
            ++count;
        }
        // The loop body checks only what it reaches, so an enumeration that ended early would go
        // unnoticed without this count.
        EXPECT_EQ(count, 50);
    }
}

}  // namespace growable_list_tests
