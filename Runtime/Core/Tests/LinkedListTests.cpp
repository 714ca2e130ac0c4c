/*
 * Checks an intrusive list, whose links live in the nodes themselves, and an iterator that
 * tolerates changes to the list during a walk. The iterator first takes all nodes out of the list,
 * then puts each one back at the end as it is visited; when it is destroyed, the unvisited rest
 * follows. The tests therefore compare two things: the values seen during the walk and the order
 * of the list once the iterator is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Utilities/LinkedList.h"

namespace linked_list_tests
{

namespace
{
    struct Item : ListElement
    {
        explicit Item(int v) : value(v) {}
        int value;
        bool removeSelf = false;
        // Another node to unlink when this one is visited; null for none.
        Item* removeOther = nullptr;
    };

    std::vector<int> Values(const List<Item>& list)
    {
        std::vector<int> values;
        for (Item* i = list.front(); i != nullptr; i = list.next(*i))
            values.push_back(i->value);
        return values;
    }

    // Five items linked 1..5 into a list.
    class SafeListIteratorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (Item& i : m_Items)
                m_List.push_back(i);
        }
        std::vector<int> Walk()
        {
            std::vector<int> visited;
            SafeListIterator<Item> it(m_List);
            EXPECT_TRUE(m_List.empty());  // everything is pending
            while (Item* item = it.Next())
            {
                // Holds before the node unlinks itself or another one; after the last node
                // GetCurrent answers null, like Next.
                EXPECT_EQ(it.GetCurrent(), item);
                visited.push_back(item->value);
                if (item->removeOther != nullptr)
                    item->removeOther->RemoveFromList();
                if (item->removeSelf)
                    item->RemoveFromList();
            }
            EXPECT_EQ(it.GetCurrent(), nullptr);
            return visited;
        }
        // Declared before m_List, so the list is destroyed first, while its nodes still exist.
        Item m_Items[5] = { Item(1), Item(2), Item(3), Item(4), Item(5) };
        List<Item> m_List;
    };
}

TEST(IntrusiveList, LinksUnlinksAndMovesNodes)
{
    Item a(1), b(2), c(3);
    List<Item> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.front(), nullptr);
    list.push_back(b);
    list.push_front(a);
    list.push_back(c);
    EXPECT_EQ(Values(list), (std::vector<int>{ 1, 2, 3 }));
    EXPECT_EQ(list.back(), &c);

    // A node is in one list at most: linking it again moves it.
    list.push_back(a);
    EXPECT_EQ(Values(list), (std::vector<int>{ 2, 3, 1 }));
    EXPECT_TRUE(b.RemoveFromList());
    // The result tells whether the node was linked, so a second removal is harmless and answers
    // false.
    EXPECT_FALSE(b.RemoveFromList());
    EXPECT_FALSE(b.IsInList());

    List<Item> other;
    other.push_back(b);
    // Moves the nodes over behind b and leaves the source list empty: 2, then 3 and 1.
    other.append(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Values(other), (std::vector<int>{ 2, 3, 1 }));
    {
        Item dying(9);
        other.push_front(dying);
    }  // unlinks itself
    EXPECT_EQ(Values(other), (std::vector<int>{ 2, 3, 1 }));
    // Only unlinks the nodes; the items belong to the test and live on.
    other.clear();
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(c.IsInList());
}

TEST_F(SafeListIteratorTest, VisitsEveryNodeInOrderAndKeepsTheOrder)
{
    EXPECT_EQ(Walk(), (std::vector<int>{ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Values(m_List), (std::vector<int>{ 1, 2, 3, 4, 5 }));
}

TEST_F(SafeListIteratorTest, VisitedNodesMayRemoveThemselves)
{
    m_Items[1].removeSelf = true;
    m_Items[4].removeSelf = true;
    EXPECT_EQ(Walk(), (std::vector<int>{ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Values(m_List), (std::vector<int>{ 1, 3, 4 }));
}

TEST_F(SafeListIteratorTest, RemovingAPendingNodeSkipsIt)
{
    // Item 1 unlinks item 4 while it is still pending, so 4 is never visited. Item 3 unlinks item
    // 1, which is already back in the list: it was visited but is missing afterwards.
    m_Items[0].removeOther = &m_Items[3];
    m_Items[2].removeOther = &m_Items[0];
    EXPECT_EQ(Walk(), (std::vector<int>{ 1, 2, 3, 5 }));
    EXPECT_EQ(Values(m_List), (std::vector<int>{ 2, 3, 5 }));
}

TEST_F(SafeListIteratorTest, NodesAddedDuringTheWalkAreNotVisited)
{
    Item late(6);
    {
        SafeListIterator<Item> it(m_List);
        std::vector<int> visited;
        while (Item* item = it.Next())
        {
            visited.push_back(item->value);
            // At this moment the list holds just 1 and 2, so 6 lands behind them, and 3, 4 and 5
            // come back after it.
            if (item->value == 2)
                m_List.push_back(late);
        }
        EXPECT_EQ(visited, (std::vector<int>{ 1, 2, 3, 4, 5 }));
    }
    EXPECT_EQ(Values(m_List), (std::vector<int>{ 1, 2, 6, 3, 4, 5 }));
}

TEST_F(SafeListIteratorTest, AnAbandonedWalkReturnsTheUnvisitedNodes)
{
    {
        SafeListIterator<Item> it(m_List);
        it.Next();
        it.Next();
    }
    // Nodes 1 and 2 went back when visited; the iterator's destructor returned 3, 4 and 5 behind
    // them.
    EXPECT_EQ(Values(m_List), (std::vector<int>{ 1, 2, 3, 4, 5 }));
}

}  // namespace linked_list_tests
