// The internal calls of MorvaEngine.Transform, called as managed code calls them.
#include <cmath>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/ScriptBindings/TransformBindings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

namespace transform_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace TB = TransformBindings;

    // Each test builds a small hierarchy of native transforms with Make, passes them to the
    // bindings through Wrap as managed code would, and checks the effect either on the native
    // object or through another binding.
    class TransformBindingsTest : public ScriptComponentTest
    {
    protected:
        // The instance ID is recorded before the parent is set, so m_GameObjects lists children as
        // well as roots. A null parent leaves the new transform at the top level.
        Transform* Make(const char* name, Transform* parent = nullptr)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            if (parent != nullptr)
                gameObject->QueryTransform()->SetParent(parent);
            return gameObject->QueryTransform();
        }
        // The tests compare results with EXPECT_EQ against a fresh Wrap call, which works only
        // because one native object keeps answering with the same managed wrapper.
        static ScriptingObjectPtr Wrap(Object* object) { return GetOrCreateManagedWrapper(object); }
    };

    // The tolerance is absolute and applies to each component, which suits the small coordinates
    // used here; rotations and divisions rarely give exact floats.
    void ExpectNear(const Vector3f& a, const Vector3f& b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-5f);
        EXPECT_NEAR(a.y, b.y, 1e-5f);
        EXPECT_NEAR(a.z, b.z, 1e-5f);
    }

    // Follows the order of two children through each move. A root with no siblings of its own
    // reports index 0.
    TEST_F(TransformBindingsTest, SiblingOrder)
    {
        Transform* root = Make("Root");
        Transform* a = Make("A", root);
        Transform* b = Make("B", root);
        EXPECT_EQ(TB::GetSiblingIndex(Wrap(root)), 0);
        TB::SetAsLastSibling(Wrap(b));
        EXPECT_EQ(TB::GetSiblingIndex(Wrap(b)), 1) << "already last";
        // Moving A to the end turns A, B into B, A, so A is now child 1.
        TB::SetAsLastSibling(Wrap(a));
        EXPECT_EQ(&root->GetChild(1), a);
        TB::SetAsFirstSibling(Wrap(a));
        EXPECT_EQ(&root->GetChild(0), a);
        // A negative index means the last place: A goes from 0 to 1 among the two children.
        TB::SetSiblingIndex(Wrap(a), -1);
        EXPECT_EQ(TB::GetSiblingIndex(Wrap(a)), 1);
        EXPECT_EQ(TB::get_childCount(Wrap(root)), 2);
        EXPECT_EQ(TB::GetChildCount(Wrap(root)), 2);
    }

    // Children are numbered in the order they were parented, so A is 0 and B is 1.
    TEST_F(TransformBindingsTest, ChildrenByIndexAreBoundsChecked)
    {
        Transform* root = Make("Root");
        Transform* a = Make("A", root);
        Transform* b = Make("B", root);
        EXPECT_EQ(TB::GetChild(Wrap(root), 1), Wrap(b));
        EXPECT_EQ(TB::GetChild(Wrap(root), 0), Wrap(a));
        // With two children, 2 is the first index past the end and -1 the first below the start;
        // both must raise the exception and not return null.
        for (int32_t index : {2, -1})
            EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { TB::GetChild(Wrap(root), index); }), "Transform child out of bounds");
    }

    // Paths are followed from the transform given: ".." climbs to the parent, a slash descends one
    // level per name, and a name that matches no child gives null without an exception.
    TEST_F(TransformBindingsTest, FindAndIsChildOf)
    {
        Transform* root = Make("Root");
        Transform* a = Make("A", root);
        Transform* leaf = Make("Leaf", a);
        EXPECT_EQ(TB::Find(Wrap(leaf), ScriptingStringNew("..")), Wrap(a));
        EXPECT_EQ(TB::Find(Wrap(leaf), ScriptingStringNew("")), Wrap(leaf));
        EXPECT_EQ(TB::Find(Wrap(root), ScriptingStringNew("A/Leaf")), Wrap(leaf));
        EXPECT_EQ(TB::Find(Wrap(root), ScriptingStringNew("Nope")), nullptr);
        // A transform counts as a child of itself, and the relation holds through several levels,
        // but not from ancestor to descendant.
        EXPECT_TRUE(TB::IsChildOf(Wrap(leaf), Wrap(leaf)));
        EXPECT_TRUE(TB::IsChildOf(Wrap(leaf), Wrap(root)));
        EXPECT_FALSE(TB::IsChildOf(Wrap(root), Wrap(leaf)));
        // A null parent is an error here, not a plain "false".
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { TB::IsChildOf(Wrap(leaf), nullptr); }), "");
        EXPECT_EQ(TB::get_parentInternal(Wrap(leaf)), Wrap(a));
        EXPECT_EQ(TB::get_parentInternal(Wrap(root)), nullptr);
    }

    // Separates the two ways of changing a parent: SetParent with a last argument of 0 keeps the
    // local values, while set_parentInternal keeps the world placement and recomputes the local
    // ones.
    TEST_F(TransformBindingsTest, UnparentingWithoutKeepingTheWorldMakesLocalValuesWorldValues)
    {
        Transform* root = Make("Root");
        Vector3f offset(10.0f, 0.0f, 0.0f);
        TB::INTERNAL_set_position(Wrap(root), &offset);
        Transform* child = Make("Child", root);
        Vector3f local(1.0f, 2.0f, 3.0f);
        TB::INTERNAL_set_localPosition(Wrap(child), &local);
        Vector3f world;
        TB::INTERNAL_get_position(Wrap(child), &world);
        ExpectNear(world, Vector3f(11.0f, 2.0f, 3.0f));

        // The local position (1, 2, 3) stays as it is and loses the root's offset of 10 in x, so
        // the child jumps in the world from x = 11 to x = 1.
        TB::SetParent(Wrap(child), nullptr, 0);
        EXPECT_EQ(child->GetParent(), nullptr);
        TB::INTERNAL_get_position(Wrap(child), &world);
        ExpectNear(world, local);

        // The child stands at world x = 1 and the root at x = 10, so the new local x is 1 - 10 =
        // -9; y and z are unaffected.
        TB::set_parentInternal(Wrap(child), Wrap(root));  // keeps the world placement
        Vector3f back;
        TB::INTERNAL_get_localPosition(Wrap(child), &back);
        ExpectNear(back, Vector3f(-9.0f, 2.0f, 3.0f));
    }

    // The target equals the transform's position, so there is no direction to look along. The call
    // must leave the rotation alone and not write a degenerate one.
    TEST_F(TransformBindingsTest, LookAtItsOwnPositionKeepsTheRotation)
    {
        Transform* t = Make("Eye");
        // A quarter turn about y: sine and cosine of 45 degrees in y and w. It differs from
        // identity, so a reset rotation would fail the checks.
        Quaternionf turned(0.0f, 0.7071068f, 0.0f, 0.7071068f);
        TB::INTERNAL_set_rotation(Wrap(t), &turned);
        Vector3f here(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
        TB::INTERNAL_CALL_LookAt(Wrap(t), &here, &up);
        Quaternionf after;
        TB::INTERNAL_get_rotation(Wrap(t), &after);
        EXPECT_NEAR(after.y, turned.y, 1e-5f);
        EXPECT_NEAR(after.w, turned.w, 1e-5f);
    }

    // One LookAt input. The name becomes the suffix of the generated test's name, so it must be
    // unique and hold only characters GoogleTest accepts there.
    struct LookCase
    {
        const char* name;
        Vector3f target;
        Vector3f up;
    };

    // Joins the fixture with the parameter interface, so that TEST_P bodies can use both Make and
    // GetParam.
    class LookAtDirections : public TransformBindingsTest, public ::testing::WithParamInterface<LookCase>
    {
    };

    // The eye stays at the origin, so the target position is also the direction to look in. For
    // "Ahead", (3, 0, 4) has length 5 and the forward axis must become (0.6, 0, 0.8).
    TEST_P(LookAtDirections, TheForwardAxisEndsOnTheTarget)
    {
        Transform* t = Make("Eye");
        Vector3f target = GetParam().target, up = GetParam().up;
        TB::INTERNAL_CALL_LookAt(Wrap(t), &target, &up);
        Vector3f forward(0.0f, 0.0f, 1.0f), result;
        TB::INTERNAL_CALL_TransformDirection(Wrap(t), &forward, &result);
        // A zero target would divide by zero below, so each case needs a target away from the
        // origin.
        const float length = std::sqrt(SqrMagnitude(target));
        ExpectNear(result, Vector3f(target.x / length, target.y / length, target.z / length));
    }

    // The last two look along up: the shortest rotation from (0, 0, 1) takes over.
    INSTANTIATE_TEST_SUITE_P(TransformBindingsTest, LookAtDirections,
                             ::testing::Values(LookCase{"Ahead", Vector3f(3.0f, 0.0f, 4.0f), Vector3f(0.0f, 1.0f, 0.0f)},
                                               LookCase{"Below", Vector3f(0.0f, -2.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f)},
                                               LookCase{"AlongUp", Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)},
                                               LookCase{"AgainstUp", Vector3f(0.0f, -5.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)}),
                             [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

    // A quarter turn about y carries +z onto +x. Were the angle read as degrees, about 1.57 of
    // them would leave the axis almost at +z and the check would fail.
    TEST_F(TransformBindingsTest, RotateAroundTakesRadians)
    {
        Transform* t = Make("Spinner");
        Vector3f axis(0.0f, 1.0f, 0.0f), forward(0.0f, 0.0f, 1.0f), result;
        TB::INTERNAL_CALL_RotateAroundInternal(Wrap(t), &axis, 3.14159265f / 2.0f);
        TB::INTERNAL_CALL_TransformDirection(Wrap(t), &forward, &result);
        ExpectNear(result, Vector3f(1.0f, 0.0f, 0.0f));
    }

    // Scale applies before translation: x gives 1 * 2 + 1 = 3, while y and z give 2. The inverse
    // undoes them in the opposite order, (3 - 1) / 2 = 1, and so returns the starting point.
    TEST_F(TransformBindingsTest, PointsAndScale)
    {
        Transform* t = Make("Scaled");
        Vector3f scale(2.0f, 2.0f, 2.0f), position(1.0f, 0.0f, 0.0f), point(1.0f, 1.0f, 1.0f), out, back;
        TB::INTERNAL_set_localScale(Wrap(t), &scale);
        TB::INTERNAL_set_position(Wrap(t), &position);
        TB::INTERNAL_CALL_TransformPoint(Wrap(t), &point, &out);
        ExpectNear(out, Vector3f(3.0f, 2.0f, 2.0f));
        TB::INTERNAL_CALL_InverseTransformPoint(Wrap(t), &out, &back);
        ExpectNear(back, point);
        Vector3f readScale;
        TB::INTERNAL_get_localScale(Wrap(t), &readScale);
        ExpectNear(readScale, scale);
    }
}

}  // namespace transform_bindings_tests
