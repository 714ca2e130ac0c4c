// The managed API's Transform, RectTransform and RectTransformUtility over the engine's own
// transforms (the bindings of Runtime/Objects and Runtime/UI), as game code calls them.
#include <cmath>
#include <string>
#include <vector>

#include "Managed/Api/UI/RectTransformUtility.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace managed_transform_tests
{

using namespace quorax;
using namespace scripting_test;
using quorax_test::Str;
using quorax_test::RaisedMessage;
using MorvaEngine::Quaternion;
using MorvaEngine::Rect;
using MorvaEngine::Space;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using Utility = MorvaEngine::RectTransformUtility;
using ManagedTransform = MorvaEngine::Transform;
using ManagedRect = MorvaEngine::RectTransform;

namespace
{
    constexpr float kTolerance = 1e-5f;

    // Within kTolerance of 1 (relative above it).
    void ExpectNear(Vector3 expected, Vector3 actual, const std::string& what = "")
    {
        // An expected vector of length 10 allows 1e-4 per component. The floor of 1 keeps the
        // margin at 1e-5 for an expected zero vector, where a purely relative margin would demand
        // exact equality.
        const float scale = std::fmax(1.0f, Vector3::Magnitude(expected));
        EXPECT_NEAR(expected.x, actual.x, kTolerance * scale) << what;
        EXPECT_NEAR(expected.y, actual.y, kTolerance * scale) << what;
        EXPECT_NEAR(expected.z, actual.z, kTolerance * scale) << what;
    }
    // The margin here is absolute. Near 110 neighbouring floats are about 7.6e-6 apart, so at that
    // size a result may be one float step off but not two.
    void ExpectNear(Vector2 expected, Vector2 actual, const std::string& what = "")
    {
        EXPECT_NEAR(expected.x, actual.x, kTolerance) << what;
        EXPECT_NEAR(expected.y, actual.y, kTolerance) << what;
    }
    // The same rotation (q and -q are one).
    void ExpectSameRotation(Quaternion expected, Quaternion actual, const std::string& what = "")
    {
        // For unit quaternions the absolute dot product is the cosine of half the angle between
        // the two rotations. It is flat near 1, so this margin lets through a difference of about
        // half a degree.
        EXPECT_NEAR(1.0f, std::fabs(Quaternion::Dot(expected, actual)), kTolerance) << what;
    }

    // Creates native game objects and hands out the managed wrappers of their transforms, so the
    // tests act through the managed API while the engine holds the state.
    class ManagedTransformTest : public ScriptComponentTest
    {
    protected:
        // A new game object's transform (a rect transform when rect), under parent.
        template<class T = ManagedTransform>
        Ref<T> Make(const char* name, Ref<ManagedTransform> parent = nullptr, bool rect = false)
        {
            // The flag rect alone decides which component is created, while T only types the
            // returned reference. The two must agree, which MakeRect ensures by setting both.
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, rect ? "RectTransform" : "Transform", nullptr);
            // The instance id is recorded rather than the pointer, because some tests destroy an
            // object themselves and a stored pointer would then dangle.
            m_GameObjects.push_back(gameObject->GetInstanceID());
            Ref<T> transform = Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(gameObject->QueryTransform())));
            // Passing false keeps the local values instead of the world pose, so a new plain child
            // starts exactly at its parent's pose.
            if (parent.Get() != nullptr)
                transform->SetParent(parent, false);
            return transform;
        }
        Ref<ManagedRect> MakeRect(const char* name, Ref<ManagedTransform> parent = nullptr) { return Make<ManagedRect>(name, parent, true); }
        // Leads from a managed wrapper back to the engine's transform. The tests use it to destroy
        // the game object while the managed reference is still held.
        static ::Transform* NativeOf(Ref<ManagedTransform> t)
        {
            return static_cast<::Transform*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(t.GetObject())));
        }
    };

    // [SECTION] Moving and turning
    struct SpaceCase
    {
        const char* name;
        Space space;
        Vector3 delta;  // of the world position for Translate((1, 0, 0)) when turned 90 degrees about y
    };
    class TranslateSpaces : public ManagedTransformTest, public ::testing::WithParamInterface<SpaceCase>
    {
    };

    TEST_P(TranslateSpaces, WorldAddsAsGivenAnyOtherSpaceInOwnAxes)
    {
        Ref<ManagedTransform> t = Make("Mover");
        t->set_position(Vector3(1.0f, 2.0f, 3.0f));
        t->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        t->Translate(Vector3(1.0f, 0.0f, 0.0f), GetParam().space);
        // The mover starts away from the origin, so overwriting the position instead of adding to
        // it would show. World ends at (2, 2, 3), Self at (1, 2, 2).
        ExpectNear(Vector3(1.0f, 2.0f, 3.0f) + GetParam().delta, t->get_position());
    }

    // A turn of 90 degrees about y takes the object's own x axis to (0, 0, -1), which is the delta
    // for Self. The value 7 is expected to act like Self: only World adds the vector unturned.
    INSTANTIATE_TEST_SUITE_P(ManagedTransformTest, TranslateSpaces,
                             ::testing::Values(SpaceCase{"World", Space::World, Vector3(1.0f, 0.0f, 0.0f)},
                                               SpaceCase{"Self", Space::Self, Vector3(0.0f, 0.0f, -1.0f)},
                                               SpaceCase{"Seven", (Space)7, Vector3(0.0f, 0.0f, -1.0f)}),
                             [](const ::testing::TestParamInfo<SpaceCase>& info) { return std::string(info.param.name); });

    TEST_F(ManagedTransformTest, TheShortFormsAddInOwnAxes)
    {
        Ref<ManagedTransform> t = Make("Mover");
        t->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        // With no space given the move follows the object's own axes, so its x axis, now pointing
        // along -z, carries it to (0, 0, -1).
        t->Translate(Vector3(1.0f, 0.0f, 0.0f));
        ExpectNear(Vector3(0.0f, 0.0f, -1.0f), t->get_position());
        // World z is added directly: -1 + 2 = 1. In own axes the same call would move along world
        // x and end at (2, 0, -1).
        t->Translate(0.0f, 0.0f, 2.0f, Space::World);
        ExpectNear(Vector3(0.0f, 0.0f, 1.0f), t->get_position());
    }

    TEST_F(ManagedTransformTest, RotateComposesLocallyInSelfAndInWorldAxesOtherwise)
    {
        const Vector3 turn(0.0f, 0.0f, 90.0f);
        const Quaternion q = Quaternion::Euler(turn);
        // The value 2 is expected to take the world branch. Rotate singles out Self and Translate
        // singles out World, so an unnamed space means opposite things to the two methods.
        for (Space space : { Space::Self, Space::World, (Space)2 })
        {
            Ref<ManagedTransform> parent = Make("Parent");
            // The turned parent makes the child's local and world axes differ. Under an identity
            // parent, local and world rotation would be equal and the check could not tell which
            // one was changed.
            parent->set_rotation(Quaternion::Euler(90.0f, 0.0f, 0.0f));
            Ref<ManagedTransform> child = Make("Child", parent);
            child->set_localRotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
            // Both rotations are read before Rotate, because the expected results are built from
            // the old values.
            const Quaternion local = child->get_localRotation(), world = child->get_rotation();
            child->Rotate(turn, space);
            // A turn in own axes multiplies the local rotation from the right, a turn in world
            // axes multiplies the world rotation from the left. Swapping the factors gives a
            // different rotation, as the two turns are about different axes.
            if (space == Space::Self)
                ExpectSameRotation(local * q, child->get_localRotation(), "Self");
            else
                ExpectSameRotation(q * world, child->get_rotation(), "World axes");
        }
    }

    TEST_F(ManagedTransformTest, ForAnUnparentedIdentityBothSpacesAgree)
    {
        Ref<ManagedTransform> self = Make("Self"), world = Make("World");
        // Starting from identity, the turn q gives identity * q in own axes and q * identity in
        // world axes, so both objects end at q itself.
        self->Rotate(Vector3(10.0f, 20.0f, 30.0f));
        world->Rotate(10.0f, 20.0f, 30.0f, Space::World);
        ExpectSameRotation(self->get_rotation(), world->get_rotation());
        ExpectSameRotation(Quaternion::Euler(10.0f, 20.0f, 30.0f), world->get_rotation());
    }

    TEST_F(ManagedTransformTest, RotateAroundMovesAboutThePointAndTurns)
    {
        Ref<ManagedTransform> t = Make("Orbiter");
        t->set_position(Vector3(2.0f, 0.0f, 0.0f));
        t->set_rotation(Quaternion::Euler(0.0f, 10.0f, 0.0f));
        const Quaternion before = t->get_rotation();
        // A zero angle must leave both position and rotation as they were, although the point lies
        // away from the object.
        t->RotateAround(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f);
        ExpectNear(Vector3(2.0f, 0.0f, 0.0f), t->get_position(), "angle 0");
        ExpectSameRotation(before, t->get_rotation(), "angle 0");

        // The offset from the point is (1, 0, 0). Turned 90 degrees about y it becomes (0, 0, -1),
        // and adding the point back gives (1, 0, -1). The object's own 10 degrees about the same
        // axis grow to 100.
        t->RotateAround(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 90.0f);
        ExpectNear(Vector3(1.0f, 0.0f, -1.0f), t->get_position());
        ExpectSameRotation(Quaternion::Euler(0.0f, 100.0f, 0.0f), t->get_rotation());
    }

    TEST_F(ManagedTransformTest, LookAtAimsTheForwardAxis)
    {
        Ref<ManagedTransform> eye = Make("Eye"), target = Make("Target");
        eye->set_position(Vector3(1.0f, 0.0f, 0.0f));
        target->set_position(Vector3(1.0f, 0.0f, 5.0f));
        // The direction is the target minus the eye's position, (4, 0, 0) - (1, 0, 0) = (3, 0, 0),
        // so the unit forward axis is +x. Aiming from the origin would give the same answer here,
        // which the next target rules out.
        eye->LookAt(Vector3(4.0f, 0.0f, 0.0f));
        ExpectNear(Vector3(1.0f, 0.0f, 0.0f), eye->get_forward(), "at a point");
        eye->LookAt(target, Vector3::get_up());
        ExpectNear(Vector3(0.0f, 0.0f, 1.0f), eye->get_forward(), "at a transform");
        // Forward alone leaves the roll about the viewing axis open, so right and up are checked
        // as well.
        ExpectNear(Vector3(1.0f, 0.0f, 0.0f), eye->get_right());
        ExpectNear(Vector3(0.0f, 1.0f, 0.0f), eye->get_up());
    }

    TEST_F(ManagedTransformTest, LookAtNothingOrItsOwnPositionChangesNothing)
    {
        Ref<ManagedTransform> eye = Make("Eye"), target = Make("Target");
        eye->set_rotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
        const Quaternion before = eye->get_rotation();
        // Only the native side goes away. The managed reference stays non-null, so LookAt has to
        // notice a destroyed target as well as the plain null passed next.
        Destroy(NativeOf(target)->GetGameObjectPtr());
        eye->LookAt(target, Vector3::get_up());
        eye->LookAt(nullptr, Vector3::get_up());
        // From its own position to itself there is no direction to aim along, so the rotation must
        // be kept, with or without an up vector.
        eye->LookAt(eye->get_position());
        eye->LookAt(eye->get_position(), Vector3::get_up());
        // Equals is used instead of the tolerant helper, since the rotation should be left alone
        // rather than recomputed to nearly the same value.
        EXPECT_TRUE(before.Equals(eye->get_rotation()));
    }

    TEST_F(ManagedTransformTest, EulerAnglesAndDirections)
    {
        Ref<ManagedTransform> parent = Make("Parent");
        parent->set_eulerAngles(Vector3(0.0f, 90.0f, 0.0f));
        ExpectNear(Vector3(0.0f, 90.0f, 0.0f), parent->get_eulerAngles());
        ExpectNear(Vector3(1.0f, 0.0f, 0.0f), parent->get_forward());
        ExpectNear(Vector3(0.0f, 0.0f, -1.0f), parent->get_right());
        Ref<ManagedTransform> child = Make("Child", parent);
        child->set_localEulerAngles(Vector3(0.0f, 30.0f, 0.0f));
        ExpectNear(Vector3(0.0f, 30.0f, 0.0f), child->get_localEulerAngles());
        // Both turns are about y, so the angles simply add: 90 from the parent and 30 of its own.
        ExpectNear(Vector3(0.0f, 120.0f, 0.0f), child->get_eulerAngles());
        child->set_localScale(Vector3(2.0f, 2.0f, 2.0f));
        child->set_localPosition(Vector3(0.0f, 0.0f, 1.0f));
        // The parent's turn takes the local offset (0, 0, 1) to (1, 0, 0). The child's own
        // rotation and scale have no part in its own position.
        ExpectNear(Vector3(1.0f, 0.0f, 0.0f), child->get_position());
        const float s120 = std::sin(120.0f * 3.14159265f / 180.0f), c120 = std::cos(120.0f * 3.14159265f / 180.0f);
        // The length stays 2 in spite of the scale of 2. The z axis turned by 120 degrees is (sin
        // 120, 0, cos 120), so the result is about (1.732, 0, -1).
        ExpectNear(Vector3(2.0f * s120, 0.0f, 2.0f * c120), child->TransformDirection(Vector3(0.0f, 0.0f, 2.0f)), "rotation only");
        // (1, 0, 0) scaled by 2, turned 30 degrees, moved by (0, 0, 1), turned 90 degrees.
        ExpectNear(Vector3(0.0f, 0.0f, -std::sqrt(3.0f)), child->TransformPoint(Vector3(1.0f, 0.0f, 0.0f)));
        // The steps of TransformPoint undone in reverse: turning back 90 degrees gives (1.732, 0,
        // 0), taking off the offset gives (1.732, 0, -1), turning back 30 degrees gives (2, 0, 0),
        // and halving gives (1, 0, 0).
        ExpectNear(Vector3(1.0f, 0.0f, 0.0f), child->InverseTransformPoint(Vector3(0.0f, 0.0f, -std::sqrt(3.0f))));
        const MorvaEngine::Matrix4x4 toLocal = child->get_worldToLocalMatrix();
        // An object's own world position is the origin of its local space, whatever its parent,
        // rotation and scale.
        ExpectNear(Vector3(0.0f, 0.0f, 0.0f), toLocal.TransformPointAffine(child->get_position()));
    }

    // [SECTION] Parents, children, siblings
    TEST_F(ManagedTransformTest, TheParentPropertyKeepsTheWorldPoseAndWarnsForRectTransformsOnly)
    {
        Ref<ManagedTransform> parent = Make("Parent");
        parent->set_position(Vector3(10.0f, 0.0f, 0.0f));
        Ref<ManagedTransform> plain = Make("Plain");
        Ref<ManagedRect> rect = MakeRect("Rect");
        // The recorder is created after the three objects, so the counts below cover the parenting
        // calls alone.
        LogEntryRecorder log;
        plain->set_parent(parent);
        EXPECT_TRUE(ReferenceEquals(parent, plain->get_parent()));
        // The object stays at world 0 under a parent at x = 10, so its local x becomes 0 - 10 =
        // -10.
        ExpectNear(Vector3(-10.0f, 0.0f, 0.0f), plain->get_localPosition(), "the world pose stays");
        EXPECT_EQ(0u, log.Entries().size()) << "a plain transform";

        // Clearing the parent through the property counts as a call too, so attaching and
        // detaching give one warning each.
        rect->set_parent(parent);
        rect->set_parent(nullptr);
        EXPECT_EQ(2u, log.Entries().size()) << "one warning per call";
        EXPECT_EQ(nullptr, rect->get_parent().Get());
        // SetParent without a second argument attaches the rect just as the property does, but the
        // log must stay at the two entries from above.
        rect->SetParent(parent);
        EXPECT_TRUE(ReferenceEquals(parent, rect->get_parent()));
        EXPECT_EQ(2u, log.Entries().size()) << "SetParent warns not";
    }

    TEST_F(ManagedTransformTest, AWalkOverTheChildrenAsksTheCountAtEveryStep)
    {
        Ref<ManagedTransform> root = Make("Root");
        int32_t steps = 0;
        Ref<System::Collections::IEnumerator> none = root->GetEnumerator();
        while (none->MoveNext())
            ++steps;
        EXPECT_EQ(0, steps) << "no children";
        // A new enumerator stands before the first child, so reading the current item without
        // MoveNext raises instead of returning null.
        EXPECT_EQ("Transform child out of bounds",
                  RaisedMessage<MorvaEngine::MorvaException>([&] { root->GetEnumerator()->get_Current(); }));

        Ref<ManagedTransform> a = Make("A", root), b = Make("B", root);
        std::vector<std::string> seen;
        Ref<System::Collections::IEnumerator> walk = root->GetEnumerator();
        while (walk->MoveNext())
        {
            Ref<ManagedTransform> child = Cast<ManagedTransform>(walk->get_Current());
            seen.push_back(quorax_test::Utf8(child->get_name()));
            // Adding a child in the middle of a walk neither ends nor invalidates it. A count
            // taken once at the start would be 2, and the walk would miss this child.
            if (seen.size() == 1)
                Make("Late", root);  // seen by the next step
        }
        EXPECT_EQ((std::vector<std::string>{ "A", "B", "Late" }), seen);
        // Once MoveNext has returned false the position is past the last child, and reading it
        // raises the same message as reading before the first.
        EXPECT_EQ("Transform child out of bounds", RaisedMessage<MorvaEngine::MorvaException>([&] { walk->get_Current(); }));
        // Reset goes back to the place before the first child, not onto it, so a MoveNext has to
        // follow before the current item can be read.
        walk->Reset();
        ASSERT_TRUE(walk->MoveNext());
        EXPECT_TRUE(ReferenceEquals(a, walk->get_Current()));
        EXPECT_EQ(3, root->get_childCount());
        EXPECT_EQ(3, root->GetChildCount());
        EXPECT_TRUE(ReferenceEquals(b, root->GetChild(1)));
    }

    TEST_F(ManagedTransformTest, SiblingIndices)
    {
        Ref<ManagedTransform> root = Make("Root");
        EXPECT_EQ(0, root->GetSiblingIndex()) << "a root";
        // Without a parent there is nothing to be ordered in here: the index reads 0 and setting
        // it has no effect.
        root->SetSiblingIndex(3);
        EXPECT_EQ(0, root->GetSiblingIndex());
        Ref<ManagedTransform> a = Make("A", root), b = Make("B", root), c = Make("C", root);
        // An index past the end is clamped rather than refused, so A, B, C becomes B, C, A.
        a->SetSiblingIndex(99);
        EXPECT_EQ(2, a->GetSiblingIndex()) << "past the end: the last place";
        EXPECT_TRUE(ReferenceEquals(a, root->GetChild(2)));
        // The order goes from B, C, A to B, A, C, and moving b last makes it A, C, B. Moving b
        // first then gives B, A, C.
        c->SetAsLastSibling();
        b->SetAsLastSibling();
        EXPECT_TRUE(ReferenceEquals(b, root->GetChild(2)));
        b->SetAsFirstSibling();
        EXPECT_TRUE(ReferenceEquals(b, root->GetChild(0)));
        EXPECT_TRUE(ReferenceEquals(c, root->Find(Str("C"))));
        EXPECT_TRUE(c->IsChildOf(root));
        // A transform counts as a child of itself, so a caller who wants true descendants must
        // rule out equality separately.
        EXPECT_TRUE(c->IsChildOf(c));
        EXPECT_FALSE(root->IsChildOf(c));
    }

    // [SECTION] Rect transforms
    class ManagedRectTransformTest : public ManagedTransformTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up has to come first, because MakeRect already creates engine objects.
            ManagedTransformTest::SetUp();
            m_Rect = MakeRect("Panel");
            m_Rect->set_pivot(Vector2(0.5f, 0.5f));
            m_Rect->set_anchoredPosition(Vector2(0.0f, 0.0f));
            // With a centred pivot at the anchor point the rect spans -50 to 50 in x and -25 to 25
            // in y. The anchors are left at their default of 0.5, and the tests below build on
            // these numbers.
            m_Rect->set_sizeDelta(Vector2(100.0f, 50.0f));
        }
        Ref<ManagedRect> m_Rect;
    };

    TEST_F(ManagedRectTransformTest, OffsetsAreCornersAgainstTheAnchors)
    {
        // While both anchors coincide, the lower corner is position - pivot * size, here 0 - 0.5 *
        // 100 = -50, and the upper one is position + (1 - pivot) * size.
        ExpectNear(Vector2(-50.0f, -25.0f), m_Rect->get_offsetMin());
        ExpectNear(Vector2(50.0f, 25.0f), m_Rect->get_offsetMax());
        // Pulling the left side out by 10 widens the rect from 100 to 110. The pivot sits halfway,
        // so the position follows by half of that, to -5.
        m_Rect->set_offsetMin(Vector2(-60.0f, -25.0f));
        ExpectNear(Vector2(110.0f, 50.0f), m_Rect->get_sizeDelta());
        ExpectNear(Vector2(-5.0f, 0.0f), m_Rect->get_anchoredPosition());
        // Only y changes: the top goes from 25 to 35, so the height grows by 10 to 60 and the
        // position rises by 5. The lower corner still comes out as 5 - 0.5 * 60 = -25.
        m_Rect->set_offsetMax(Vector2(50.0f, 35.0f));
        ExpectNear(Vector2(110.0f, 60.0f), m_Rect->get_sizeDelta());
        ExpectNear(Vector2(-5.0f, 5.0f), m_Rect->get_anchoredPosition());
        ExpectNear(Vector2(-60.0f, -25.0f), m_Rect->get_offsetMin(), "the other corner stays");
    }

    struct EdgeCase
    {
        const char* name;
        ManagedRect::Edge edge;
        // The index into a Vector2, 0 for x and 1 for y. The test reaches the untouched axis as 1
        // - axis.
        int axis;
        float anchor;
        float position;  // inset 10, size 30, pivot 0.5 (x) and 0.25 (y)
    };
    class InsetFromEdge : public ManagedRectTransformTest, public ::testing::WithParamInterface<EdgeCase>
    {
    };

    TEST_P(InsetFromEdge, AnchorsSizeAndPosition)
    {
        const EdgeCase& c = GetParam();
        // The uneven y pivot tells pivot and 1 - pivot apart. With 0.5 a mix-up of the two would
        // give the same position.
        m_Rect->set_pivot(Vector2(0.5f, 0.25f));
        m_Rect->SetInsetAndSizeFromParentEdge(c.edge, 10.0f, 30.0f);
        // Both anchors move onto the chosen edge. Their spread on that axis is then zero, so
        // sizeDelta is the size itself and does not depend on the parent.
        EXPECT_EQ(c.anchor, m_Rect->get_anchorMin().get_Item(c.axis));
        EXPECT_EQ(c.anchor, m_Rect->get_anchorMax().get_Item(c.axis));
        EXPECT_EQ(0.5f, m_Rect->get_anchorMin().get_Item(1 - c.axis)) << "the other axis stays";
        EXPECT_EQ(30.0f, m_Rect->get_sizeDelta().get_Item(c.axis));
        EXPECT_EQ(c.position, m_Rect->get_anchoredPosition().get_Item(c.axis));
    }

    // The position is the distance from the edge to the pivot. Left and Bottom count up from the
    // edge, 10 + 15 = 25 and 10 + 7.5 = 17.5. Right and Top count down with 1 - pivot, -10 - 15 =
    // -25 and -10 - 22.5 = -32.5.
    INSTANTIATE_TEST_SUITE_P(ManagedRectTransformTest, InsetFromEdge,
                             ::testing::Values(EdgeCase{"Left", ManagedRect::Edge::Left, 0, 0.0f, 10.0f + 30.0f * 0.5f},
                                               EdgeCase{"Right", ManagedRect::Edge::Right, 0, 1.0f, -10.0f - 0.5f * 30.0f},
                                               EdgeCase{"Top", ManagedRect::Edge::Top, 1, 1.0f, -10.0f - 0.75f * 30.0f},
                                               EdgeCase{"Bottom", ManagedRect::Edge::Bottom, 1, 0.0f, 10.0f + 30.0f * 0.25f}),
                             [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

    TEST_F(ManagedRectTransformTest, TheTopEdgeWithACentredPivot)
    {
        m_Rect->SetInsetAndSizeFromParentEdge(ManagedRect::Edge::Top, 10.0f, 30.0f);
        EXPECT_EQ(1.0f, m_Rect->get_anchorMin().y);
        EXPECT_EQ(1.0f, m_Rect->get_anchorMax().y);
        EXPECT_EQ(30.0f, m_Rect->get_sizeDelta().y);
        // Half the size lies between the pivot and the top side, so the position is -10 - 0.5 * 30
        // = -25.
        EXPECT_EQ(-25.0f, m_Rect->get_anchoredPosition().y);
    }

    TEST_F(ManagedRectTransformTest, SizeWithCurrentAnchorsSubtractsTheParentsShare)
    {
        // The result is sizeDelta = wanted size - parent size * (anchorMax - anchorMin) on the
        // given axis.
        m_Rect->SetSizeWithCurrentAnchors(ManagedRect::Axis::Horizontal, 70.0f);
        EXPECT_EQ(70.0f, m_Rect->get_sizeDelta().x) << "an unparented rect: parent size 0";
        Ref<ManagedTransform> plain = Make("Plain");
        m_Rect->SetParent(plain, false);
        // Spreading the anchors from 0.5 to 1 makes the parent's size count. With equal anchors
        // its share would be zero whatever size was taken for the plain parent.
        m_Rect->set_anchorMax(Vector2(1.0f, 1.0f));
        m_Rect->SetSizeWithCurrentAnchors(ManagedRect::Axis::Vertical, 40.0f);
        EXPECT_EQ(40.0f, m_Rect->get_sizeDelta().y) << "under a plain transform: parent size 0";

        Ref<ManagedRect> parent = MakeRect("Frame");
        parent->set_sizeDelta(Vector2(200.0f, 100.0f));
        m_Rect->SetParent(parent, false);
        // The anchors now span the whole parent, so its share is 200 * 1 and sizeDelta becomes 50
        // - 200 = -150. The rect's real width is 200 - 150 = 50, as asked for.
        m_Rect->set_anchorMin(Vector2(0.0f, 0.0f));
        m_Rect->SetSizeWithCurrentAnchors(ManagedRect::Axis::Horizontal, 50.0f);
        EXPECT_EQ(50.0f - 200.0f, m_Rect->get_sizeDelta().x);
        EXPECT_EQ(50.0f, m_Rect->get_rect().get_width());
    }

    TEST_F(ManagedRectTransformTest, CornersGoLowerLeftUpperLeftUpperRightLowerRight)
    {
        Ref<Array<Vector3>> corners = Array<Vector3>::New(4);
        m_Rect->GetLocalCorners(corners);
        const Vector3 local[] = { { -50.0f, -25.0f, 0.0f }, { -50.0f, 25.0f, 0.0f }, { 50.0f, 25.0f, 0.0f }, { 50.0f, -25.0f, 0.0f } };
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(local[i].Equals(corners->at(i))) << i;

        m_Rect->set_localScale(Vector3(2.0f, 2.0f, 1.0f));
        m_Rect->set_rotation(Quaternion::Euler(0.0f, 0.0f, 90.0f));
        m_Rect->set_position(Vector3(5.0f, 6.0f, 7.0f));
        // One element more than needed: a longer array is accepted, and its last element shows
        // whether anything is written past the four corners.
        Ref<Array<Vector3>> world = Array<Vector3>::New(5);
        m_Rect->GetWorldCorners(world);
        for (int32_t i = 0; i < 4; ++i)
            ExpectNear(m_Rect->TransformPoint(local[i]), world->at(i), std::to_string(i));
        // The lower left corner (-50, -25) scaled by 2 is (-100, -50). Turned 90 degrees about z
        // it is (50, -100), and the position then moves it to (55, -94, 7).
        ExpectNear(Vector3(5.0f + 50.0f, 6.0f - 100.0f, 7.0f), world->at(0), "rotated and scaled");
        EXPECT_TRUE(Vector3::get_zero().Equals(world->at(4))) << "past the four: untouched";
    }

    TEST_F(ManagedRectTransformTest, CornerArraysOfFewerThanFourLogAndStayUnchanged)
    {
        Ref<Array<Vector3>> three = Array<Vector3>::New(3);
        LogEntryRecorder log;
        m_Rect->GetLocalCorners(three);
        m_Rect->GetWorldCorners(three);
        // A null array is handled like one that is too short: a log entry and no exception.
        m_Rect->GetLocalCorners(nullptr);
        m_Rect->GetWorldCorners(nullptr);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Vector3::get_zero().Equals(three->at(i)));
        // Entries come in call order, local, world, local, world, so equal texts are expected at 0
        // and 2 and at 1 and 3.
        const std::vector<LogEntryRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(4u, entries.size());
        EXPECT_NE(entries[0].message, entries[1].message) << "each method has its own text";
        EXPECT_EQ(entries[0].message, entries[2].message);
        EXPECT_EQ(entries[1].message, entries[3].message);
    }

    // [SECTION] RectTransformUtility
    TEST_F(ManagedRectTransformTest, WithoutACameraTheRayStartsBehindTheScreen)
    {
        // With no camera, screen x and y serve directly as world x and y, and the ray runs along
        // +z from z = -100.
        const MorvaEngine::Ray ray = Utility::ScreenPointToRay(nullptr, Vector2(3.0f, 4.0f));
        EXPECT_TRUE(ray.get_origin().Equals(Vector3(3.0f, 4.0f, -100.0f)));
        EXPECT_TRUE(ray.get_direction().Equals(Vector3(0.0f, 0.0f, 1.0f)));
    }

    TEST_F(ManagedRectTransformTest, ScreenPointsInTheRectanglesPlane)
    {
        m_Rect->set_position(Vector3(10.0f, 20.0f, 5.0f));
        Vector3 world;
        Vector2 local;
        // The ray starts at (13, 24, -100) and meets the rect's plane z = 5 at (13, 24, 5). Taking
        // off the rect's position (10, 20, 5) leaves the local point (3, 4).
        ASSERT_TRUE(Utility::ScreenPointToWorldPointInRectangle(m_Rect, Vector2(13.0f, 24.0f), nullptr, world));
        ExpectNear(Vector3(13.0f, 24.0f, 5.0f), world);
        ASSERT_TRUE(Utility::ScreenPointToLocalPointInRectangle(m_Rect, Vector2(13.0f, 24.0f), nullptr, local));
        ExpectNear(Vector2(3.0f, 4.0f), local);

        // Seen edge-on: its normal is exactly (-1, 0, 0). (A turn of 90 degrees built from
        // Euler angles leaves the normal some 6e-8 off the plane of the ray, which the
        // plane's test does not take for parallel.)
        m_Rect->set_rotation(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
        // Both results are filled with sevens first, so the zeros found afterwards prove that a
        // failed call clears its output rather than leaving it alone.
        local = Vector2(7.0f, 7.0f);
        world = Vector3(7.0f, 7.0f, 7.0f);
        EXPECT_FALSE(Utility::ScreenPointToLocalPointInRectangle(m_Rect, Vector2(13.0f, 24.0f), nullptr, local));
        EXPECT_TRUE(Vector2::get_zero().Equals(local));
        EXPECT_FALSE(Utility::ScreenPointToWorldPointInRectangle(m_Rect, Vector2(13.0f, 24.0f), nullptr, world));
        EXPECT_TRUE(Vector3::get_zero().Equals(world));

        m_Rect->set_rotation(Quaternion::get_identity());
        // The plane lies 100 units back along the ray, and a ray does not reach backwards, so the
        // call reports no hit.
        m_Rect->set_position(Vector3(0.0f, 0.0f, -200.0f));  // behind the ray's origin
        EXPECT_FALSE(Utility::ScreenPointToLocalPointInRectangle(m_Rect, Vector2(0.0f, 0.0f), nullptr, local));
        // A null camera is allowed, but a null rect raises in both methods.
        quorax_test::Raised<System::NullReferenceException>(
            [&] { Utility::ScreenPointToLocalPointInRectangle(nullptr, Vector2(0.0f, 0.0f), nullptr, local); });
        quorax_test::Raised<System::NullReferenceException>(
            [&] { Utility::ScreenPointToWorldPointInRectangle(nullptr, Vector2(0.0f, 0.0f), nullptr, world); });
    }

    TEST_F(ManagedRectTransformTest, FlipOnAxisMirrorsPivotPositionAndAnchors)
    {
        m_Rect->set_anchorMin(Vector2(0.1f, 0.2f));
        m_Rect->set_anchorMax(Vector2(0.3f, 0.4f));
        m_Rect->set_pivot(Vector2(0.25f, 0.75f));
        m_Rect->set_anchoredPosition(Vector2(5.0f, 6.0f));
        // The arguments after the axis are keepPositioning and recursive. Keeping the position
        // still mirrors the pivot: 0.25 becomes 1 - 0.25 = 0.75.
        Utility::FlipLayoutOnAxis(m_Rect, 0, true, false);
        ExpectNear(Vector2(0.75f, 0.75f), m_Rect->get_pivot(), "keepPositioning: the pivot only");
        ExpectNear(Vector2(5.0f, 6.0f), m_Rect->get_anchoredPosition());
        ExpectNear(Vector2(0.1f, 0.2f), m_Rect->get_anchorMin());

        // Without keepPositioning the y position changes sign and the anchors are mirrored and
        // exchanged: the new minimum is 1 - 0.4 = 0.6 and the new maximum 1 - 0.2 = 0.8. Mirroring
        // without the exchange would leave the minimum above the maximum.
        Utility::FlipLayoutOnAxis(m_Rect, 1, false, false);
        ExpectNear(Vector2(0.75f, 0.25f), m_Rect->get_pivot());
        ExpectNear(Vector2(5.0f, -6.0f), m_Rect->get_anchoredPosition());
        ExpectNear(Vector2(0.1f, 0.6f), m_Rect->get_anchorMin());
        ExpectNear(Vector2(0.3f, 0.8f), m_Rect->get_anchorMax());

        Destroy(NativeOf(m_Rect)->GetGameObjectPtr());
        Utility::FlipLayoutOnAxis(m_Rect, 0, false, true);  // a destroyed rect: nothing, no error
        // FlipLayoutAxes is just as lenient, both for the destroyed rect and for a plain null.
        Utility::FlipLayoutAxes(m_Rect, false, true);
        Utility::FlipLayoutAxes(nullptr, false, true);
    }

    TEST_F(ManagedRectTransformTest, FlipAxesReachesEveryRectTransformDescendant)
    {
        Ref<ManagedRect> child = MakeRect("Child", m_Rect), grandchild = MakeRect("Grandchild", child);
        Ref<ManagedTransform> plain = Make("Plain", m_Rect);
        // This rect has a plain transform between itself and the panel, unlike Child and
        // Grandchild, which hang from the panel through rect transforms only.
        Ref<ManagedRect> belowPlain = MakeRect("BelowPlain", plain);
        for (Ref<ManagedRect> r : { m_Rect, child, grandchild, belowPlain })
        {
            // Each pair has two different components, so an exchange of x and y is visible in
            // every one of them.
            r->set_pivot(Vector2(0.25f, 0.75f));
            r->set_anchoredPosition(Vector2(1.0f, 2.0f));
            r->set_sizeDelta(Vector2(30.0f, 40.0f));
        }
        Utility::FlipLayoutAxes(m_Rect, true, true);
        ExpectNear(Vector2(1.0f, 2.0f), m_Rect->get_anchoredPosition(), "keepPositioning holds for the rect itself");
        ExpectNear(Vector2(0.75f, 0.25f), m_Rect->get_pivot());
        // Width and height are exchanged even though the position is kept.
        ExpectNear(Vector2(40.0f, 30.0f), m_Rect->get_sizeDelta());
        for (Ref<ManagedRect> r : { child, grandchild })
        {
            ExpectNear(Vector2(0.75f, 0.25f), r->get_pivot(), quorax_test::Utf8(r->get_name()));
            // The true passed for keepPositioning is not handed down: (1, 2) becomes (2, 1) on
            // both levels below the panel.
            ExpectNear(Vector2(2.0f, 1.0f), r->get_anchoredPosition(), "descendants always move");
        }
        // The recursion goes on only through children that are rect transforms, so it stops at
        // Plain, and the rect underneath keeps its pivot.
        ExpectNear(Vector2(0.25f, 0.75f), belowPlain->get_pivot(), "below a plain transform: not reached");
    }
}

}  // namespace managed_transform_tests
