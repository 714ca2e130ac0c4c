// Effector2D: the contact records, the collider mask and the manager's effector list.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

#include <math.h>

#include <algorithm>
#include <functional>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

// Keeps a list of the contacts touching an effector's colliders and answers whether two colliders
// may meet. The static entry points find the effector through the collider, build a record seen
// from that collider's side and pass it to the virtual hooks of the concrete kind. Records enter
// the list when a contact begins and leave it through RemoveContactRecord, so each must be removed
// before its Box2D contact is freed. The remaining helpers are the force, drag and angle steps
// that the kinds share.
MORVA_ATTACH_CLASS(Effector2D, 248);

namespace
{
    constexpr uint32_t kEffectorAllLayers = 0xFFFFFFFFu;

    enum EffectorAwakeBits : int
    {
        kEffectorAwakeCreatedByCode = 4,
        kEffectorAwakeAnimated = 16,
    };
}

Effector2D::Effector2D(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_Contacts(kMemPhysics2D), m_UseColliderMask(true), m_ColliderMask(kEffectorAllLayers),
      m_ManagerLink(this)
{
}

Effector2D::~Effector2D() {}

template<class TransferFunction>
void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseColliderMask, "m_UseColliderMask");
    // Pads after the bool so that the mask starts aligned; the order of these steps is the layout
    // of the data.
    transfer.Align();
    transfer.Transfer(m_ColliderMask, "m_ColliderMask");
}
MORVA_IMPLEMENT_TRANSFERS(Effector2D)
MORVA_EXPORT_TRANSFER_TEMPLATE(Effector2D)

void Effector2D::Reset()
{
    Super::Reset();
    m_UseColliderMask = true;
    m_ColliderMask.m_Bits = kEffectorAllLayers;
}

void Effector2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Mode 20 holds both bits and refreshes; mode 1 holds neither and doesn't.
    if (mode == 0 || (mode & (kEffectorAwakeCreatedByCode | kEffectorAwakeAnimated)) != 0)
        RefreshColliders();
}

void Effector2D::RefreshColliders()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || gameObject == nullptr)
        return;
    bool any = false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->Is<Collider2D>())
            continue;
        Collider2D* collider = static_cast<Collider2D*>(component);
        // A collider without shapes has no fixtures to filter again. If no collider qualifies, the
        // touching bodies aren't woken either.
        if (!collider->GetUsedByEffector() || !collider->GetEnabled() || collider->GetShapeCount() == 0)
            continue;
        collider->RefilterFixtures();
        any = true;
    }
    if (!any)
        return;
    // Box2D doesn't update a contact while neither body is awake, so a sleeping body would keep
    // its old contacts despite the changed filter.
    for (const EffectorContact& record : m_Contacts)
        if (record.targetBody != nullptr)
            record.targetBody->SetAwake(record.targetBody->GetType() != b2_staticBody);
}

// [SECTION] Shared steps
float Effector2D::Vary(RandomGenerator& random, float base, float variation)
{
    // The draw only adds in the direction of variation's sign: base 10 with variation 4 gives 10
    // to 14, with -4 it gives 6 to 10.
    return base + variation * random.GetFloat();
}

float Effector2D::TransformAngle() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return 0.0f;
    const Quaternionf q = transform->GetRotation();
    float z = q.z, w = q.w;
    // q and -q are the same rotation; choosing w >= 0 keeps the result within half a turn either
    // way. For z = w = -0.7071 the flip gives +90 degrees, where the raw values would give -270.
    if (w < 0.0f)
    {
        z = -z;
        w = -w;
    }
    return 2.0f * atan2f(z, w);
}

void Effector2D::GroupRecordsByBody()
{
    // std::less gives a total order even for pointers to unrelated objects. The order follows
    // addresses, so only the grouping can be relied on, not which body comes first.
    std::sort(m_Contacts.begin(), m_Contacts.end(), [](const EffectorContact& a, const EffectorContact& b) {
        if (a.targetBody != b.targetBody)
            return std::less<const b2Body*>()(a.targetBody, b.targetBody);
        return std::less<const b2Fixture*>()(a.targetFixture, b.targetFixture);
    });
}

void Effector2D::ApplyForceAtPoint(b2Body& body, const b2Vec2& force, const b2Vec2& point)
{
    if (body.GetType() == b2_dynamicBody)
        body.ApplyForce(force, point, true);
}

void Effector2D::ApplyLinearDrag(b2Body& body, float drag, float deltaTime)
{
    // Written as a negated test so that a NaN coefficient is refused too.
    if (!(drag > 0.0f) || body.GetType() == b2_staticBody)
        return;
    // The divisor is above 1 for a positive step, so the velocity shrinks but never changes sign,
    // however large the drag. Drag 5 with a step of 0.02 keeps 1 / 1.1, about 91 percent.
    const b2Vec2 v = (1.0f / (1.0f + drag * deltaTime)) * body.GetLinearVelocity();
    body.SetLinearVelocity(v);
}

void Effector2D::ApplyAngularDrag(b2Body& body, float drag, float deltaTime)
{
    if (!(drag > 0.0f) || body.GetType() == b2_staticBody || body.IsFixedRotation())
        return;
    body.SetAngularVelocity(body.GetAngularVelocity() / (1.0f + drag * deltaTime));
}

b2AABB Effector2D::TargetBounds(const EffectorContact& record)
{
    b2AABB box;
    // The record must have a target fixture. The child index matters for chains, where each child
    // is one edge.
    record.targetFixture->GetShape()->ComputeAABB(&box, record.targetFixture->GetBody()->GetTransform(), record.targetChildIndex);
    return box;
}

void Effector2D::CleanupBeforeDestroy()
{
    // Unlinked before the base cleans up, so the manager's list doesn't keep a link into a dying
    // object.
    Physics2DList::Remove(m_ManagerLink);
    Super::CleanupBeforeDestroy();
}

void Effector2D::AddToManager()
{
    if (RecordsContacts())
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddEffector(m_ManagerLink);
}

void Effector2D::RemoveFromManager()
{
    // RecordsContacts isn't asked here, so this also runs for a link that was never added.
    Physics2DList::Remove(m_ManagerLink);
}

EffectorContact Effector2D::MakeRecord(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    EffectorContact record;
    record.effectorCollider = collider;
    record.targetCollider = other;
    // Both bodies come from the colliders, while the fixtures come from the contact; either body
    // may be null although the fixtures are set.
    record.effectorBody = collider->GetShapeBody();
    record.targetBody = other != nullptr ? other->GetShapeBody() : nullptr;
    record.effectorFixture = effectorIsB ? contact->GetFixtureB() : contact->GetFixtureA();
    record.effectorChildIndex = effectorIsB ? contact->GetChildIndexB() : contact->GetChildIndexA();
    record.targetFixture = effectorIsB ? contact->GetFixtureA() : contact->GetFixtureB();
    record.targetChildIndex = effectorIsB ? contact->GetChildIndexA() : contact->GetChildIndexB();
    record.contact = contact;
    record.effectorIsFixtureA = !effectorIsB;
    return record;
}

void Effector2D::HandleBeginContact(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    if (collider == nullptr || !collider->GetUsedByEffector())
        return;
    Effector2D* effector = collider->GetEffector();
    if (effector == nullptr)
        return;
    EffectorContact record = MakeRecord(effectorIsB, collider, other, contact);
    // Recorded even while the effector is disabled, so its list is already right when it is
    // enabled during a contact. The hook gets the local record, so changes it makes there don't
    // reach the stored copy.
    if (effector->RecordsContacts())
        effector->m_Contacts.push_back(record);
    if (effector->GetEnabled())
        effector->OnContactBegin(record);
}

void Effector2D::HandlePreSolve(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    if (collider == nullptr || !collider->GetUsedByEffector())
        return;
    Effector2D* effector = collider->GetEffector();
    if (effector == nullptr || !effector->GetEnabled())
        return;
    // Built afresh from the contact, so this works for kinds that record nothing.
    EffectorContact record = MakeRecord(effectorIsB, collider, other, contact);
    effector->OnContactPreSolve(record);
}

void Effector2D::RemoveContactRecord(Collider2D* collider, b2Contact* contact)
{
    Effector2D* effector = collider != nullptr ? collider->GetEffector() : nullptr;
    if (effector == nullptr)
        return;
    dynamic_array<EffectorContact>& records = effector->m_Contacts;
    // Removes one record per call, so a contact with this effector on both sides needs a call for
    // each. Filling the gap with the last record undoes any sorting by GroupRecordsByBody.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].contact == contact)
        {
            records[i] = records.back();
            records.pop_back();
            return;
        }
}

bool Effector2D::PassesColliderMask(Collider2D* self, Collider2D* other)
{
    if (!self->GetUsedByEffector())
        return true;
    // A collider marked for an effector but without one passes nothing.
    Effector2D* effector = self->GetEffector();
    if (effector == nullptr)
        return false;
    if (!effector->m_UseColliderMask)
        return true;
    if (effector->RejectsCollider(*other))
        return false;
    GameObject* go = other->GetGameObjectPtr();
    // The & 31 keeps the shift within the mask's 32 bits. Layer 8 tests bit 0x100; a collider
    // without a game object counts as layer 0.
    const uint32_t layer = go != nullptr ? (go->GetLayer() & 31u) : 0u;
    return (effector->m_ColliderMask.m_Bits & (1u << layer)) != 0;
}

bool Effector2D::ShouldCollide(Collider2D* a, Collider2D* b)
{
    // The masks are checked both ways, so one refusing side is enough to prevent the contact.
    return a->GetEnabled() && b->GetEnabled() && PassesColliderMask(a, b) && PassesColliderMask(b, a);
}
