// Effector2D: the contact records, the collider mask and the manager's effector list.

#include "Runtime/Physics2D/Effectors/Effector2D.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

MORVA_ATTACH_CLASS(Effector2D, 248);

namespace
{
    constexpr uint32_t kEffectorAllLayers = 0xFFFFFFFFu;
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

void Effector2D::CleanupBeforeDestroy()
{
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
    Physics2DList::Remove(m_ManagerLink);
}

EffectorContact Effector2D::MakeRecord(bool effectorIsB, Collider2D* collider, Collider2D* other, b2Contact* contact)
{
    EffectorContact record;
    record.effectorCollider = collider;
    record.targetCollider = other;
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
    EffectorContact record = MakeRecord(effectorIsB, collider, other, contact);
    effector->OnContactPreSolve(record);
}

void Effector2D::RemoveContactRecord(Collider2D* collider, b2Contact* contact)
{
    Effector2D* effector = collider != nullptr ? collider->GetEffector() : nullptr;
    if (effector == nullptr)
        return;
    dynamic_array<EffectorContact>& records = effector->m_Contacts;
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
    Effector2D* effector = self->GetEffector();
    if (effector == nullptr)
        return false;
    if (!effector->m_UseColliderMask)
        return true;
    if (effector->RejectsCollider(*other))
        return false;
    GameObject* go = other->GetGameObjectPtr();
    const uint32_t layer = go != nullptr ? (go->GetLayer() & 31u) : 0u;
    return (effector->m_ColliderMask.m_Bits & (1u << layer)) != 0;
}

bool Effector2D::ShouldCollide(Collider2D* a, Collider2D* b)
{
    return a->GetEnabled() && b->GetEnabled() && PassesColliderMask(a, b) && PassesColliderMask(b, a);
}
