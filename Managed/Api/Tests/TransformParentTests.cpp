// The transform's parent, which the UI's event chain walks.
#include "Managed/Api/Tests/ApiTestSupport.h"

namespace transform_parent_tests
{

using namespace api_test;
using namespace MorvaEngine;

TEST_F(ApiTest, TheParentIsTheParentsTransformAndNullAtTheRoot)
{
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    Ref<GameObject> child = Engine().CreateGameObject("Child", root);
    // Raw pointers are compared, so the parent must be the very same object, not merely an equal
    // one.
    EXPECT_EQ(child->get_transform()->get_parent().Get(), root->get_transform().Get());
    EXPECT_TRUE(root->get_transform()->get_parent().Get() == nullptr);
    // The Ref outlives Destroy, so get_transform is called on a destroyed object and must raise.
    Engine().Destroy(child);
    Raised<System::NullReferenceException>([&] { child->get_transform(); });
}

}  // namespace transform_parent_tests
