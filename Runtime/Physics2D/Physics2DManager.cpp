// The 2D physics manager: the fixed step with the write-back by depth, the interpolation
// pass, registrations, ignored pairs, the collider message switch; and the world state.

#include "Runtime/Physics2D/Physics2DManager.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

class Collider2D;

namespace
{
    constinit Physics2DManager* s_Physics2DManager = nullptr;
    constinit Physics2DState* s_Physics2DState = nullptr;

    const Vector2f kPhysics2DStartGravity(0.0f, -9.81f);
    constexpr float kPhysics2DAngularEpsilon = 0.00001f;
    // The solver's iterations while no settings are loaded (the settings' defaults).
    constexpr int kPhysics2DVelocityIterations = 8;
    constexpr int kPhysics2DPositionIterations = 3;

    // The two player-loop slots: nothing unless the world plays this frame.
    void Physics2DFixedStep()
    {
        Physics2DState* state = Physics2DState::Get();
        if (IsWorldPlayingThisFrame() && state != nullptr && state->GetManager() != nullptr)
            state->GetManager()->Simulate();
    }

    void Physics2DInterpolationPass()
    {
        Physics2DState* state = Physics2DState::Get();
        if (IsWorldPlayingThisFrame() && state != nullptr && state->GetManager() != nullptr)
            state->GetManager()->UpdateInterpolation();
    }

    // Pose and velocities: a value at no number spreads through the solver to every body
    // it touches, static ones included (their velocities are integrated too).
    bool IsFiniteMotion(const b2Body& body)
    {
        const b2Vec2& p = body.GetPosition();
        const b2Vec2& v = body.GetLinearVelocity();
        return isfinite(p.x) && isfinite(p.y) && isfinite(body.GetAngle()) && isfinite(v.x) && isfinite(v.y) &&
               isfinite(body.GetAngularVelocity());
    }

    // At the origin and at rest. A static body's velocities have no setter: a change of type
    // and back clears them.
    void ResetLibraryBody(b2Body& body)
    {
        body.SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
        if (body.GetType() == b2_staticBody)
        {
            if (!IsFiniteMotion(body))
            {
                body.SetType(b2_kinematicBody);
                body.SetType(b2_staticBody);
            }
            return;
        }
        body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!body.IsFixedRotation() || !isfinite(body.GetAngularVelocity()))
            body.SetAngularVelocity(0.0f);
    }

    uint32_t HashIgnoredPair(const void* a, const void* b)
    {
        uint64_t h = (uint64_t)(uintptr_t)a * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t)(uintptr_t)b + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        return (uint32_t)(h ^ (h >> 32));
    }

    const Collider2D* const kDeletedIgnoredCollider = reinterpret_cast<const Collider2D*>(~(uintptr_t)0);

    void SetTypeTransformMessages(const TypeRecord& type, bool on)
    {
        if (!type.HasRuntimeTypeIndex())
            return;
        GetMessageHandler().SetMessageEnabled(type.runtimeTypeIndex, EngineMessages::OnTransformChanged, on);
    }
}

// [SECTION] The manager
Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(nullptr), m_IgnoredCapacity(0), m_IgnoredCount(0), m_ColliderTypes(kMemPhysics2D),
      m_ColliderTypesFound(0), m_ColliderTransformMessagesOn(1), m_ListsStale(1)
{
    s_Physics2DManager = this;
}

void Physics2DManager::FindColliderTypes()
{
    // Once the classes are numbered (the module may start before).
    TypeRegistry* registry = GetTypeRegistryIfExists();
    const TypeRecord* collider = registry != nullptr ? registry->FindTypeByName("Collider2D") : nullptr;
    if (m_ColliderTypesFound != 0 || collider == nullptr || !collider->HasRuntimeTypeIndex())
        return;
    registry->FindAllDerivedTypes(*collider, m_ColliderTypes, true);
    m_ColliderTypesFound = 1;
}

Physics2DManager::~Physics2DManager()
{
    for (Physics2DList& list : m_DepthLists)
        list.Clear();
    m_InterpolationList.Clear();
    m_Effectors.Clear();
    m_Joints.Clear();
    MORVA_FREE(kMemPhysics2D, m_IgnoredPairs);
    if (s_Physics2DManager == this)
        s_Physics2DManager = nullptr;
}

Physics2DManager* GetPhysics2DManager()
{
    return s_Physics2DManager != nullptr && GetIPhysics2D() == s_Physics2DManager ? s_Physics2DManager : nullptr;
}

void Physics2DManager::Simulate()
{
    Physics2DState* state = Physics2DState::Get();
    if (state == nullptr || state->GetWorld() == nullptr)
        return;
    TimeManager* time = GetTimeManagerIfExists();
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;

    for (Physics2DLink* link = m_InterpolationList.first; link != nullptr; link = link->next)
    {
        Rigidbody2D& body = *link->GetOwner<Rigidbody2D>();
        if (!body.GetSimulated())
            continue;
        Rigidbody2DPoseState& pose = body.GetPoseState();
        if (body.GetInterpolation() != kRigidbodyInterpolateNone)
        {
            pose.previous = pose.simulated;
            pose.hasPreviousPose = 1;
        }
        else
            pose.hasPreviousPose = 0;
    }

    const Physics2DSettings* settings = GetPhysics2DSettings();
    state->GetWorld()->Step(dt, settings != nullptr ? settings->GetVelocityIterations() : kPhysics2DVelocityIterations,
                            settings != nullptr ? settings->GetPositionIterations() : kPhysics2DPositionIterations);
    // The ground body is no component's: it is mended here when a lost body reached it.
    if (b2Body* ground = state->GetGroundBody(); ground != nullptr && !IsFiniteMotion(*ground))
        ResetLibraryBody(*ground);

    SetColliderTransformMessages(false);
    if (m_ListsStale != 0)
        m_InterpolationList.Clear();
    WriteBackBodies();
    m_ListsStale = 0;
    SetColliderTransformMessages(true);
}

void Physics2DManager::WriteBackBodies()
{
    const bool rebuild = m_ListsStale != 0;
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        Physics2DLink* next = nullptr;
        for (Physics2DLink* link = m_DepthLists[depth].first; link != nullptr; link = next)
        {
            next = link->next;
            Rigidbody2D& rigidbody = *link->GetOwner<Rigidbody2D>();
            if (!rigidbody.GetSimulated())
                continue;
            Rigidbody2DPoseState& pose = rigidbody.GetPoseState();
            pose.RestoreAngularVelocity(rigidbody);
            if (rebuild && rigidbody.GetInterpolation() != kRigidbodyInterpolateNone)
                m_InterpolationList.PushBack(pose.interpolationLink);

            b2Body* body = rigidbody.GetBody();
            if (body == nullptr)
                continue;
            // Checked whether written back or not: a lost body asleep or static would
            // spread its values at the next step.
            const bool lost = !IsFiniteMotion(*body);
            if (lost)
                ResetNonFiniteBody(rigidbody);
            if (!(lost || body->IsAwake() || (depth >= 1 && rigidbody.GetBodyType() == kRigidbodyStatic)))
                continue;
            Transform* transform = rigidbody.GetTransformPtr();
            if (transform == nullptr)
                continue;
            const b2Vec2 p = body->GetPosition();
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            position = Vector3f(p.x, p.y, position.z);
            rotation = TwistRotationToAngle(rotation, body->GetAngle());
            pose.writingTransform = 1;
            transform->SetPositionAndRotation(position, rotation);
            pose.writingTransform = 0;
            pose.written.position = pose.simulated.position = position;
            pose.written.rotation = pose.simulated.rotation = rotation;
        }
    }
}

void Physics2DManager::UpdateInterpolation()
{
    if (m_InterpolationList.IsEmpty())
        return;
    SetColliderTransformMessages(false);
    SetTypeTransformMessages(*TypeOf<Rigidbody2D>(), false);

    TimeManager* time = GetTimeManagerIfExists();
    const double elapsed = time != nullptr ? time->GetTime() - time->GetFixedState().time : 0.0;
    const float fixedStep = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    float t = fixedStep > 0.0f ? (float)(elapsed / fixedStep) : 0.0f;
    t = t > 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;

    for (Physics2DLink* link = m_InterpolationList.first; link != nullptr; link = link->next)
    {
        Rigidbody2D& rigidbody = *link->GetOwner<Rigidbody2D>();
        Rigidbody2DPoseState& pose = rigidbody.GetPoseState();
        b2Body* body = rigidbody.GetBody();
        if (!rigidbody.GetSimulated() || rigidbody.GetInterpolation() == kRigidbodyInterpolateNone ||
            pose.hasPreviousPose == 0 || (body != nullptr && !body->IsAwake()))
            continue;
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.GetInterpolation() == kRigidbodyInterpolate)
        {
            position = pose.simulated.position * t + pose.previous.position * (1.0f - t);
            rotation = Slerp(pose.previous.rotation, pose.simulated.rotation, t);
        }
        else if (rigidbody.GetInterpolation() == kRigidbodyExtrapolate)
        {
            const bool moving = body != nullptr && rigidbody.GetBodyType() != kRigidbodyStatic;
            const b2Vec2 v = moving ? body->GetLinearVelocity() : b2Vec2(0.0f, 0.0f);
            position = pose.simulated.position + Vector3f(v.x, v.y, 0.0f) * (float)elapsed;
            const float omega = !moving ? 0.0f
                                : pose.angularVelocitySaved != 0 ? pose.savedAngularVelocity : body->GetAngularVelocity();
            rotation = pose.simulated.rotation;
            if (fabsf(omega) > kPhysics2DAngularEpsilon)
            {
                const float half = omega * (float)elapsed * 0.5f;
                rotation = Normalize(Quaternionf(0.0f, 0.0f, sinf(half), cosf(half))) * pose.simulated.rotation;
            }
        }
        else
            continue;
        Transform* transform = rigidbody.GetTransformPtr();
        if (transform == nullptr)
            continue;
        position.z = transform->GetPosition().z;
        pose.writingTransform = 1;
        transform->SetPositionAndRotation(position, rotation);
        pose.writingTransform = 0;
        pose.written.position = position;
        pose.written.rotation = rotation;
    }

    SetTypeTransformMessages(*TypeOf<Rigidbody2D>(), true);
    SetColliderTransformMessages(true);
}

ScriptingObject* Physics2DManager::CreateCollision2D(const Collision2DPairRecord&)
{
    return nullptr;
}

bool Physics2DManager::GetRayIntersectionFirst(const Ray&, uint32_t, RaycastHit2D&, float)
{
    return false;
}

GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D&)
{
    return nullptr;
}

void Physics2DManager::IntersectParticles(const ParticleQueryBlock2D*, int, int,
                                          dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>&, uint32_t, int)
{
}

int Physics2DManager::GetCollidersFromInstanceIDs(const int32_t*, Collider2D**, int)
{
    return 0;
}

void Physics2DManager::TestParticleTriggers(ParticleQueryBlock2D*, int, Collider2D* const*, int)
{
}

Vector2f Physics2DManager::GetRigidbodyVelocity(const Rigidbody2D& rigidbody)
{
    const b2Body* body = rigidbody.GetBody();
    if (body == nullptr || body->GetType() == b2_staticBody)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 v = body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

bool Physics2DManager::IsRigidbodyKinematic(const Rigidbody2D& rigidbody)
{
    return rigidbody.GetBodyType() == kRigidbodyKinematic;
}

bool Physics2DManager::IsRigidbodySleeping(const Rigidbody2D& rigidbody) const
{
    return rigidbody.GetBody() != nullptr && !rigidbody.GetBody()->IsAwake();
}

// [SECTION] Registrations
void Physics2DManager::RegisterBody(Rigidbody2D& rigidbody)
{
    Transform* transform = rigidbody.GetTransformPtr();
    const int depth = transform != nullptr ? transform->GetDepth() : 0;
    m_DepthLists[depth < kDepthListCount - 1 ? depth : kDepthListCount - 1].PushBack(rigidbody.GetDepthLink());
    m_ListsStale = 1;
}

void Physics2DManager::UnregisterBody(Rigidbody2D& rigidbody)
{
    Physics2DList::Remove(rigidbody.GetDepthLink());
    Physics2DList::Remove(rigidbody.GetPoseState().interpolationLink);
    m_ListsStale = 1;
}

// [SECTION] Ignored pairs
Physics2DManager::IgnoredPair Physics2DManager::OrderedPair(const Collider2D* a, const Collider2D* b)
{
    // A collider is an Object by single inheritance, so the object starts where it does.
    const Object* objectA = reinterpret_cast<const Object*>(a);
    const Object* objectB = reinterpret_cast<const Object*>(b);
    return objectA->GetInstanceID() <= objectB->GetInstanceID() ? IgnoredPair{a, b} : IgnoredPair{b, a};
}

int Physics2DManager::FindIgnoredPair(const IgnoredPair& pair) const
{
    if (m_IgnoredCapacity == 0)
        return -1;
    const uint32_t mask = m_IgnoredCapacity - 1;
    for (uint32_t i = HashIgnoredPair(pair.a, pair.b) & mask, probes = 0; probes < m_IgnoredCapacity; i = (i + 1) & mask, ++probes)
    {
        const IgnoredPair& slot = m_IgnoredPairs[i];
        if (slot.a == nullptr && slot.b == nullptr)
            return -1;
        if (slot.a == pair.a && slot.b == pair.b)
            return (int)i;
    }
    return -1;
}

bool Physics2DManager::IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    return FindIgnoredPair(OrderedPair(a, b)) >= 0;
}

void Physics2DManager::RemoveIgnoredPairs(const Collider2D* collider)
{
    for (uint32_t i = 0; i < m_IgnoredCapacity; ++i)
    {
        IgnoredPair& slot = m_IgnoredPairs[i];
        if ((slot.a == collider || slot.b == collider) && slot.a != kDeletedIgnoredCollider)
        {
            slot.a = slot.b = kDeletedIgnoredCollider;
            --m_IgnoredCount;
        }
    }
}

void Physics2DManager::SetCollisionIgnored(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    const IgnoredPair pair = OrderedPair(a, b);
    const int found = FindIgnoredPair(pair);
    if (!ignore)
    {
        if (found >= 0)
        {
            m_IgnoredPairs[found].a = m_IgnoredPairs[found].b = kDeletedIgnoredCollider;
            --m_IgnoredCount;
        }
        return;
    }
    if (found >= 0)
        return;
    if ((m_IgnoredCount + 1) * 2 > m_IgnoredCapacity)
    {
        // Twice the room, the live pairs placed anew (deleted slots dropped).
        IgnoredPair* old = m_IgnoredPairs;
        const uint32_t oldCapacity = m_IgnoredCapacity;
        m_IgnoredCapacity = oldCapacity == 0 ? 16 : oldCapacity * 2;
        m_IgnoredPairs = static_cast<IgnoredPair*>(MORVA_MALLOC(kMemPhysics2D, sizeof(IgnoredPair) * m_IgnoredCapacity));
        for (uint32_t i = 0; i < m_IgnoredCapacity; ++i)
            m_IgnoredPairs[i] = IgnoredPair{nullptr, nullptr};
        m_IgnoredCount = 0;
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].a != nullptr && old[i].a != kDeletedIgnoredCollider)
                InsertIgnoredPair(old[i]);
        MORVA_FREE(kMemPhysics2D, old);
    }
    InsertIgnoredPair(pair);
}

void Physics2DManager::InsertIgnoredPair(const IgnoredPair& pair)
{
    const uint32_t mask = m_IgnoredCapacity - 1;
    uint32_t i = HashIgnoredPair(pair.a, pair.b) & mask;
    while (m_IgnoredPairs[i].a != nullptr && m_IgnoredPairs[i].a != kDeletedIgnoredCollider)
        i = (i + 1) & mask;
    m_IgnoredPairs[i] = pair;
    ++m_IgnoredCount;
}

// [SECTION] Message switches
void Physics2DManager::SetColliderTransformMessages(bool on)
{
    FindColliderTypes();
    for (const TypeRecord* type : m_ColliderTypes)
        SetTypeTransformMessages(*type, on);
    m_ColliderTransformMessagesOn = on ? 1 : 0;
}

// [SECTION] Non-finite bodies
void ResetNonFiniteBody(Rigidbody2D& rigidbody)
{
    b2Body* body = rigidbody.GetBody();
    if (body == nullptr)
        return;
    ResetLibraryBody(*body);
    rigidbody.RecreateAttachedJoints();
    // The frozen axes' joints were made at the lost pose: they are made at the new one.
    rigidbody.UpdateConstraints(false);
}

// [SECTION] The state
struct Physics2DStateAllocation
{
    static Physics2DState* New() { return MORVA_NEW(Physics2DState, kMemPhysics)(); }
    static void Delete(Physics2DState* state) { MORVA_DELETE(state, kMemPhysics); }
};

Physics2DState* Physics2DState::Get()
{
    return s_Physics2DState;
}

void Physics2DState::Create()
{
    if (s_Physics2DState != nullptr)
        return;
    Physics2DState* state = Physics2DStateAllocation::New();
    s_Physics2DState = state;
    state->m_Manager = GetPhysics2DManager();
    state->CreateWorld(kPhysics2DStartGravity);
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kPhysics2DFixedStepSlot] = &Physics2DFixedStep;
    slots.slots[kPhysics2DInterpolationSlot] = &Physics2DInterpolationPass;
}

void Physics2DState::Destroy()
{
    Physics2DState* state = s_Physics2DState;
    if (state == nullptr)
        return;
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kPhysics2DFixedStepSlot] = nullptr;
    slots.slots[kPhysics2DInterpolationSlot] = nullptr;
    state->DestroyWorld();
    state->m_Manager = nullptr;
    Physics2DStateAllocation::Delete(state);
    s_Physics2DState = nullptr;
}

void Physics2DState::CreateWorld(const Vector2f& gravity)
{
    if (m_World != nullptr)
        return;
    m_World = MORVA_NEW(b2World, kMemPhysics)(b2Vec2(gravity.x, gravity.y));
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.allowSleep = true;
    ground.awake = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    m_GroundBody = m_World->CreateBody(&ground);
}

void Physics2DState::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    MORVA_DELETE(m_World, kMemPhysics);
    m_World = nullptr;
}

void Physics2DState::ResetWorldIfEmpty(int)
{
    Physics2DState* state = s_Physics2DState;
    if (state == nullptr || state->m_World == nullptr || state->m_World->IsLocked())
        return;
    const b2World& world = *state->m_World;
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0 || state->m_GroundBody->GetFixtureList() != nullptr ||
        state->m_GroundBody->GetJointList() != nullptr)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    state->DestroyWorld();
    state->CreateWorld(settings != nullptr ? settings->GetGravity() : kPhysics2DStartGravity);
}
