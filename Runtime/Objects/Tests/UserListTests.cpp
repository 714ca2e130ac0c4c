// Object user lists: links that know their partner's position, swap-with-last removal,
// and message sending that tolerates receivers changing the list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Core/Objects/ObjectUserList.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace user_list_tests
{

namespace
{
    // Checks the invariant from the side of every list and every node.
    void ExpectConsistent(const std::vector<ObjectUserList*>& lists, const std::vector<ObjectUserNode*>& nodes)
    {
        // The ASSERT macros return from this helper alone, so a caller carries on after a failure
        // unless it checks HasFatalFailure(). The first pass starts from what each list holds and
        // proves that the partner agrees.
        for (ObjectUserList* list : lists)
        {
            for (int32_t i = 0; i < list->Size(); ++i)
            {
                const ObjectUserList::Link& link = (*list)[i];
                if (link.IsNode())
                {
                    // A node stores its own list and index, so both have to follow whenever
                    // swap-with-last moves its link to another position.
                    ASSERT_EQ(link.GetNode()->GetList(), list) << "link " << i;
                    ASSERT_EQ(link.GetNode()->GetIndex(), i);
                }
                else
                {
                    ObjectUserList* peer = link.GetList();
                    // backIndex is the position of the matching link inside the peer. It is
                    // range-checked before being used as a subscript, and the entry found there
                    // must name this list and carry i as its own backIndex. Checking the peer
                    // pointer alone would not tell two links between the same pair of lists apart.
                    ASSERT_GE(link.backIndex, 0);
                    ASSERT_LT(link.backIndex, peer->Size());
                    ASSERT_EQ((*peer)[link.backIndex].GetList(), list);
                    ASSERT_EQ((*peer)[link.backIndex].backIndex, i);
                }
            }
        }
        // The second pass catches what the first cannot: a node that still believes it is in a
        // list after the list has dropped its link. Such a node is not reachable from any list.
        for (ObjectUserNode* node : nodes)
        {
            if (node->GetList() == nullptr)
            {
                // A detached node has a null list and index -1 together; one without the other is
                // a broken state.
                ASSERT_EQ(node->GetIndex(), -1);
                continue;
            }
            ASSERT_LT(node->GetIndex(), node->GetList()->Size());
            const ObjectUserList::Link& link = (*node->GetList())[node->GetIndex()];
            ASSERT_TRUE(link.IsNode());
            ASSERT_EQ(link.GetNode(), node);
        }
    }

    // Owners are only needed for sending; plain tokens stand in elsewhere.
    Object* Token(int i) { return reinterpret_cast<Object*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }
}

TEST(UserList, AddingAMovedNodeRepairsTheSwappedInLink)
{
    ObjectUserList from(Token(0), kMemBaseObject);
    ObjectUserList to(Token(1), kMemBaseObject);
    ObjectUserList peer(Token(2), kMemBaseObject);
    ObjectUserNode a(Token(3));
    ObjectUserNode b(Token(4));
    ObjectUserNode c(Token(5));

    // The last link of from is a node in one case and a mutual list link in the other.
    from.AddUser(a);
    from.AddUser(b);
    from.AddUser(c);
    // A node belongs to one list at a time, so adding a to another list takes it out of from.
    // Positions a, b, c become c, b: the last link fills the hole at 0, and c's index must change
    // from 2 to 0.
    to.AddUser(a);
    EXPECT_EQ(from.Size(), 2);
    EXPECT_EQ(c.GetIndex(), 0);
    EXPECT_EQ(a.GetList(), &to);
    EXPECT_EQ(a.GetIndex(), 0);
    ExpectConsistent({&from, &to, &peer}, {&a, &b, &c});

    // from now holds c, b and the link to peer at position 2, so peer[0].backIndex is 2. Moving c
    // away puts the peer link into position 0, and this time the index to repair lies in the other
    // list, where it must become 0.
    from.AddMutualLink(peer);
    to.AddUser(c);
    EXPECT_EQ(from.Size(), 2);
    EXPECT_FALSE(from[0].IsNode());
    EXPECT_EQ(peer[0].backIndex, 0);
    ExpectConsistent({&from, &to, &peer}, {&a, &b, &c});

    // Re-adding to the same list keeps one link.
    to.AddUser(a);
    EXPECT_EQ(to.Size(), 2);
    ExpectConsistent({&from, &to, &peer}, {&a, &b, &c});
}

TEST(UserList, RemovingTheLastPositionOnlyShrinks)
{
    ObjectUserList list(Token(0), kMemBaseObject);
    ObjectUserNode a(Token(1));
    ObjectUserNode b(Token(2));
    list.AddUser(a);
    list.AddUser(b);
    // Position 1 is already the last one, so there is no other link to move into the hole and a
    // must keep index 0.
    list.RemoveAt(1);
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0].GetNode(), &a);
    EXPECT_EQ(a.GetIndex(), 0);
    // Positions outside the list, past the end or negative, are ignored and leave the size as it
    // was.
    list.RemoveAt(5);
    list.RemoveAt(-1);
    EXPECT_EQ(list.Size(), 1);
}

TEST(UserList, ClearingMutualListsLeavesNoLinkBack)
{
    ObjectUserList center(Token(0), kMemBaseObject);
    ObjectUserList p(Token(1), kMemBaseObject);
    ObjectUserList q(Token(2), kMemBaseObject);
    ObjectUserNode node(Token(3));
    ObjectUserNode other(Token(4));

    // Two links to p, one to q, with unrelated links behind them in the peers.
    center.AddMutualLink(p);
    p.AddUser(other);
    center.AddMutualLink(q);
    center.AddUser(node);
    // Linking from p's side also appends to center, so p now holds center, other, center, and the
    // next line adds q. Clearing center has to take out positions 0 and 2 of p while the links
    // behind them shift, and q's backIndex must follow its partner in p.
    p.AddMutualLink(center);
    q.AddMutualLink(p);
    ExpectConsistent({&center, &p, &q}, {&node, &other});

    center.Clear();
    EXPECT_EQ(center.Size(), 0);
    EXPECT_EQ(node.GetList(), nullptr);
    EXPECT_EQ(node.GetIndex(), -1);
    // Looks from the peers' side, since an empty center says nothing about entries left behind in
    // p and q.
    for (ObjectUserList* peer : {&p, &q})
        for (int32_t i = 0; i < peer->Size(); ++i)
            EXPECT_TRUE((*peer)[i].IsNode() || (*peer)[i].GetList() != &center);
    EXPECT_EQ(p.Size(), 2);  // other, and the link to q
    EXPECT_EQ(q.Size(), 1);
    ExpectConsistent({&center, &p, &q}, {&node, &other});

    // A list is not linked to itself.
    center.AddMutualLink(center);
    EXPECT_EQ(center.Size(), 0);
}

TEST(UserList, InvariantHoldsThroughRandomChanges)
{
    enum { kLists = 6, kNodes = 12, kSteps = 4000 };
    std::vector<std::unique_ptr<ObjectUserList>> lists;
    std::vector<std::unique_ptr<ObjectUserNode>> nodes;
    std::vector<ObjectUserList*> listPointers;
    std::vector<ObjectUserNode*> nodePointers;
    for (int i = 0; i < kLists; ++i)
    {
        lists.emplace_back(new ObjectUserList(Token(i), kMemBaseObject));
        listPointers.push_back(lists.back().get());
    }
    for (int i = 0; i < kNodes; ++i)
    {
        // Node tokens start at 100, address 0x1640, clear of the lists' 0x1000 to 0x1050, so no
        // two owners share an address.
        nodes.emplace_back(new ObjectUserNode(Token(100 + i)));
        nodePointers.push_back(nodes.back().get());
    }

    // The fixed seed makes each run repeat the same sequence, so a reported step number can be
    // reproduced.
    std::mt19937 random(1234);
    for (int step = 0; step < kSteps; ++step)
    {
        ObjectUserList& list = *lists[random() % kLists];
        ObjectUserNode& node = *nodes[random() % kNodes];
        // Weighted towards growth: six of ten draws add, three clear a node or a list, and one
        // reserves 0 to 7 entries, which can be less than the list already holds. AddMutualLink
        // may also draw the list itself.
        switch (random() % 10)
        {
            case 0: case 1: case 2: list.AddUser(node); break;
            case 3: case 4: case 5: list.AddMutualLink(*lists[random() % kLists]); break;
            case 6: case 7: node.Clear(); break;
            case 8: list.Clear(); break;
            case 9: list.Reserve((int32_t)(random() % 8)); break;
        }
        ExpectConsistent(listPointers, nodePointers);
        // Stops at the first broken step. Later steps would work on damaged links and bury the one
        // that caused it.
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "after step " << step;
            return;
        }
    }
    // Destruction order does not matter: each side clears itself.
    lists.erase(lists.begin() + 2);
    // The raw pointers must be erased at the same positions as their owners, or the final check
    // would read destroyed objects. Here a list dies while nodes may still be in it; at the end of
    // the test the remaining nodes die before the lists, because locals are destroyed in reverse
    // order.
    listPointers.erase(listPointers.begin() + 2);
    nodes.erase(nodes.begin());
    nodePointers.erase(nodePointers.begin());
    ExpectConsistent(listPointers, nodePointers);
}

namespace
{
    // A receiver of OnBecameVisible that records itself and runs the test's reaction.
    class UserListReceiver : public EditorExtension
    {
        MORVA_OBJECT_CLASS(UserListReceiver, EditorExtension)
    public:
        UserListReceiver(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

        static void InitializeClass()
        {
            // Registers the callback for this type. InitializeClass is handed over as a hook in
            // the class row below, and the tests rely on it having run before they send.
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<UserListReceiver>(), EngineMessages::OnBecameVisible,
                                                        &OnBecameVisible, nullptr);
        }

        // Shared by all receivers, so the order of entries is the order of delivery. It outlives a
        // single test and has to be cleared before each one.
        static inline std::vector<Object*> s_Received;
        std::function<void()> reaction;

    private:
        static void OnBecameVisible(Object* receiver, int, MessageData&)
        {
            // Recorded before the reaction runs, so a receiver counts as reached even when its
            // reaction changes the list being walked.
            s_Received.push_back(receiver);
            UserListReceiver* self = static_cast<UserListReceiver*>(receiver);
            if (self->reaction)
                self->reaction();
        }
    };

    // Gives each test a list of four nodes in which position i belongs to receiver i, so expected
    // delivery orders can be read straight from the indices.
    class UserListSendTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            UserListReceiver::s_Received.clear();
            for (int i = 0; i < 4; ++i)
            {
                m_Receivers.push_back(CreateTestObject<UserListReceiver>());
                ASSERT_NE(m_Receivers.back(), nullptr);
                m_Nodes.emplace_back(new ObjectUserNode(m_Receivers.back()));
            }
            m_Owner = CreateTestObject<ObjectsTestNamed>();
            m_List.reset(new ObjectUserList(m_Owner, kMemBaseObject));
            for (auto& node : m_Nodes)
                m_List->AddUser(*node);
        }
        void TearDown() override
        {
            // The list and the nodes go first, while the objects they name as owners still exist.
            m_List.reset();
            m_Nodes.clear();
            for (UserListReceiver* receiver : m_Receivers)
                DeleteObjectInternal(receiver);
            DeleteObjectInternal(m_Owner);
        }

        std::vector<UserListReceiver*> m_Receivers;
        std::vector<std::unique_ptr<ObjectUserNode>> m_Nodes;
        Object* m_Owner = nullptr;
        std::unique_ptr<ObjectUserList> m_List;
    };
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(UserListReceiver, "", 901681, 18, false, &UserListReceiver::InitializeClass, nullptr,
                               nullptr);

TEST_F(UserListSendTest, EveryPeerOwnerReceivesItLastFirst)
{
    m_List->SendMessage(EngineMessages::OnBecameVisible);
    ASSERT_EQ(UserListReceiver::s_Received.size(), 4u);
    // The walk runs from position 3 down to 0, so entry i comes from receiver 3 - i.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(UserListReceiver::s_Received[(size_t)i], m_Receivers[(size_t)(3 - i)]);

    // A mutual link reaches the other list's owner.
    UserListReceiver::s_Received.clear();
    ObjectUserList theirs(m_Receivers[0], kMemBaseObject);
    ObjectUserList ours(m_Owner, kMemBaseObject);
    // The message goes to the owner of the list at the other end, receiver 0, and not to m_Owner,
    // which owns the sending list.
    ours.AddMutualLink(theirs);
    ours.SendMessage(EngineMessages::OnBecameVisible);
    ASSERT_EQ(UserListReceiver::s_Received.size(), 1u);
    EXPECT_EQ(UserListReceiver::s_Received[0], m_Receivers[0]);
}

TEST_F(UserListSendTest, AReceiverClearingTheListEndsTheWalk)
{
    // Receiver 3 is served first, then receiver 2 empties the list. Positions 1 and 0 are gone by
    // then, so receivers 1 and 0 get nothing and the walk must not read their old links.
    m_Receivers[2]->reaction = [this] { m_List->Clear(); };
    m_List->SendMessage(EngineMessages::OnBecameVisible);
    ASSERT_EQ(UserListReceiver::s_Received.size(), 2u);
    EXPECT_EQ(UserListReceiver::s_Received[0], m_Receivers[3]);
    EXPECT_EQ(UserListReceiver::s_Received[1], m_Receivers[2]);
    EXPECT_EQ(m_List->Size(), 0);
}

TEST_F(UserListSendTest, LinksRemovedDuringTheWalkAreSkippedAndNoneVisitedTwice)
{
    // Receiver 3 drops receiver 0's node: receiver 3's own link, the last, moves into
    // position 0. The walk goes on with positions 2 and 1 and passes position 0 over.
    m_Receivers[3]->reaction = [this] { m_Nodes[0]->Clear(); };
    m_List->SendMessage(EngineMessages::OnBecameVisible);
    // After the removal the positions belong to receivers 3, 1, 2. Visiting position 0 as well
    // would deliver to receiver 3 a second time and give four entries instead of three.
    ASSERT_EQ(UserListReceiver::s_Received.size(), 3u);
    EXPECT_EQ(UserListReceiver::s_Received[0], m_Receivers[3]);
    EXPECT_EQ(UserListReceiver::s_Received[1], m_Receivers[2]);
    EXPECT_EQ(UserListReceiver::s_Received[2], m_Receivers[1]);
}

}  // namespace user_list_tests
