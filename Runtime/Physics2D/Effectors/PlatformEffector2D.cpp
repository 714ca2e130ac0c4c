// PlatformEffector2D.

#include "Runtime/Physics2D/Effectors/PlatformEffector2D.h"

#include <float.h>
#include <math.h>

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/ContactFlags2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

// Decides, when a contact begins, whether a body lands on the platform or passes through it, and
// how its sides rub and bounce. OnContactBegin compares the contact normal with the platform's up
// direction and either marks the contact as disabled or sets its friction and restitution. The
// decision is stored on the Box2D contact itself, and one-way grouping reads that mark from the
// body's other contacts. Since nothing is decided again during a contact, RefreshColliders
// destroys the recorded contacts so that they can begin anew under changed settings.
MORVA_ATTACH_CLASS(PlatformEffector2D, 251);

namespace
{
    constexpr float kPlatformDefaultSurfaceArc = 180.0f;
    constexpr float kPlatformDefaultSideArc = 1.0f;
    constexpr float kPlatformLargestSurfaceArc = 360.0f;
    constexpr float kPlatformLargestSideArc = 180.0f;
    constexpr float kPlatformLargestOffset = 359.9999f;
    constexpr float kPlatformArcTolerance = 0.000001f;

    // Off for the rest of the contact's life.
    void DisableContact(b2Contact& contact)
    {
        // Box2D enables a contact again on each update, so SetEnabled alone lasts for one step;
        // the flag is what remembers the decision.
        contact.SetEnabled(false);
        SetContactDisabledByEffector(contact, true);
    }

    float ClampArc(float degrees, float largest)
    {
        // The negated test catches NaN as well as negatives. Infinity becomes 0, not the largest
        // arc, while 400 against a largest of 360 becomes 360.
        if (!(degrees >= 0.0f) || !isfinite(degrees))
            return 0.0f;
        return degrees > largest ? largest : degrees;
    }

    Collider2D* ColliderOf(const b2Fixture* fixture)
    {
        const PhysicsShape2D* shape = fixture != nullptr ? GetShapeOfFixture(*fixture) : nullptr;
        // The cast relies on the shape's owner being a Collider2D.
        return shape != nullptr ? static_cast<Collider2D*>(shape->GetOwner()) : nullptr;
    }
}

PlatformEffector2D::PlatformEffector2D(MemLabelIdentifier label, CreationMode mode)
    : Effector2D(label, mode), m_UseOneWay(true), m_UseOneWayGrouping(false), m_UseSideFriction(false), m_UseSideBounce(false),
      m_SurfaceArc(kPlatformDefaultSurfaceArc), m_SideArc(kPlatformDefaultSideArc), m_RotationalOffset(0.0f)
{
}

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_UseOneWay = true;
    m_UseOneWayGrouping = m_UseSideFriction = m_UseSideBounce = false;
    m_SurfaceArc = kPlatformDefaultSurfaceArc;
    m_SideArc = kPlatformDefaultSideArc;
    m_RotationalOffset = 0.0f;
}

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceArc = ClampArc(m_SurfaceArc, kPlatformLargestSurfaceArc);
    m_SideArc = ClampArc(m_SideArc, kPlatformLargestSideArc);
    // ClampArc can't serve here because a negative offset is valid.
    m_RotationalOffset = isfinite(m_RotationalOffset)
                             ? ClampJointValue(m_RotationalOffset, -kPlatformLargestOffset, kPlatformLargestOffset)
                             : 0.0f;
}

void PlatformEffector2D::OnContactBegin(EffectorContact& record)
{
    // With one-way off and both side effects kept there is nothing to change.
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    b2Contact& contact = *record.contact;
    if (m_UseOneWayGrouping && record.targetBody != nullptr)
    {
        // A body already passing through this effector passes as a whole.
        for (b2ContactEdge* edge = record.targetBody->GetContactList(); edge != nullptr; edge = edge->next)
        {
            b2Contact& other = *edge->contact;
            // The mark doesn't say which effector set it, so the colliders are checked below: a
            // body passing through one platform must still be able to land on another.
            if (!IsContactDisabledByEffector(other))
                continue;
            const Collider2D* a = ColliderOf(other.GetFixtureA());
            const Collider2D* b = ColliderOf(other.GetFixtureB());
            if ((a != nullptr && a->GetUsedByEffector() && a->GetEffector() == this) ||
                (b != nullptr && b->GetUsedByEffector() && b->GetEffector() == this))
            {
                DisableContact(contact);
                break;
            }
        }
    }
    // The mark may come from the loop above or from an effector on the contact's other side.
    if (IsContactDisabledByEffector(contact))
        return;
    // Needed apart from the angle test: for an arc of 0 the limit is cos 0 = 1, and a contact
    // exactly along up would still pass that test as solid.
    if (m_UseOneWay && m_SurfaceArc < FLT_EPSILON)
    {
        DisableContact(contact);
        return;
    }

    const GameObject* gameObject = record.effectorCollider != nullptr ? record.effectorCollider->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const float offset = m_RotationalOffset * kJointDegreesToRadians;
    // (0, 1) turned counter-clockwise by the offset: 90 degrees gives (-1, 0), so the platform's
    // left side becomes its surface.
    Vector3f up(-sinf(offset), cosf(offset), 0.0f);
    if (transform != nullptr)
        up = transform->TransformVector(up);
    b2Vec2 n(up.x, up.y);
    // A platform turned so that its up points along Z has no direction left in the plane; the
    // contact then stays as it is. Normalizing afterwards also removes any scale from the
    // transform.
    if (n.Length() < FLT_EPSILON)
        return;
    n.Normalize();

    b2WorldManifold world;
    const b2Fixture* fixtureA = contact.GetFixtureA();
    const b2Fixture* fixtureB = contact.GetFixtureB();
    world.Initialize(contact.GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                     fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // Box2D's normal points from fixture A to fixture B; the flip makes it point from the platform
    // to the other body.
    const b2Vec2 normal = record.effectorIsFixtureA ? world.normal : -world.normal;

    if (m_UseOneWay)
    {
        // The arc is centred on up, so half of it is the largest allowed angle. The default 180
        // gives a limit of about 0: a body on top has along = 1 and is held, one coming from below
        // has -1 and passes. An arc of 90 gives 0.707, so normals more than 45 degrees from up
        // pass. The tolerance keeps contacts right on the limit solid in spite of rounding.
        const float c = cosf(m_SurfaceArc * 0.5f * kJointDegreesToRadians);
        const float along = b2Dot(n, normal);
        if (along < c && fabsf(along - c) > kPlatformArcTolerance)
        {
            DisableContact(contact);
            return;
        }
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    // The normal's component along the platform's right, 1 or -1 for a square hit on a side. The
    // default side arc of 1 degree gives a limit of cos 0.5 degrees, about 0.99996, so only nearly
    // exact side hits count; an arc of 60 lowers it to 0.866.
    const float side = n.y * normal.x - n.x * normal.y;
    const float cs = cosf(m_SideArc * 0.5f * kJointDegreesToRadians);
    if (side < -cs || side > cs)
    {
        if (!m_UseSideFriction)
            contact.SetFriction(0.0f);
        if (!m_UseSideBounce)
            contact.SetRestitution(0.0f);
    }
    else
    {
        // Box2D keeps one contact object while the bounding boxes overlap, so the shapes may part
        // and touch again on it. Mixing the values afresh clears zeros left by an earlier side
        // hit.
        contact.SetFriction(b2MixFriction(fixtureA->GetFriction(), fixtureB->GetFriction()));
        contact.SetRestitution(b2MixRestitution(fixtureA->GetRestitution(), fixtureB->GetRestitution()));
    }
}

void PlatformEffector2D::RefreshColliders()
{
    const dynamic_array<EffectorContact>& records = GetContactRecords();
    // Woken before the contacts are destroyed, because the base class wakes bodies from the same
    // records and finds them gone afterwards. This part runs for a disabled effector too.
    for (const EffectorContact& record : records)
        if (record.targetBody != nullptr)
            record.targetBody->SetAwake(record.targetBody->GetType() != b2_staticBody);
    Physics2DState* state = Physics2DState::Get();
    b2World* world = state != nullptr ? state->GetWorld() : nullptr;
    // Box2D's contact list must not be changed while the world is stepping, so a call from inside
    // a step leaves the contacts and their earlier decisions in place.
    if (world != nullptr && !world->IsLocked())
    {
        // Ending a contact removes its record: the contacts are copied first.
        dynamic_array<b2Contact*> contacts(kMemTempAlloc);
        // Both sides of one contact may be this effector's: each contact once.
        for (const EffectorContact& record : records)
            if (std::find(contacts.begin(), contacts.end(), record.contact) == contacts.end())
                contacts.push_back(record.contact);
        b2ContactManager& manager = const_cast<b2ContactManager&>(world->GetContactManager());
        for (b2Contact* contact : contacts)
            manager.Destroy(contact);
    }
    Super::RefreshColliders();
}

template<class TransferFunction>
void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RotationalOffset, "m_RotationalOffset");
    transfer.Transfer(m_UseOneWay, "m_UseOneWay");
    transfer.Transfer(m_UseOneWayGrouping, "m_UseOneWayGrouping");
    // Each pair of bools is padded before the float that follows it, so a bool added to the data
    // has to go inside a pair's group, before its Align.
    transfer.Align();
    transfer.Transfer(m_SurfaceArc, "m_SurfaceArc");
    transfer.Transfer(m_UseSideFriction, "m_UseSideFriction");
    transfer.Transfer(m_UseSideBounce, "m_UseSideBounce");
    transfer.Align();
    transfer.Transfer(m_SideArc, "m_SideArc");
}
MORVA_IMPLEMENT_TRANSFERS(PlatformEffector2D)
