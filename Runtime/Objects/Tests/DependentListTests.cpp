// Dependent lists as the animation assets use them: a motion's change message reaches the
// controller linked with it and the animator linked into it, once each.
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
    // Receivers in the order their handler ran, so the test can check both count and order. It
    // sits at namespace scope because the handler is a static function that cannot see the test's
    // locals, and the test empties it before and after use.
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
}

// Names InitializeClass as a hook of the class; without that registration no MotionUser would have
// a handler and s_Modified would stay empty.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(MotionUser, "", 900320, 18, false, &MotionUser::InitializeClass, nullptr, nullptr);

TEST(DependentList, EveryPeerOwnerGetsTheMessageOnceLastFirst)
{
    s_Modified.clear();
    MotionUser* first = CreateTestObject<MotionUser>();
    MotionUser* second = CreateTestObject<MotionUser>();
    ObjectsTestOther* unhandled = CreateTestObject<ObjectsTestOther>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    {
        // The inner scope ends the lists and the link before their owners are deleted below.
        DependentList motion(unhandled, kMemTest);
        DependentList controller(first, kMemTest);
        DependentLink animator(second);
        DependentList ignoring(unhandled, kMemTest);
        motion.AddMutualLink(controller);
        motion.AddUser(animator);
        motion.AddMutualLink(ignoring);
        // The peers were added as controller, animator, ignoring and are visited backwards:
        // ignoring belongs to an object without a handler and records nothing, then second is
        // recorded, then first, which gives two entries from three peers.
        motion.SendMessage(EngineMessages::OnDidModifyMotion);
        ASSERT_EQ(s_Modified.size(), 2u);
        EXPECT_EQ(s_Modified[0], second);
        EXPECT_EQ(s_Modified[1], first);
        // The other way round it reaches only the motion's owner, which has no handler.
        controller.SendMessage(EngineMessages::OnDidModifyMotion);
        EXPECT_EQ(s_Modified.size(), 2u);
    }
    DeleteObjectInternal(unhandled);
    DeleteObjectInternal(second);
    DeleteObjectInternal(first);
    s_Modified.clear();
}

}  // namespace dependent_list_tests
