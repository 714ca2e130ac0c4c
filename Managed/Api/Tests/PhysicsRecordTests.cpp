// The records the physics engines fill (Collision, Collision2D, ControllerColliderHit), the
// collider calls, the 2D query filter and what refuses to cross to native code by value.
#include <float.h>
#include <math.h>

#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Platform/ClassLibrary/InteropServices/MarshalDirectiveException.h"

namespace physics_record_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::ModuleFakes;

namespace
{
    // Gives each test a body object carrying a Rigidbody and a separate wall object carrying a
    // Collider. Because the two sit on different objects, a getter's result shows which one the
    // record chose.
    class PhysicsRecordTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and the module fakes are installed before any
            // physics component is made. TearDown undoes this in the opposite order.
            ApiTest::SetUp();
            ModuleFakes::Get().Install();
            m_Body = Engine().CreateGameObject("Body");
            m_Wall = Engine().CreateGameObject("Wall");
            m_Rigidbody = Cast<Rigidbody>(Engine().AddComponent(m_Body, ClassOf<Rigidbody>()));
            m_Collider = Cast<Collider>(Engine().AddComponent(m_Wall, ClassOf<Collider>()));
        }
        void TearDown() override
        {
            ModuleFakes::Get().Reset();
            ApiTest::TearDown();
        }

        // A record as the engine fills one: made without a constructor, fields written.
        template<class T>
        static Ref<T> Record(std::initializer_list<std::pair<const char*, Ref<System::Object>>> fields)
        {
            // No constructor runs, so a field that the caller leaves out stays zero or null. Tests
            // rely on this to build records without a body or a collider.
            Ref<T> record = Ref<T>::FromObject(QuoraxObjectNew(ClassOf<T>()));
            // Fields are written by name through reflection. The values are object references, so
            // callers have to box plain values such as vectors and numbers.
            for (const auto& [name, value] : fields)
                SetField(record, TypeOf<T>(), name, value);
            return record;
        }

        Ref<GameObject> m_Body, m_Wall;
        Ref<Rigidbody> m_Rigidbody;
        Ref<Collider> m_Collider;
    };
}

// The record prefers its Rigidbody and falls back to its Collider. The choice is made at each
// call, so the same record can change its answer when the body is destroyed.
TEST_F(PhysicsRecordTest, ACollisionChoosesTheBodyWhileItExistsElseTheCollider)
{
    Ref<Collision> collision = Record<Collision>({ { "m_Rigidbody", m_Rigidbody }, { "m_Collider", m_Collider } });
    EXPECT_TRUE(ReferenceEquals(collision->get_other(), m_Rigidbody));
    EXPECT_TRUE(ReferenceEquals(collision->get_gameObject(), m_Body));
    EXPECT_TRUE(ReferenceEquals(collision->get_transform(), m_Body->get_transform()));

    // Only the component is destroyed, and the record still refers to it. The getter must use the
    // engine's null comparison, because a plain pointer test would still find a body here.
    Engine().Destroy(m_Rigidbody);
    EXPECT_TRUE(ReferenceEquals(collision->get_other(), m_Collider));
    EXPECT_TRUE(ReferenceEquals(collision->get_gameObject(), m_Wall));

    // A body that was never there leads to the same fallback as a destroyed one.
    Ref<Collision> withoutBody = Record<Collision>({ { "m_Collider", m_Collider } });
    EXPECT_TRUE(ReferenceEquals(withoutBody->get_other(), m_Collider));
    // With neither a body nor a collider there is nothing to ask, so the getters raise instead of
    // returning null.
    Ref<Collision> empty = Record<Collision>({});
    Raised<System::NullReferenceException>([&] { empty->get_transform(); });
    Raised<System::NullReferenceException>([&] { empty->get_gameObject(); });
}

TEST_F(PhysicsRecordTest, ACollisionShowsItsVelocitiesAndContacts)
{
    Ref<Array<ContactPoint>> contacts = Array<ContactPoint>::New(2);
    // Each contact sets a different field, so the enumerator checks below can tell the first from
    // the second.
    contacts->at(0).m_Point = Vector3(1.0f, 2.0f, 3.0f);
    contacts->at(1).m_Separation = -0.25f;
    Ref<Collision> collision = Record<Collision>({ { "m_Impulse", Box(Vector3(0.0f, 9.0f, 0.0f)) },
                                                   { "m_RelativeVelocity", Box(Vector3(4.0f, 0.0f, -1.0f)) },
                                                   { "m_Contacts", Ref<System::Object>(contacts) } });
    EXPECT_TRUE(collision->get_impulse() == Vector3(0.0f, 9.0f, 0.0f));
    EXPECT_TRUE(collision->get_relativeVelocity() == Vector3(4.0f, 0.0f, -1.0f));
    // The impact velocity repeats the relative velocity, while the zero force stays zero even
    // though this record has an impulse.
    EXPECT_TRUE(collision->get_impactVelocity() == Vector3(4.0f, 0.0f, -1.0f));
    EXPECT_TRUE(collision->get_zeroForce() == Vector3::get_zero());
    // The getter hands out the record's own array, not a copy, so a caller who writes to it
    // changes the record.
    EXPECT_TRUE(ReferenceEquals(collision->get_contacts(), contacts));

    Ref<System::Collections::IEnumerator> e = collision->GetEnumerator();
    // A new enumerator stands before the first contact, so reading Current before MoveNext raises.
    Raised<System::InvalidOperationException>([&] { e->get_Current(); });
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(2.0f, Unbox<ContactPoint>(e->get_Current()).m_Point.y);
    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(-0.25f, Unbox<ContactPoint>(e->get_Current()).m_Separation);
    EXPECT_FALSE(e->MoveNext());
    // Calling MoveNext again past the end must stay false and must not wrap around or run on.
    EXPECT_FALSE(e->MoveNext());
    e->Reset();
    // Reset goes back to before the first contact, so the same enumerator can be used again.
    EXPECT_TRUE(e->MoveNext());
}

TEST_F(PhysicsRecordTest, AControllerHitAsksItsColliderAndKeepsPushAsOneOrZero)
{
    // The body is attached to the collider in the fake and is not written into the hit, so
    // get_rigidbody can find it only by asking the collider.
    ModuleFakes::Get().AttachRigidbody(m_Collider, m_Rigidbody);
    Ref<CharacterController> controller = Cast<CharacterController>(Engine().AddComponent(m_Body, ClassOf<CharacterController>()));
    Ref<ControllerColliderHit> hit = Record<ControllerColliderHit>({ { "m_Controller", controller },
                                                                     { "m_Collider", m_Collider },
                                                                     { "m_MoveLength", Box(1.5f) },
                                                                     { "m_Push", Box(2) } });
    EXPECT_TRUE(ReferenceEquals(hit->get_controller(), controller));
    EXPECT_TRUE(ReferenceEquals(hit->get_rigidbody(), m_Rigidbody));
    // The controller sits on the body object, so getting the wall shows that the object comes from
    // the collider.
    EXPECT_TRUE(ReferenceEquals(hit->get_gameObject(), m_Wall));
    EXPECT_TRUE(ReferenceEquals(hit->get_transform(), m_Wall->get_transform()));
    EXPECT_EQ(1.5f, hit->get_moveLength());
    EXPECT_TRUE(hit->get_push()) << "non-zero";
    hit->set_push(true);
    // The field held 2 and now holds exactly 1. The getter accepts any non-zero number, but the
    // setter writes nothing except 1 or 0.
    EXPECT_EQ(1, Unbox<int32_t>(GetField(hit, TypeOf<ControllerColliderHit>(), "m_Push")));
    hit->set_push(false);
    EXPECT_EQ(0, Unbox<int32_t>(GetField(hit, TypeOf<ControllerColliderHit>(), "m_Push")));

    // Without a collider all three getters raise, since each of them goes through it.
    Ref<ControllerColliderHit> noCollider = Record<ControllerColliderHit>({});
    Raised<System::NullReferenceException>([&] { noCollider->get_rigidbody(); });
    Raised<System::NullReferenceException>([&] { noCollider->get_gameObject(); });
    Raised<System::NullReferenceException>([&] { noCollider->get_transform(); });
}

TEST_F(PhysicsRecordTest, ColliderCallsReachTheEngine)
{
    m_Collider->set_enabled(false);
    // An assertion, because the next lines read the first entry.
    ASSERT_EQ(1u, ModuleFakes::Get().colliderEnabledCalls.size());
    EXPECT_EQ(m_Collider->GetInstanceID(), ModuleFakes::Get().colliderEnabledCalls[0].colliderInstanceID);
    EXPECT_FALSE(ModuleFakes::Get().colliderEnabledCalls[0].value);
    // Asked before anything is attached, the collider answers null and does not raise.
    EXPECT_EQ(nullptr, m_Collider->get_attachedRigidbody().Get());
    ModuleFakes::Get().AttachRigidbody(m_Collider, m_Rigidbody);
    EXPECT_TRUE(ReferenceEquals(m_Collider->get_attachedRigidbody(), m_Rigidbody));
}

// The 2D record stores instance IDs where the 3D one stores references, so each getter has to find
// its object through the engine when it is called.
TEST_F(PhysicsRecordTest, A2DCollisionLooksItsObjectsUpByInstanceID)
{
    Ref<Collider2D> collider = Cast<Collider2D>(Engine().AddComponent(m_Wall, ClassOf<Collider2D>()));
    Ref<Collider2D> other = Cast<Collider2D>(Engine().AddComponent(m_Body, ClassOf<Collider2D>()));
    Ref<Rigidbody2D> body = Cast<Rigidbody2D>(Engine().AddComponent(m_Body, ClassOf<Rigidbody2D>()));
    // The fake finds by ID just the objects registered here, so a test has to register whatever
    // its record names.
    for (Ref<MorvaEngine::Object> o : { Ref<MorvaEngine::Object>(collider), Ref<MorvaEngine::Object>(other), Ref<MorvaEngine::Object>(body) })
        ModuleFakes::Get().Findable(o);
    Ref<Collision2D> collision = Record<Collision2D>({ { "m_Collider", Box(collider->GetInstanceID()) },
                                                       { "m_OtherCollider", Box(other->GetInstanceID()) },
                                                       { "m_Rigidbody", Box(body->GetInstanceID()) },
                                                       { "m_RelativeVelocity", Box(Vector2(1.0f, -2.0f)) },
                                                       { "m_Enabled", Box(1) } });
    EXPECT_TRUE(ReferenceEquals(collision->get_collider(), collider));
    EXPECT_TRUE(ReferenceEquals(collision->get_otherCollider(), other));
    EXPECT_TRUE(ReferenceEquals(collision->get_rigidbody(), body));
    // The ID of the other body was left out and is therefore zero, which must come back as null.
    EXPECT_EQ(nullptr, collision->get_otherRigidbody().Get());
    // The collider is on the wall and the body is on the body object, so this result shows that
    // the body wins.
    EXPECT_TRUE(ReferenceEquals(collision->get_gameObject(), m_Body)) << "the body's object";
    EXPECT_TRUE(collision->get_relativeVelocity() == Vector2(1.0f, -2.0f));

    Engine().Destroy(body);
    EXPECT_TRUE(ReferenceEquals(collision->get_gameObject(), m_Wall)) << "the collider's once the body is gone";
    EXPECT_TRUE(ReferenceEquals(collision->get_transform(), m_Wall->get_transform()));

    // Only exactly 1 counts as enabled; 2 and -1 read as false. This is stricter than the push
    // flag of ControllerColliderHit, where 2 reads as true, so the two getters cannot share one
    // test for non-zero.
    for (const auto& [enabled, expected] : { std::pair<int32_t, bool>{ 1, true }, { 0, false }, { 2, false }, { -1, false } })
    {
        SetField(collision, TypeOf<Collision2D>(), "m_Enabled", Box(enabled));
        EXPECT_EQ(expected, collision->get_enabled()) << enabled;
    }
}

// Conversion to the native form must raise for these three types, and the message names the field
// that prevents it. The texts are compared exactly, and the one for Collision2D is shorter because
// it gives no reason.
TEST_F(PhysicsRecordTest, RecordsWithReferencesRefuseToCrossByValue)
{
    using System::Runtime::InteropServices::MarshalDirectiveException;
    EXPECT_EQ("Cannot marshal field 'm_Rigidbody' of type 'Collision': Reference type field marshaling is not supported.",
              RaisedMessage<MarshalDirectiveException>([] { Marshalling::CollisionToNative(New<Collision>()); }));
    EXPECT_EQ("Cannot marshal field 'm_Contacts' of type 'Collision2D'.",
              RaisedMessage<MarshalDirectiveException>([] { Marshalling::Collision2DToNative(New<Collision2D>()); }));
    EXPECT_EQ("Cannot marshal field 'm_Controller' of type 'ControllerColliderHit': Reference type field marshaling is not supported.",
              RaisedMessage<MarshalDirectiveException>([] { Marshalling::ControllerColliderHitToNative(New<ControllerColliderHit>()); }));
}

// [SECTION] ContactFilter2D
TEST_F(PhysicsRecordTest, ALegacyFilterOrdersAndBoundsItsDepths)
{
    struct Case
    {
        float minDepth, maxDepth;
        float expectedMin, expectedMax;
    };
    // The first row goes in as 5 and -5 and comes out as -5 and 5. NaN and the infinities become
    // the largest finite range. NaN needs its own handling because every ordered comparison with
    // it is false, so swapping or clamping alone would let it through.
    const Case cases[] = {
        { 5.0f, -5.0f, -5.0f, 5.0f },
        { NAN, NAN, -FLT_MAX, FLT_MAX },
        { -INFINITY, INFINITY, -FLT_MAX, FLT_MAX },
        { INFINITY, -INFINITY, -FLT_MAX, FLT_MAX },
        { -2.0f, 3.0f, -2.0f, 3.0f },
    };
    for (bool triggers : { false, true })
        for (const Case& c : cases)
        {
            // Set before the filter is made, because the filter copies the setting at that moment.
            ModuleFakes::Get().queriesHitTriggers = triggers;
            const ContactFilter2D filter = ContactFilter2D::CreateLegacyFilter(0x30, c.minDepth, c.maxDepth);
            EXPECT_EQ(c.expectedMin, filter.minDepth) << c.minDepth;
            EXPECT_EQ(c.expectedMax, filter.maxDepth) << c.maxDepth;
            EXPECT_EQ(triggers, filter.useTriggers);
            EXPECT_TRUE(filter.useLayerMask);
            EXPECT_TRUE(filter.useDepth);
            // No other switch may be on, since each would narrow or invert the query in a way the
            // caller did not ask for.
            EXPECT_FALSE(filter.useOutsideDepth || filter.useNormalAngle || filter.useOutsideNormalAngle);
            // The mask passes through bit for bit: 0x30 has bits 4 and 5 set, before and after.
            EXPECT_EQ(0x30, filter.layerMask.m_Mask);
            EXPECT_EQ(0.0f, filter.minNormalAngle);
            EXPECT_EQ(0.0f, filter.maxNormalAngle);
        }
}

TEST_F(PhysicsRecordTest, ConsistencyBoundsAndOrdersTheNormalAngles)
{
    struct Case
    {
        float minAngle, maxAngle;
        float expectedMin, expectedMax;
    };
    // Angles are held to the range from 0 to 359.9999, just short of a full turn, and put in
    // order. In the first row 400 becomes 359.9999 and -10 becomes 0, and the smaller one ends up
    // as the minimum. NaN opens its side of the range fully.
    const Case cases[] = {
        { 400.0f, -10.0f, 0.0f, 359.9999f },
        { NAN, NAN, 0.0f, 359.9999f },
        { 90.0f, 45.0f, 45.0f, 90.0f },
        { -INFINITY, INFINITY, 0.0f, 359.9999f },
        { 10.0f, 20.0f, 10.0f, 20.0f },
    };
    for (const Case& c : cases)
    {
        ContactFilter2D filter = {};
        filter.minNormalAngle = c.minAngle;
        filter.maxNormalAngle = c.maxAngle;
        // These depths are already finite and in order, so CheckConsistency has no reason to
        // change them.
        filter.minDepth = 1.0f;
        filter.maxDepth = 2.0f;
        filter.CheckConsistency();
        EXPECT_EQ(c.expectedMin, filter.minNormalAngle) << c.minAngle << ", " << c.maxAngle;
        EXPECT_EQ(c.expectedMax, filter.maxNormalAngle) << c.minAngle << ", " << c.maxAngle;
        EXPECT_EQ(1.0f, filter.minDepth);
        // CheckConsistency repairs values and leaves the switches alone. A depth range being
        // present does not turn the depth test on; SetDepth does that.
        EXPECT_FALSE(filter.useDepth || filter.useLayerMask) << "flags stay";
    }
}

TEST_F(PhysicsRecordTest, AFilterCrossesWithItsFlagsWidened)
{
    ContactFilter2D filter = {};
    filter.useTriggers = true;
    filter.useOutsideNormalAngle = true;
    filter.layerMask.m_Mask = -1;
    filter.maxNormalAngle = 90.0f;
    Marshalling::ContactFilter2DNative native;
    // The memory starts out filled with a non-zero pattern, so a field that the conversion forgets
    // to write cannot pass for a false flag.
    memset(&native, 0xAB, sizeof(native));
    Marshalling::ContactFilter2DToNative(filter, native);
    // A true flag must arrive as exactly 1 in its wider native field.
    EXPECT_EQ(1, native.useTriggers);
    EXPECT_EQ(0, native.useLayerMask);
    EXPECT_EQ(1, native.useOutsideNormalAngle);
    EXPECT_EQ(-1, native.layerMask);
    EXPECT_EQ(90.0f, native.maxNormalAngle);

    // The native side may hold any number in a flag. 5 must read back as true, and the cleared
    // trigger flag shows that the values come from the native struct and not from the first
    // filter.
    native.useDepth = 5;
    native.useTriggers = 0;
    ContactFilter2D back = {};
    Marshalling::ContactFilter2DFromNative(native, back);
    EXPECT_TRUE(back.useDepth) << "non-zero reads back true";
    EXPECT_FALSE(back.useTriggers);
    // Untouched since the first conversion, so this flag has made the full round trip.
    EXPECT_TRUE(back.useOutsideNormalAngle);
    EXPECT_EQ(-1, back.layerMask.m_Mask);
}

TEST_F(PhysicsRecordTest, SettingTheMaskOrTheDepthSwitchesItOn)
{
    ContactFilter2D filter = {};
    filter.SetLayerMask(LayerMask::op_Implicit(4));
    EXPECT_TRUE(filter.useLayerMask);
    EXPECT_EQ(4, filter.layerMask.m_Mask);
    // Given the wrong way round on purpose: 3 and 1 must be stored as 1 and 3, so SetDepth puts
    // its values in order as well as switching the depth test on.
    filter.SetDepth(3.0f, 1.0f);
    EXPECT_TRUE(filter.useDepth);
    EXPECT_EQ(1.0f, filter.minDepth);
    EXPECT_EQ(3.0f, filter.maxDepth);
}

}  // namespace physics_record_tests
