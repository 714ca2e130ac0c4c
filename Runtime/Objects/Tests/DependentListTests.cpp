// Dependent lists: mutual links with back-indices, swap-removal, clearing and message
// delivery to the peers' owners.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace dependent_list_tests
{

namespace
{
    std::vector<Object*> s_Modified;

    class MotionUser : public EditorExtension
    {
        MORVA_OBJECT_CLASS(MotionUser, EditorExtension)
    public:
        MotionUser(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}

        static void InitializeClass()
        {
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<MotionUser>(), EngineMessages::OnDidModifyMotion,
                                                        &OnDidModifyMotion, nullptr);
        }

    private:
        static void OnDidModifyMotion(Object* receiver, int, MessageData&) { s_Modified.push_back(receiver); }
    };

    // Every entry's back-reference points at the entry that points back.
    void ExpectConsistent(const DependentList& list)
    {
        for (int i = 0; i < list.GetCount(); ++i)
        {
            if (DependentLink* link = list.GetLinkPeer(i))
            {
                EXPECT_EQ(link->GetList(), &list);
                EXPECT_EQ(link->GetIndex(), i);
                EXPECT_EQ(list.GetBackIndex(i), -1);
            }
            else
            {
                DependentList* peer = list.GetListPeer(i);
                ASSERT_NE(peer, nullptr);
                const int back = list.GetBackIndex(i);
                ASSERT_LT(back, peer->GetCount());
                EXPECT_EQ(peer->GetListPeer(back), &list);
                EXPECT_EQ(peer->GetBackIndex(back), i);
            }
        }
    }
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(MotionUser, "", 900320, 18, false, &MotionUser::InitializeClass, nullptr, nullptr);

TEST(DependentList, RemovingAMiddleEntryMovesTheLastIntoTheGap)
{
    DependentList clip(nullptr), a(nullptr), b(nullptr);
    DependentLink link(nullptr);
    clip.LinkMutually(a);
    clip.Link(link);
    clip.LinkMutually(b);
    b.LinkMutually(a);  // b's entry for clip is at 0, a's back-entry for b at 1
    ASSERT_EQ(clip.GetCount(), 3);

    clip.Remove(1);  // the link
    EXPECT_FALSE(link.IsLinked());
    EXPECT_EQ(link.GetIndex(), -1);
    ASSERT_EQ(clip.GetCount(), 2);
    EXPECT_EQ(clip.GetListPeer(1), &b);
    ExpectConsistent(clip);
    ExpectConsistent(b);

    clip.Link(link);
    clip.Remove(0);  // a: the link, last, moves to 0 and learns its new position
    EXPECT_EQ(clip.GetLinkPeer(0), &link);
    EXPECT_EQ(link.GetIndex(), 0);
    EXPECT_EQ(a.GetCount(), 1);  // only b is left there
    for (const DependentList* list : {&clip, &a, &b})
        ExpectConsistent(*list);
    clip.Remove(7);  // out of range: nothing
    EXPECT_EQ(clip.GetCount(), 2);
}

TEST(DependentList, ClearEmptiesBothSidesAndRelinkingMovesALink)
{
    DependentList clip(nullptr), controller(nullptr), other(nullptr);
    DependentLink link(nullptr);
    clip.LinkMutually(controller);
    clip.LinkMutually(controller);
    controller.LinkMutually(other);
    clip.Link(link);
    other.Link(link);  // moves: out of clip first
    EXPECT_EQ(clip.GetCount(), 2);
    EXPECT_EQ(link.GetList(), &other);
    clip.LinkMutually(clip);
    EXPECT_EQ(clip.GetCount(), 2);

    clip.Clear();
    EXPECT_EQ(clip.GetCount(), 0);
    EXPECT_EQ(controller.GetCount(), 1);
    ExpectConsistent(controller);
    ExpectConsistent(other);
    link.Unlink();
    EXPECT_EQ(other.GetCount(), 1);
    {
        DependentLink scoped(nullptr);
        other.Link(scoped);
    }  // a destroyed link leaves the list
    EXPECT_EQ(other.GetCount(), 1);
}

TEST(DependentList, EveryPeerOwnerGetsTheMessageOnceLastFirst)
{
    s_Modified.clear();
    MotionUser* first = CreateTestObject<MotionUser>();
    MotionUser* second = CreateTestObject<MotionUser>();
    ObjectsTestOther* unhandled = CreateTestObject<ObjectsTestOther>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    {
        DependentList motion(unhandled);
        DependentList controller(first);
        DependentLink animator(second);
        DependentList ignoring(unhandled);
        motion.LinkMutually(controller);
        motion.Link(animator);
        motion.LinkMutually(ignoring);
        motion.SendMessage(EngineMessages::OnDidModifyMotion);
        ASSERT_EQ(s_Modified.size(), 2u);
        EXPECT_EQ(s_Modified[0], second);
        EXPECT_EQ(s_Modified[1], first);
        // The owner of the sending list is no peer of it.
        controller.SendMessage(EngineMessages::OnDidModifyMotion);
        EXPECT_EQ(s_Modified.size(), 2u);
    }
    DeleteObjectInternal(unhandled);
    DeleteObjectInternal(second);
    DeleteObjectInternal(first);
    s_Modified.clear();
}

}  // namespace dependent_list_tests
