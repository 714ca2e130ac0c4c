// The UI items' value holders: the value read up the chain of live parents, and the root
// value stored in the topmost live holder.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/effect_param/ParamNode.h"

namespace param_node_tests
{

using namespace game_test;
using game::ParamNode;

namespace
{
    class ParamNodeTest : public GameTest
    {
    protected:
        // top <- middle <- leaf
        void SetUp() override
        {
            GameTest::SetUp();
            top = AddScript<ParamNode>("Top");
            middle = AddScript<ParamNode>("Middle");
            leaf = AddScript<ParamNode>("Leaf");
            middle->parent = top;
            leaf->parent = middle;
        }
        static Ref<System::Object> Record() { return New<System::Object>(); }
        static inline Ref<ParamNode> top, middle, leaf;  // static storage: the collector sees them
    };

    TEST_F(ParamNodeTest, AHoldersOwnValueWinsOverItsParents)
    {
        EXPECT_TRUE(leaf->GetValue().Get() == nullptr);  // no value anywhere
        Ref<System::Object> upper = Record();
        Ref<System::Object> own = Record();
        top->value = upper;
        EXPECT_TRUE(leaf->GetValue().Get() == upper.Get());
        leaf->value = own;
        EXPECT_TRUE(leaf->GetValue().Get() == own.Get());
        EXPECT_TRUE(middle->GetValue().Get() == upper.Get());
    }

    TEST_F(ParamNodeTest, ADestroyedParentEndsTheChain)
    {
        top->value = Record();
        Engine().Destroy(middle);
        EXPECT_TRUE(leaf->GetValue().Get() == nullptr);
        Ref<System::Object> v = Record();
        leaf->SetRootValue(v);  // the leaf is now the topmost live holder
        EXPECT_TRUE(leaf->value.Get() == v.Get());
    }

    TEST_F(ParamNodeTest, TheRootValueGoesToTheTopAndAMiddleHolderKeepsItsOwn)
    {
        Ref<System::Object> mine = Record();
        middle->value = mine;
        Ref<System::Object> v = Record();
        leaf->SetRootValue(v);
        EXPECT_TRUE(top->value.Get() == v.Get());
        EXPECT_TRUE(middle->value.Get() == mine.Get());
        EXPECT_TRUE(leaf->value.Get() == nullptr);
        EXPECT_TRUE(leaf->GetValue().Get() == mine.Get());
        top->SetRootValue(nullptr);
        EXPECT_TRUE(top->value.Get() == nullptr);
    }
}

}  // namespace param_node_tests
