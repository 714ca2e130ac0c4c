// The contact filter, the listener's records, the flush and the delivery of the script
// messages.

#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"

#include <string.h>

#include <new>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/ContactFlags2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Needed only as a type for TypeOf when the message data is filled in DispatchCallbacks.
class Collision2D;

namespace
{
    constexpr uint32_t kContactEntryReserve = 4;

    Rigidbody2D* RigidbodyOfCollider(const Collider2D& collider) { return GetRigidbodyOfBody(collider.GetShapeBody()); }

    b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& point)
    {
        // Linear velocity plus the part due to spin: at angular velocity 2, a point 3 to the right
        // of the mass centre gains (0, 6).
        return body.GetLinearVelocity() + b2Cross(body.GetAngularVelocity(), point - body.GetWorldCenter());
    }

    void AddPartner(dynamic_array<Collider2D*>& partners, Collider2D* partner) { partners.push_back(partner); }

    void RemovePartner(dynamic_array<Collider2D*>& partners, const Collider2D* partner)
    {
        for (size_t i = 0; i < partners.size(); ++i)
            if (partners[i] == partner)
            {
                // The last partner fills the gap, so the order of the list isn't kept.
                // CollectPairIndices sorts its result and doesn't depend on it.
                partners[i] = partners.back();
                partners.pop_back();
                return;
            }
    }

    // The collider with the lower instance ID must come first; the hash differs when the two are
    // exchanged, and the pair would not be found.
    uint32_t PairHash(const Collider2D* a, const Collider2D* b) { return HashColliderPair2D(a->GetInstanceID(), b->GetInstanceID()); }

    // Immediate destruction refused while the callbacks run; the flags restored after.
    struct DestroyRestrictionScope
    {
        int previous;
        DestroyRestrictionScope()
            : previous(SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents))
        {
        }
        ~DestroyRestrictionScope() { SetCallbackRestrictionFlags(previous); }
    };

    void SendToGameObject(GameObject* go, const EngineMessage& message, MessageData& data)
    {
        if (go != nullptr)
            go->SendMessageToComponents(message, data);
    }

    // Pairs read objects no pair near them shares (bodies, colliders, game objects and their
    // component lists): each is fetched this many pairs ahead, its pointer's target a step
    // later, so that a pair finds them in the cache instead of waiting on each in turn.
    constexpr size_t kPairPrefetchAhead = 8;

    void PrefetchObject(const void* object)
    {
        if (object != nullptr)
            __builtin_prefetch(object);
    }

    // The rigidbody's game object when it is on another game object than the collider's.
    GameObject* OtherBodyObject(const Rigidbody2D* rigidbody, const Collider2D* collider)
    {
        if (rigidbody == nullptr)
            return nullptr;
        GameObject* go = rigidbody->GetGameObjectPtr();
        // Null when both are on the same object, so that DispatchCallbacks doesn't send that
        // object the same message twice.
        return go != collider->GetGameObjectPtr() ? go : nullptr;
    }
}

Collider2D* GetColliderOfFixture(const b2Fixture* fixture)
{
    // Gives null for a fixture without a shape or a shape without an owner; the callbacks below
    // then leave the contact out of the records.
    const PhysicsShape2D* shape = fixture != nullptr ? GetShapeOfFixture(*fixture) : nullptr;
    return shape != nullptr ? static_cast<Collider2D*>(shape->GetOwner()) : nullptr;
}

// [SECTION] The filter
bool WorldContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = GetColliderOfFixture(fixtureA);
    Collider2D* b = GetColliderOfFixture(fixtureB);
    // Fixtures that belong to no collider fall back on the library's own category and mask rules.
    if (a == nullptr || b == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    const b2Body* bodyA = fixtureA->GetBody();
    const b2Body* bodyB = fixtureB->GetBody();
    // Two bodies that are both static or kinematic pass only if a sensor is involved or a
    // kinematic one asks for full contacts. Kinematic against static with neither is refused,
    // though either one may carry a collider.
    if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody)
    {
        const Rigidbody2D* rigidbodyA = GetRigidbodyOfBody(bodyA);
        const Rigidbody2D* rigidbodyB = GetRigidbodyOfBody(bodyB);
        const bool fullA = bodyA->GetType() == b2_kinematicBody && rigidbodyA != nullptr && rigidbodyA->GetUseFullKinematicContacts();
        const bool fullB = bodyB->GetType() == b2_kinematicBody && rigidbodyB != nullptr && rigidbodyB->GetUseFullKinematicContacts();
        if (!fixtureA->IsSensor() && !fixtureB->IsSensor() && !fullA && !fullB)
            return false;
    }
    const Effector2D* effectorA = a->GetUsedByEffector() ? a->GetEffector() : nullptr;
    const Effector2D* effectorB = b->GetUsedByEffector() ? b->GetEffector() : nullptr;
    // An effector with a collider mask replaces the layer matrix, it doesn't add to it: a pair
    // whose layers ignore each other can still collide when the effector lets it. The ignored
    // pairs below hold in both cases.
    if ((effectorA != nullptr && effectorA->GetUseColliderMask()) || (effectorB != nullptr && effectorB->GetUseColliderMask()))
    {
        if (!Effector2D::ShouldCollide(a, b))
            return false;
    }
    else if (const Physics2DSettings* settings = GetPhysics2DSettings())
    {
        const GameObject* goA = a->GetGameObjectPtr();
        const GameObject* goB = b->GetGameObjectPtr();
        if (goA != nullptr && goB != nullptr && settings->GetIgnoreLayerCollision((int)goA->GetLayer(), (int)goB->GetLayer()))
            return false;
    }
    const Physics2DManager* manager = GetPhysics2DManager();
    return manager == nullptr || !manager->IsCollisionIgnored(a, b);
}

// [SECTION] The listener
// The records of one flush. Their contacts are gathered in one block rather than an array
// each: records[i] is given contacts[starts[i], starts[i + 1]) (the last to the end) by Seal,
// once no record is added any more; the records neither free nor grow it.
struct CollisionListener2D::DeliveryList
{
    std::vector<Collision2DRecord> records;
    dynamic_array<ContactEntry2D> contacts{kMemPhysics2D};
    dynamic_array<uint32_t> starts{kMemPhysics2D};

    void Reserve(size_t pairs)
    {
        // Sized for one record a pair. It is a starting size only, since a pair that entered and
        // exited adds two records.
        records.reserve(pairs);
        starts.reserve(pairs);
        contacts.reserve(pairs);
    }

    // A copy of record, its contacts appended to the block.
    void Append(const Collision2DRecord& record)
    {
        records.emplace_back();
        Collision2DRecord& copy = records.back();
        // Fields are copied one by one because the contacts go to the shared block instead. The
        // size check stops the build when a field is added that would otherwise be left out of the
        // copy.
        static_assert(sizeof(Collision2DRecord) == sizeof(dynamic_array<ContactEntry2D>) + 56, "a new field is copied here too");
        copy.state = record.state;
        copy.touchingCount = record.touchingCount;
        copy.rigidbodyA = record.rigidbodyA;
        copy.rigidbodyB = record.rigidbodyB;
        copy.colliderA = record.colliderA;
        copy.colliderB = record.colliderB;
        copy.enabled = record.enabled;
        copy.trigger = record.trigger;
        copy.recheck = record.recheck;
        copy.receiver = record.receiver;
        // Taken before the contacts are added, and also when there are none: the next record then
        // has the same start, which gives this one an empty range.
        starts.push_back((uint32_t)contacts.size());
        const size_t at = contacts.size(), n = record.contacts.size();
        if (n == 0)
            return;
        contacts.resize_without_fill(at + n);
        memcpy(static_cast<void*>(contacts.data() + at), record.contacts.data(), n * sizeof(ContactEntry2D));
    }

    // The last record again, without contacts.
    void AppendEmptyCopyOfLast()
    {
        Collision2DRecord copy = records.back();  // not sealed yet: no contacts
        copy.touchingCount = 0;
        records.push_back(copy);
        // The start is the present end of the block, so the copy gets no contacts, while the
        // record before it keeps its own.
        starts.push_back((uint32_t)contacts.size());
    }

    void Seal()
    {
        // Pointers into the block are handed out only now because growing it may move it. With
        // starts 0, 2, 2 and three contacts, the first record gets two, the second none and the
        // third one.
        for (size_t i = 0; i < records.size(); ++i)
        {
            const size_t end = i + 1 < records.size() ? starts[i + 1] : contacts.size();
            records[i].contacts.assign_external(contacts.data() + starts[i], contacts.data() + end);
        }
    }
};

CollisionListener2D::CollisionListener2D() : m_Pairs(kMemPhysics2D), m_Deliveries{}, m_DeliveryDepth(0) {}

CollisionListener2D::~CollisionListener2D()
{
    // Goes through Clear and not just the table's destructor, which would leave the colliders'
    // partner lists naming pairs that are gone.
    Clear();
}

void CollisionListener2D::Clear()
{
    // Erasing leaves the other buckets in place, so the index stays good throughout the walk.
    for (uint32_t i = 0; i < m_Pairs.GetBucketCount(); ++i)
        if (m_Pairs.IsLive(i))
            ErasePairAt(i);
}

// Both colliders must still be alive, as their partner lists are edited. The lists come first
// because EraseAt destroys the record that names the colliders. References to the record are dead
// afterwards.
void CollisionListener2D::ErasePairAt(uint32_t index)
{
    Collision2DRecord& record = m_Pairs.GetBucket(index).GetValue();
    RemovePartner(record.colliderA->m_ContactPartners, record.colliderB);
    RemovePartner(record.colliderB->m_ContactPartners, record.colliderA);
    m_Pairs.EraseAt(index);
}

// Turns the collider's partner list into bucket indices. They survive erasures but not an
// insertion, which may rebuild the table. Callers use this copy because ErasePairAt changes the
// partner list they would otherwise be walking.
void CollisionListener2D::CollectPairIndices(const Collider2D* collider, dynamic_array<uint32_t>& indices) const
{
    for (const Collider2D* partner : collider->m_ContactPartners)
    {
        const Collider2D* a = collider->GetInstanceID() <= partner->GetInstanceID() ? collider : partner;
        const Collider2D* b = a == collider ? partner : collider;
        const int64_t index = m_Pairs.FindIndex(a, b, PairHash(a, b));
        if (index >= 0)
            indices.push_back((uint32_t)index);
    }
    // Bucket order, as the whole flush goes.
    for (size_t i = 1; i < indices.size(); ++i)
        for (size_t k = i; k > 0 && indices[k - 1] > indices[k]; --k)
        {
            const uint32_t swap = indices[k];
            indices[k] = indices[k - 1];
            indices[k - 1] = swap;
        }
}

Collision2DRecord* CollisionListener2D::FindPair(const Collider2D* a, const Collider2D* b)
{
    // Accepts the colliders in either order; the table holds a pair only with the lower ID first.
    if (a->GetInstanceID() > b->GetInstanceID())
    {
        const Collider2D* swap = a;
        a = b;
        b = swap;
    }
    return m_Pairs.Find(a, b, HashColliderPair2D(a->GetInstanceID(), b->GetInstanceID()));
}

Collision2DRecord* CollisionListener2D::FindRecord(b2Contact* contact, bool& fixtureAIsColliderA)
{
    Collider2D* a = GetColliderOfFixture(contact->GetFixtureA());
    Collider2D* b = GetColliderOfFixture(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    // Tells the caller whether the contact's fixtures run in the record's order. If fixture A's
    // collider has ID 20 and fixture B's 10, the record's collider A is the one with 10 and this
    // is false. It isn't set when null is returned early.
    fixtureAIsColliderA = a->GetInstanceID() <= b->GetInstanceID();
    return FindPair(a, b);
}

ContactEntry2D* CollisionListener2D::FindEntry(Collision2DRecord& record, b2Contact* contact, bool fixtureAIsColliderA)
{
    // One pair can have several contacts, one for each touching pair of fixtures and children.
    // Entries are stored in collider order, so the contact's two sides are exchanged first when
    // they run the other way.
    b2Fixture* fixtureA = fixtureAIsColliderA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* fixtureB = fixtureAIsColliderA ? contact->GetFixtureB() : contact->GetFixtureA();
    const int32_t childA = fixtureAIsColliderA ? contact->GetChildIndexA() : contact->GetChildIndexB();
    const int32_t childB = fixtureAIsColliderA ? contact->GetChildIndexB() : contact->GetChildIndexA();
    for (ContactEntry2D& entry : record.contacts)
        if (entry.fixtureA == fixtureA && entry.fixtureB == fixtureB && entry.childIndexA == childA && entry.childIndexB == childB)
            return &entry;
    return nullptr;
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* colliderOfA = GetColliderOfFixture(contact->GetFixtureA());
    Collider2D* colliderOfB = GetColliderOfFixture(contact->GetFixtureB());
    // Contacts between two shapes of the same collider are not recorded.
    if (colliderOfA == nullptr || colliderOfB == nullptr || colliderOfA == colliderOfB)
        return;
    // Each collider is offered as the first one in turn. This happens before the contact's enabled
    // flag is read below, so the record takes the flag as the effectors left it.
    Effector2D::HandleBeginContact(false, colliderOfA, colliderOfB, contact);
    Effector2D::HandleBeginContact(true, colliderOfB, colliderOfA, contact);

    Collider2D* a = colliderOfA;
    Collider2D* b = colliderOfB;
    if (a->GetInstanceID() > b->GetInstanceID())
    {
        a = colliderOfB;
        b = colliderOfA;
    }
    bool inserted = false;
    Collision2DRecord& record = m_Pairs.Insert(a, b, HashColliderPair2D(a->GetInstanceID(), b->GetInstanceID()), inserted);
    record.enabled = contact->IsEnabled() ? 1 : 0;
    record.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor() ? 1 : 0;
    // A new pair starts with one touching contact and is entered in both colliders' partner lists,
    // once for the pair however many contacts follow. Its entries come later, from PreSolve.
    if (inserted)
    {
        record.contacts.reserve(kContactEntryReserve);
        record.state = kCollisionStateEntered;
        record.touchingCount = 1;
        record.colliderA = a;
        record.colliderB = b;
        record.rigidbodyA = RigidbodyOfCollider(*a);
        record.rigidbodyB = RigidbodyOfCollider(*b);
        AddPartner(a->m_ContactPartners, b);
        AddPartner(b->m_ContactPartners, a);
        return;
    }
    ++record.touchingCount;
    // A contact that returns before the flush cancels the pending exit. A staying pair whose count
    // goes from 1 to 0 and back to 1 becomes exited, then staying again, and scripts see only a
    // stay. While a recheck is pending only the count is kept, and the flush decides the state.
    if (record.recheck == 0)
    {
        if (record.state == kCollisionStateExited)
            record.state = kCollisionStateStaying;
        else if (record.state == kCollisionStateEnteredAndExited)
            record.state = kCollisionStateEntered;
    }
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* colliderOfA = GetColliderOfFixture(contact->GetFixtureA());
    Collider2D* colliderOfB = GetColliderOfFixture(contact->GetFixtureB());
    Effector2D::RemoveContactRecord(colliderOfA, contact);
    Effector2D::RemoveContactRecord(colliderOfB, contact);
    // The library may keep the contact object while the fixtures' boxes overlap, so a mark left by
    // an effector is cleared here or it would still hold at the next touch.
    SetContactDisabledByEffector(*contact, false);
    contact->SetEnabled(true);

    bool fixtureAIsColliderA = true;
    Collision2DRecord* record = FindRecord(contact, fixtureAIsColliderA);
    if (record == nullptr)
        return;
    --record->touchingCount;
    // Triggers have no entries to look for, since the library doesn't call PreSolve for sensors.
    if (record->trigger == 0)
        if (ContactEntry2D* entry = FindEntry(*record, contact, fixtureAIsColliderA))
        {
            // The enter message hasn't been delivered yet, so the entry is only marked and its
            // points can still be shown; the flush drops it after copying. In the other states it
            // is replaced by the last entry at once.
            if (record->state == kCollisionStateEntered || record->state == kCollisionStateEnteredAndExited)
                entry->removed = 1;
            else
            {
                *entry = record->contacts.back();
                record->contacts.pop_back();
            }
        }
    // Only the loss of the last contact changes the state: a pair with two touching contacts that
    // loses one goes on as before.
    if (record->touchingCount <= 0 && record->recheck == 0)
    {
        if (record->state == kCollisionStateStaying)
            record->state = kCollisionStateExited;
        else if (record->state == kCollisionStateEntered)
            record->state = kCollisionStateEnteredAndExited;
    }
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* colliderOfA = GetColliderOfFixture(contact->GetFixtureA());
    Collider2D* colliderOfB = GetColliderOfFixture(contact->GetFixtureB());
    // The library enables a contact again at each update, so one switched off by an effector must
    // be switched off anew on each step. Otherwise the effectors of both colliders are asked about
    // this step.
    if (IsContactDisabledByEffector(*contact))
        contact->SetEnabled(false);
    else
    {
        Effector2D::HandlePreSolve(false, colliderOfA, colliderOfB, contact);
        Effector2D::HandlePreSolve(true, colliderOfB, colliderOfA, contact);
    }
    bool fixtureAIsColliderA = true;
    Collision2DRecord* record = FindRecord(contact, fixtureAIsColliderA);
    if (record == nullptr)
        return;
    ContactEntry2D* entry = FindEntry(*record, contact, fixtureAIsColliderA);
    if (entry == nullptr)
    {
        ContactEntry2D fresh;
        // Zeroing leaves the entry not removed and its impulses at 0 until PostSolve reports them.
        memset(&fresh, 0, sizeof(fresh));
        fresh.fixtureA = fixtureAIsColliderA ? contact->GetFixtureA() : contact->GetFixtureB();
        fresh.fixtureB = fixtureAIsColliderA ? contact->GetFixtureB() : contact->GetFixtureA();
        // The child indices are exchanged together with the fixtures; if they weren't, FindEntry
        // would miss the entry on the next step and a second one would be added.
        fresh.childIndexA = fixtureAIsColliderA ? contact->GetChildIndexA() : contact->GetChildIndexB();
        fresh.childIndexB = fixtureAIsColliderA ? contact->GetChildIndexB() : contact->GetChildIndexA();
        record->contacts.push_back(fresh);
        entry = &record->contacts.back();
    }
    // Read after the effectors have had their say. The entry keeps its own contact's flag, the
    // record that of the contact handled last.
    record->enabled = contact->IsEnabled() ? 1 : 0;
    entry->enabled = record->enabled;

    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    const b2Manifold* manifold = contact->GetManifold();
    // The library's normal points from its fixture A to B; ours from collider B to A.
    const float sign = fixtureAIsColliderA ? -1.0f : 1.0f;
    // If fixture A belongs to collider A, a library normal of (0, 1) is stored as (0, -1).
    entry->normal[0] = world.normal.x * sign;
    entry->normal[1] = world.normal.y * sign;
    entry->pointCount = manifold->pointCount;
    // Taken from the entry and not from the contact, so the bodies are already in collider order
    // and the velocities need no sign.
    const b2Body& bodyA = *entry->fixtureA->GetBody();
    const b2Body& bodyB = *entry->fixtureB->GetBody();
    for (int i = 0; i < manifold->pointCount && i < b2_maxManifoldPoints; ++i)
    {
        const b2Vec2 point = world.points[i];
        entry->points[i][0] = point.x;
        entry->points[i][1] = point.y;
        entry->separations[i] = world.separations[i];
        // Collider B's velocity less A's at the same point: with A at rest and B falling at 3,
        // this is (0, -3).
        const b2Vec2 relative = PointVelocity(bodyB, point) - PointVelocity(bodyA, point);
        entry->relativeVelocities[i][0] = relative.x;
        entry->relativeVelocities[i][1] = relative.y;
    }
}

void CollisionListener2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    bool fixtureAIsColliderA = true;
    Collision2DRecord* record = FindRecord(contact, fixtureAIsColliderA);
    ContactEntry2D* entry = record != nullptr ? FindEntry(*record, contact, fixtureAIsColliderA) : nullptr;
    // The entry comes from PreSolve of the same contact; without one there is nowhere to put the
    // impulses.
    if (entry == nullptr)
        return;
    // Bounded by both counts, so that only points described by PreSolve receive impulses.
    for (int i = 0; i < entry->pointCount && i < impulse->count; ++i)
    {
        entry->normalImpulses[i] = impulse->normalImpulses[i];
        entry->tangentImpulses[i] = impulse->tangentImpulses[i];
    }
}

// [SECTION] The flush
void CollisionListener2D::FlushPairAt(uint32_t index, DeliveryList* list)
{
    Collision2DRecord& record = m_Pairs.GetBucket(index).GetValue();
    // After RecheckCallbacks the touching count alone decides. A count of 0 makes the pair exited;
    // otherwise it is still staying, so shapes that were rebuilt and touch again cause neither
    // exit nor enter.
    if (record.recheck != 0)
    {
        record.recheck = 0;
        if (record.touchingCount == 0)
            record.state = kCollisionStateExited;
    }
    // Without a list the pair's state moves on just the same, but no message will come of it.
    if (list != nullptr)
    {
        const Physics2DManager* manager = GetPhysics2DManager();
        const auto awake = [manager](const Rigidbody2D* rigidbody) {
            return rigidbody != nullptr && (manager == nullptr || !manager->IsRigidbodySleeping(*rigidbody));
        };
        // Enter and exit are delivered regardless of sleep, a stay only while at least one of the
        // two rigid bodies is awake. A collider without a rigid body doesn't count as awake. The
        // copy is made here, before the entries are thinned out and the state moves on.
        if (record.state != kCollisionStateStaying || awake(record.rigidbodyA) || awake(record.rigidbodyB))
            list->Append(record);
    }
    if (record.contacts.size() != (size_t)record.touchingCount)
    {
        size_t kept = 0;
        // Entries marked removed were copied above and can go now. The others close up in order:
        // of three entries with the middle one removed, two remain.
        for (size_t k = 0; k < record.contacts.size(); ++k)
            if (record.contacts[k].removed == 0)
                record.contacts[kept++] = record.contacts[k];
        record.contacts.resize_without_fill(kept);
    }
    switch (record.state)
    {
    case kCollisionStateEnteredAndExited:
        if (list != nullptr)
        {
            // One record becomes two messages: an enter with the contacts, then an exit without
            // them. The last record in the list is surely this pair's, because a state other than
            // staying has just been appended.
            list->records.back().state = kCollisionStateEntered;
            list->AppendEmptyCopyOfLast();
            list->records.back().state = kCollisionStateExited;
        }
        ErasePairAt(index);
        break;
    case kCollisionStateExited:
        ErasePairAt(index);
        break;
    case kCollisionStateEntered:
        // The delivered copy still says entered; only the kept record changes, so the next flush
        // sends a stay.
        record.state = kCollisionStateStaying;
        break;
    default:
        break;
    }
}

void CollisionListener2D::FlushCallbacks(const Collider2D* collider, bool deliver)
{
    // Records are copied first and messages sent after the walk, since scripts run by a message
    // may begin or end contacts and so change the table.
    DeliveryList list;
    DeliveryList* target = deliver ? &list : nullptr;
    if (collider == nullptr)
    {
        if (deliver)
            list.Reserve(m_Pairs.GetLiveCount());
        // Can be read once: flushing a pair may erase it but inserts nothing, so the table isn't
        // rebuilt during the walk.
        const uint32_t buckets = m_Pairs.GetBucketCount();
        for (uint32_t i = 0; i < buckets; ++i)
        {
            // A staying pair's delivery asks whether its bodies sleep.
            if (deliver && i + 2 * kPairPrefetchAhead < buckets && m_Pairs.IsLive(i + 2 * kPairPrefetchAhead))
            {
                // At bucket 0 the rigid bodies of bucket 16 are fetched, and below those of bucket
                // 8 are read to fetch their library bodies.
                const Collision2DRecord& ahead = m_Pairs.GetBucket(i + 2 * kPairPrefetchAhead).GetValue();
                PrefetchObject(ahead.rigidbodyA);
                PrefetchObject(ahead.rigidbodyB);
            }
            if (deliver && i + kPairPrefetchAhead < buckets && m_Pairs.IsLive(i + kPairPrefetchAhead))
            {
                const Collision2DRecord& ahead = m_Pairs.GetBucket(i + kPairPrefetchAhead).GetValue();
                PrefetchObject(ahead.rigidbodyA != nullptr ? ahead.rigidbodyA->GetBody() : nullptr);
                PrefetchObject(ahead.rigidbodyB != nullptr ? ahead.rigidbodyB->GetBody() : nullptr);
            }
            if (m_Pairs.IsLive(i))
                FlushPairAt(i, target);
        }
    }
    else if (!collider->m_ContactPartners.empty())
    {
        // Collected before any pair is flushed, because erasing an exited pair takes partners out
        // of the very list these come from.
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        CollectPairIndices(collider, indices);
        for (uint32_t index : indices)
            FlushPairAt(index, target);
    }
    if (deliver && !list.records.empty())
    {
        // No record is added after this point, which Seal needs for its pointers to hold.
        list.Seal();
        DispatchCallbacks(list);
    }
}

void CollisionListener2D::DropCallbacks(const Collider2D* collider)
{
    if (collider->m_ContactPartners.empty())
        return;
    // The pairs vanish without an exit message.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    CollectPairIndices(collider, indices);
    for (uint32_t index : indices)
        ErasePairAt(index);
}

void CollisionListener2D::RecheckCallbacks(const Collider2D* collider)
{
    if (collider->m_ContactPartners.empty())
        return;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    CollectPairIndices(collider, indices);
    for (uint32_t index : indices)
    {
        Collision2DRecord& record = m_Pairs.GetBucket(index).GetValue();
        // From here on BeginContact and EndContact only count. If the shapes are rebuilt and the
        // count goes from 1 to 0 to 1, the next flush finds 1 and the pair stays; if it ends at 0,
        // that flush delivers an exit.
        record.recheck = 1;
        record.state = kCollisionStateStaying;
    }
}

void CollisionListener2D::StopDeliveriesNaming(const Collider2D* collider)
{
    // Acts only when the setting asks for it. Records are marked and not taken out, because
    // DispatchCallbacks may be in the middle of walking the list.
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (settings == nullptr || !settings->GetChangeStopsCallbacks())
        return;
    for (int depth = 0; depth < m_DeliveryDepth; ++depth)
        if (m_Deliveries[depth] != nullptr)
            for (Collision2DRecord& record : m_Deliveries[depth]->records)
                if (record.Names(collider))
                    record.state = kCollisionStateSkipped;
}

// [SECTION] Delivery
void CollisionListener2D::DispatchCallbacks(DeliveryList& list)
{
    DestroyRestrictionScope restriction;
    const int depth = m_DeliveryDepth++;
    if (depth < kMaxNestedDeliveries)
        m_Deliveries[depth] = &list;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    for (size_t i = 0; i < list.records.size(); ++i)
    {
        // The colliders three steps ahead, their game objects two, the component lists one.
        const size_t count = list.records.size();
        if (i + 3 * kPairPrefetchAhead < count)
        {
            PrefetchObject(list.records[i + 3 * kPairPrefetchAhead].colliderA);
            PrefetchObject(list.records[i + 3 * kPairPrefetchAhead].colliderB);
        }
        if (i + 2 * kPairPrefetchAhead < count)
        {
            const Collision2DRecord& ahead = list.records[i + 2 * kPairPrefetchAhead];
            PrefetchObject(ahead.colliderA != nullptr ? ahead.colliderA->GetGameObjectPtr() : nullptr);
            PrefetchObject(ahead.colliderB != nullptr ? ahead.colliderB->GetGameObjectPtr() : nullptr);
        }
        if (i + kPairPrefetchAhead < count)
        {
            const Collision2DRecord& ahead = list.records[i + kPairPrefetchAhead];
            for (const Collider2D* collider : {ahead.colliderA, ahead.colliderB})
                if (const GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr)
                    PrefetchObject(go->GetComponentArray().data());
        }
        Collision2DRecord& record = list.records[i];
        // Marked by StopDeliveriesNaming during an earlier message, so nothing is sent for this
        // pair.
        if (record.state == kCollisionStateSkipped)
            continue;
        const bool enter = record.state == kCollisionStateEntered, exit = record.state == kCollisionStateExited;
        Collider2D* a = record.colliderA;
        Collider2D* b = record.colliderB;
        // Up to four receivers: each collider's own game object and its rigid body's, when that is
        // another one. Null places are passed over by SendToGameObject.
        GameObject* targets[4] = {a->GetGameObjectPtr(), OtherBodyObject(record.rigidbodyA, a), b->GetGameObjectPtr(),
                                  OtherBodyObject(record.rigidbodyB, b)};
        const EngineMessage* message;
        MessageData arguments[2];
        if (record.trigger != 0)
        {
            message = enter ? &EngineMessages::OnTriggerEnter2D : exit ? &EngineMessages::OnTriggerExit2D : &EngineMessages::OnTriggerStay2D;
            // The first argument goes to collider A's side and so names B, the second the reverse.
            arguments[0].SetData(b, ::TypeOf<Collider2D>());
            arguments[1].SetData(a, ::TypeOf<Collider2D>());
        }
        else
        {
            message = enter ? &EngineMessages::OnCollisionEnter2D
                      : exit ? &EngineMessages::OnCollisionExit2D
                             : &EngineMessages::OnCollisionStay2D;
            // Both sides get the same record; its receiver, set before the sends, decides whose
            // view the script object shows.
            arguments[0].SetData(&record, ::TypeOf<Collision2D>());
            arguments[1].SetData(&record, ::TypeOf<Collision2D>());
        }
        for (int send = 0; send < 4; ++send)
        {
            // The receiver changes only at sends 0 and 2 and holds for the rigid body's object
            // that follows. Halving the send number picks the argument the same way: 0, 0, 1, 1.
            if (send == 0)
                record.receiver = a;
            else if (send == 2)
                record.receiver = b;
            // A new copy for each send, so what one receiver does to the data doesn't reach the
            // next.
            MessageData data = arguments[send / 2];
            SendToGameObject(targets[send], *message, data);
            // A message just sent may have marked this record through StopDeliveriesNaming; the
            // receivers left are then passed over. Without the setting all of them are served.
            if (send < 3 && changeStops && record.state == kCollisionStateSkipped)
                break;
        }
    }
    m_DeliveryDepth = depth;
    if (depth < kMaxNestedDeliveries)
        m_Deliveries[depth] = nullptr;
}
