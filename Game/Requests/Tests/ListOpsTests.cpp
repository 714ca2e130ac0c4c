// The two list operations on the class library's list, through the list interface.
#include "Game/Tests/GameTestSupport.h"

#include <vector>

#include "Game/Requests/ListOps.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace list_ops_tests
{

using namespace game_test;
using game::ListOps;

namespace
{
    using Ints = System::Collections::Generic::List<int32_t>;

    // Builds a new list on every call, adding the values in the given order, so a test can change
    // its list in place without touching another case's data.
    Ref<Ints> ListOf(std::initializer_list<int32_t> values)
    {
        Ref<Ints> list = New<Ints>();
        for (int32_t v : values)
            list->Add(v);
        return list;
    }
    std::vector<int32_t> Items(Ref<Ints> list)
    {
        std::vector<int32_t> out;
        for (int32_t v : *list)
            out.push_back(v);
        return out;
    }

    TEST(ListOpsTest, SwapExchangesTwoElements)
    {
        struct Case
        {
            int32_t i, j;
            std::vector<int32_t> expected;
        };
        const Case cases[] = {
            { 0, 2, { 3, 2, 1 } },
            { 2, 0, { 3, 2, 1 } },
            { 1, 1, { 1, 2, 3 } },  // i = j: unchanged
        };
        for (const Case& c : cases)
        {
            // The list has to be new for each case because Swap works in place. With one shared
            // list the second case would swap the same pair back and end at 1, 2, 3.
            Ref<Ints> list = ListOf({ 1, 2, 3 });
            ListOps::Swap<int32_t>(list, c.i, c.j);
            EXPECT_EQ(Items(list), c.expected) << c.i << " " << c.j;
        }
    }

    TEST(ListOpsTest, RemoveLastTakesTheFinalElement)
    {
        Ref<Ints> list = ListOf({ 4, 5 });
        ListOps::RemoveLast<int32_t>(list);
        // Two different values show which end is taken: 5 goes and 4 stays. The next call then
        // covers the step from one element to none.
        EXPECT_EQ(Items(list), (std::vector<int32_t>{ 4 }));
        ListOps::RemoveLast<int32_t>(list);
        EXPECT_TRUE(Items(list).empty());
    }

    TEST(ListOpsTest, TheListRaisesItsOwnErrors)
    {
        Ref<Ints> empty = New<Ints>();
        Raised<System::ArgumentOutOfRangeException>([&] { ListOps::RemoveLast<int32_t>(empty); });
        Ref<Ints> list = ListOf({ 1, 2 });
        // Index 2 equals the count, so it is the first index past the end, while index 0 is valid.
        // Writing slot 0 before reading slot 2 would show in the item check below.
        Raised<System::ArgumentOutOfRangeException>([&] { ListOps::Swap<int32_t>(list, 0, 2); });
        Raised<System::ArgumentOutOfRangeException>([&] { ListOps::Swap<int32_t>(list, -1, 0); });
        EXPECT_EQ(Items(list), (std::vector<int32_t>{ 1, 2 }));  // read before any write
        Raised<System::NullReferenceException>([] { ListOps::RemoveLast<int32_t>(nullptr); });
        // The two indexes are equal here, so a shortcut for i = j that returned before touching
        // the list would miss the expected error.
        Raised<System::NullReferenceException>([] { ListOps::Swap<int32_t>(nullptr, 0, 0); });
    }
}

}  // namespace list_ops_tests
