// The 2D physics manager: the fixed step with the write-back by depth, the effectors and the
// contact callbacks, the interpolation pass, registrations, ignored pairs, the collider
// message switch; and the world state.

#include "Runtime/Physics2D/Physics2DManager.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/Collision2DScripting.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Effectors/Effector2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
    // The manager's constructor fills this pointer and its destructor clears it only if it still
    // names that manager, so destroying an older manager leaves a newer one published.
    // GetPhysics2DManager adds a further condition before handing it out.
    constinit Physics2DManager* s_Physics2DManager = nullptr;
    constinit Physics2DState* s_Physics2DState = nullptr;

    // Used for the world made by Create, and by ResetWorldIfEmpty while no settings are loaded.
    const Vector2f kPhysics2DStartGravity(0.0f, -9.81f);
    // In radians per second: an extrapolated body turning no faster than this keeps its simulated
    // rotation as it is.
    constexpr float kPhysics2DAngularEpsilon = 0.00001f;
    // The solver's iterations while no settings are loaded (the settings' defaults).
    constexpr int kPhysics2DVelocityIterations = 8;
    constexpr int kPhysics2DPositionIterations = 3;

    // The two player-loop slots: nothing unless the world plays this frame.
    void Physics2DFixedStep()
    {
        // The state can exist with a null manager, since Create stores whatever
        // GetPhysics2DManager returned at that moment. Both are therefore tested, here and in the
        // interpolation slot.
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
        // One NaN or infinity in any of the six numbers makes the body count as lost; large but
        // finite values pass.
        const b2Vec2& p = body.GetPosition();
        const b2Vec2& v = body.GetLinearVelocity();
        return isfinite(p.x) && isfinite(p.y) && isfinite(body.GetAngle()) && isfinite(v.x) && isfinite(v.y) &&
               isfinite(body.GetAngularVelocity());
    }

    // At the origin and at rest. A static body's velocities have no setter: a change of type
    // and back clears them.
    void ResetLibraryBody(b2Body& body)
    {
        // The pose goes first. SetTransform leaves velocities alone, so for a static body the test
        // below then depends on its velocities only.
        body.SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
        if (body.GetType() == b2_staticBody)
        {
            if (!IsFiniteMotion(body))
            {
                // SetType returns at once when the type is unchanged, so setting static on a
                // static body would clear nothing. Going through kinematic makes the second call a
                // real change, and that is the one that zeroes both velocities.
                body.SetType(b2_kinematicBody);
                body.SetType(b2_staticBody);
            }
            return;
        }
        body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        // A fixed-rotation body keeps a finite angular velocity; only one that is NaN or infinite
        // is zeroed.
        if (!body.IsFixedRotation() || !isfinite(body.GetAngularVelocity()))
            body.SetAngularVelocity(0.0f);
    }

    void SetTypeTransformMessages(const TypeRecord& type, bool on)
    {
        // The message switch is addressed by the runtime index, so a type that has not been
        // numbered cannot be switched.
        if (!type.HasRuntimeTypeIndex())
            return;
        GetMessageHandler().SetMessageEnabled(type.runtimeTypeIndex, EngineMessages::OnTransformChanged, on);
    }
}

// [SECTION] The manager
Physics2DManager::Physics2DManager()
    : m_IgnoredPairs(kMemPhysics2D), m_ColliderTypes(kMemPhysics2D),
      m_ColliderTypesFound(0), m_ColliderTransformMessagesOn(1), m_ListsStale(1)
{
    // m_ListsStale starts at 1, so the first Simulate builds the interpolation list from the depth
    // lists.
    s_Physics2DManager = this;
}

void Physics2DManager::FindColliderTypes()
{
    // Once the classes are numbered (the module may start before).
    TypeRegistry* registry = GetTypeRegistryIfExists();
    // Called at every message switch, so a lookup that comes too early costs nothing lasting: the
    // found flag stays 0 and the next call tries again. Once the types are collected, the flag
    // keeps them from being added a second time.
    const TypeRecord* collider = registry != nullptr ? registry->FindTypeByName("Collider2D") : nullptr;
    if (m_ColliderTypesFound != 0 || collider == nullptr || !collider->HasRuntimeTypeIndex())
        return;
    registry->FindAllDerivedTypes(*collider, m_ColliderTypes, true);
    m_ColliderTypesFound = 1;
}

Physics2DManager::~Physics2DManager()
{
    // The links live in the components, not here. Clearing sets each link's list pointer to null,
    // so a component that unregisters later finds nothing to unlink and does not reach into a
    // destroyed list.
    for (Physics2DList& list : m_DepthLists)
        list.Clear();
    m_InterpolationList.Clear();
    m_Effectors.Clear();
    m_Joints.Clear();
    if (s_Physics2DManager == this)
        s_Physics2DManager = nullptr;
}

Physics2DManager* GetPhysics2DManager()
{
    // A manager that has been constructed but is not the registered 2D physics interface is not
    // handed out; callers get null, as they do when there is none.
    return s_Physics2DManager != nullptr && GetIPhysics2D() == s_Physics2DManager ? s_Physics2DManager : nullptr;
}

void Physics2DManager::Simulate()
{
    // The order of one fixed step: save the old poses, step the world, write the new poses to the
    // transforms, run the effectors, break joints, deliver contact callbacks. Callbacks come last
    // and so see transforms that already hold the result of the step.
    Physics2DState* state = Physics2DState::Get();
    if (state == nullptr || state->GetWorld() == nullptr)
        return;
    TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the step length is 0: the world does not advance, and
    // BreakOverloadedJoints has no reaction to measure.
    const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;

    for (Physics2DLink* link = m_InterpolationList.first; link != nullptr; link = link->next)
    {
        Rigidbody2D& body = *link->GetOwner<Rigidbody2D>();
        if (!body.GetSimulated())
            continue;
        Rigidbody2DPoseState& pose = body.GetPoseState();
        if (body.GetInterpolation() != kRigidbodyInterpolateNone)
        {
            // The pose from the last step becomes the previous one before the write-back stores a
            // new simulated pose. If a body was at x = 1.0 and this step takes it to 1.2,
            // interpolation then runs from 1.0 to 1.2. Saving after the step would make both ends
            // equal.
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

    // The moves written below come from the solver, so the colliders' OnTransformChanged is
    // switched off for them. It is on again before effectors, joint messages and callbacks run,
    // since those may move transforms for other reasons.
    SetColliderTransformMessages(false);
    // The list is emptied here and refilled by WriteBackBodies, which reads the same flag. The
    // flag may therefore be cleared only after that call.
    if (m_ListsStale != 0)
        m_InterpolationList.Clear();
    WriteBackBodies();
    m_ListsStale = 0;
    SetColliderTransformMessages(true);

    // The effectors' forces act in the next step.
    for (Physics2DLink* link = m_Effectors.first; link != nullptr;)
    {
        // Read before the update, because unlinking an effector nulls its next pointer and would
        // end the walk early.
        Physics2DLink* next = link->next;
        Effector2D* effector = link->GetOwner<Effector2D>();
        if (!effector->GetContactRecords().empty())
            effector->FixedUpdateEffector(dt);
        link = next;
    }
    // The reactions tested are those of the step just taken, so this has to follow Step with the
    // same dt.
    BreakOverloadedJoints(dt);
    if (CollisionListener2D* listener = state->GetContactListener())
        listener->FlushCallbacks(nullptr, true);
}

namespace
{
    // Below this the reaction at 1/dt means nothing: the joints do not break.
    constexpr float kJointBreakMinimumStep = 0.0001f;

    bool IsJointOverloaded(Joint2D& joint, float dt)
    {
        // Box2D turns the impulse of the last step into a force by multiplying with 1/dt. With dt
        // = 0.02 the factor is 50, so an impulse of 2 gives a force of 100: a break force of 90 is
        // exceeded, one of exactly 100 holds. When nothing can be measured the reaction counts as
        // zero. An infinite limit skips its test altogether.
        b2Joint* library = joint.GetJoint();
        const bool measurable = dt >= kJointBreakMinimumStep && library != nullptr;
        const float inverseStep = measurable ? 1.0f / dt : 0.0f;
        if (joint.GetBreakForce() != INFINITY)
        {
            const b2Vec2 force = measurable ? library->GetReactionForce(inverseStep) : b2Vec2(0.0f, 0.0f);
            if (force.Length() > joint.GetBreakForce())
                return true;
        }
        if (joint.GetBreakTorque() != INFINITY)
        {
            // Signed: a torque against the limit's sense does not break it.
            const float torque = measurable ? library->GetReactionTorque(inverseStep) : 0.0f;
            if (torque > joint.GetBreakTorque())
                return true;
        }
        return false;
    }
}

void Physics2DManager::BreakOverloadedJoints(float dt)
{
    for (Physics2DLink* link = m_Joints.first; link != nullptr;)
    {
        // Good as a pointer only while no message has been sent. After a break the successor is
        // found again through its instance ID.
        Physics2DLink* next = link->next;
        Joint2D* joint = link->GetOwner<Joint2D>();
        if (!IsJointOverloaded(*joint, dt))
        {
            link = next;
            continue;
        }
        // The message may destroy anything, the next joint included: the list is read again
        // from the joint's successor only while the joint is still listed.
        const InstanceID id = joint->GetInstanceID();
        const InstanceID nextID = next != nullptr ? next->GetOwner<Joint2D>()->GetInstanceID() : kInstanceIDNone;
        {
            // The restriction is added to the flags already in force and the old value is put back
            // afterwards, so restrictions set by an outer caller survive this message.
            const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
            if (GameObject* gameObject = joint->GetGameObjectPtr())
            {
                MessageData data;
                data.SetData(joint, ::TypeOf<Joint2D>());
                gameObject->SendMessageToComponents(EngineMessages::OnJointBreak2D, data);
            }
            SetCallbackRestrictionFlags(previous);
        }
        // The joint pointer may dangle after the message, so the object is looked up by ID. One
        // that is already gone, or has no game object any more, is not destroyed here.
        Object* still = Object::IDToPointer(id);
        if (still != nullptr && static_cast<Joint2D*>(still)->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(still);
        // Looked up after the destruction, which may take the successor with it. A successor that
        // still exists but has left m_Joints offers no way back into the list, so the walk ends;
        // the joints behind it are tested at the next fixed step.
        Object* nextObject = nextID != kInstanceIDNone ? Object::IDToPointer(nextID) : nullptr;
        link = nextObject != nullptr && static_cast<Joint2D*>(nextObject)->GetBreakLink().list == &m_Joints
                   ? &static_cast<Joint2D*>(nextObject)->GetBreakLink()
                   : nullptr;
    }
}

void Physics2DManager::WriteBackBodies()
{
    const bool rebuild = m_ListsStale != 0;
    // Shallow bodies are written before deeper ones, because moving a parent carries its children
    // along. Suppose a parent moves from x = 0 to 1 and a child body belongs at 5: written first,
    // the child would be dragged on to 6; written second, it ends at 5.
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
            // The interpolation list is refilled in depth order too, so UpdateInterpolation also
            // moves parents before their children.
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
            // A sleeping body has not moved and is skipped. A static body below a parent is
            // written even so, since a parent written earlier in this pass may have carried its
            // transform away. A lost body was just put at the origin, and its transform has to
            // follow; the flag was taken before the reset, which makes the body finite again.
            if (!(lost || body->IsAwake() || (depth >= 1 && rigidbody.GetBodyType() == kRigidbodyStatic)))
                continue;
            Transform* transform = rigidbody.GetTransformPtr();
            if (transform == nullptr)
                continue;
            const b2Vec2 p = body->GetPosition();
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            // The solver knows only x, y and one angle. The transform's own z is kept, and its
            // current rotation goes into the new one together with the body's angle.
            position = Vector3f(p.x, p.y, position.z);
            rotation = TwistRotationToAngle(rotation, body->GetAngle());
            // Raised only around the write, to mark this move as the simulation's own and not one
            // made from outside.
            pose.writingTransform = 1;
            transform->SetPositionAndRotation(position, rotation);
            pose.writingTransform = 0;
            // The simulated pose is the solver's result, the written pose is what the transform
            // was last given. They agree here; UpdateInterpolation then changes only the written
            // one.
            pose.written.position = pose.simulated.position = position;
            pose.written.rotation = pose.simulated.rotation = rotation;
        }
    }
}

void Physics2DManager::UpdateInterpolation()
{
    // Returns before any message is switched off; past this point the function runs through to the
    // lines that switch them on again.
    if (m_InterpolationList.IsEmpty())
        return;
    SetColliderTransformMessages(false);
    // The bodies' own messages are off as well here, unlike in the write-back: these poses lie
    // between or beyond the solver's and are for display, not a request to move the body.
    SetTypeTransformMessages(*TypeOf<Rigidbody2D>(), false);

    TimeManager* time = GetTimeManagerIfExists();
    const double elapsed = time != nullptr ? time->GetTime() - time->GetFixedState().time : 0.0;
    const float fixedStep = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    // The fraction of a fixed step passed since the last one. With a step of 0.02 and 0.015
    // elapsed, t is 0.75, and the shown position is 0.75 of the simulated pose plus 0.25 of the
    // previous one. A step of 0 gives t = 0 and avoids the division.
    float t = fixedStep > 0.0f ? (float)(elapsed / fixedStep) : 0.0f;
    // Clamped so that interpolation never runs past the simulated pose. Extrapolation does not use
    // t; it works from the unclamped elapsed time.
    t = t > 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;

    for (Physics2DLink* link = m_InterpolationList.first; link != nullptr; link = link->next)
    {
        Rigidbody2D& rigidbody = *link->GetOwner<Rigidbody2D>();
        Rigidbody2DPoseState& pose = rigidbody.GetPoseState();
        b2Body* body = rigidbody.GetBody();
        // A body needs a previous pose saved by Simulate before it can be shown in between. A
        // sleeping body is left where its transform is.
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
            // Runs ahead of the last simulated pose at the current velocity: 3 units per second
            // with 0.01 seconds elapsed puts the body 0.03 units further. A static body, or a
            // component without a library body, stays at its simulated pose.
            position = pose.simulated.position + Vector3f(v.x, v.y, 0.0f) * (float)elapsed;
            // While an angular velocity is saved in the pose state, it is used in place of the
            // body's own.
            const float omega = !moving ? 0.0f
                                : pose.angularVelocitySaved != 0 ? pose.savedAngularVelocity : body->GetAngularVelocity();
            rotation = pose.simulated.rotation;
            if (fabsf(omega) > kPhysics2DAngularEpsilon)
            {
                // A quaternion for a turn about z holds the sine and cosine of half the angle. At
                // 2 radians per second and 0.01 seconds the turn is 0.02, so half is 0.01.
                const float half = omega * (float)elapsed * 0.5f;
                rotation = Normalize(Quaternionf(0.0f, 0.0f, sinf(half), cosf(half))) * pose.simulated.rotation;
            }
        }
        else
            continue;
        Transform* transform = rigidbody.GetTransformPtr();
        if (transform == nullptr)
            continue;
        // Depth is not simulated, so the transform's present z wins over the z stored with the
        // poses.
        position.z = transform->GetPosition().z;
        pose.writingTransform = 1;
        transform->SetPositionAndRotation(position, rotation);
        pose.writingTransform = 0;
        // The simulated pose must stay untouched: the next Simulate copies it to the previous
        // pose, and a displayed pose there would bend the motion.
        pose.written.position = position;
        pose.written.rotation = rotation;
    }

    SetTypeTransformMessages(*TypeOf<Rigidbody2D>(), true);
    SetColliderTransformMessages(true);
}

ScriptingObject* Physics2DManager::CreateCollision2D(const Collision2DRecord& record)
{
    return CreateCollision2DObject(record);
}

Vector2f Physics2DManager::GetRigidbodyVelocity(const Rigidbody2D& rigidbody)
{
    const b2Body* body = rigidbody.GetBody();
    // A missing or static body reports zero, whatever the library holds for it.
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
    // A component without a library body counts as not sleeping.
    return rigidbody.GetBody() != nullptr && !rigidbody.GetBody()->IsAwake();
}

// [SECTION] Registrations
void Physics2DManager::RegisterBody(Rigidbody2D& rigidbody)
{
    Transform* transform = rigidbody.GetTransformPtr();
    const int depth = transform != nullptr ? transform->GetDepth() : 0;
    // The last list takes every body at its depth or deeper, in order of registration. PushBack
    // unlinks first, so registering a body again moves it to the list for its present depth and
    // never leaves it in two.
    m_DepthLists[depth < kDepthListCount - 1 ? depth : kDepthListCount - 1].PushBack(rigidbody.GetDepthLink());
    // The body is not put in the interpolation list here; the next write-back does that when it
    // finds the flag set.
    m_ListsStale = 1;
}

void Physics2DManager::UnregisterBody(Rigidbody2D& rigidbody)
{
    // Both links sit inside the component, so both must leave their lists before it goes away.
    // Removing a link that is in no list does nothing, so a body that was never interpolated is
    // fine here.
    Physics2DList::Remove(rigidbody.GetDepthLink());
    Physics2DList::Remove(rigidbody.GetPoseState().interpolationLink);
    m_ListsStale = 1;
}

// [SECTION] Ignored pairs
namespace
{
    // Ordered by instance ID, lower first; false for a null collider or a collider with itself.
    bool OrderIgnoredPair(const Collider2D*& a, const Collider2D*& b)
    {
        // The caller's own pointers are swapped, so hash and lookup see one fixed order. Colliders
        // with IDs 7 and 3 become (3, 7) whichever way they are passed, and a pair ignored one way
        // is found the other way.
        if (a == nullptr || b == nullptr || a == b)
            return false;
        if (a->GetInstanceID() > b->GetInstanceID())
        {
            const Collider2D* swap = a;
            a = b;
            b = swap;
        }
        return true;
    }
}

bool Physics2DManager::IsCollisionIgnored(const Collider2D* a, const Collider2D* b) const
{
    // The empty-table test saves hashing the pair when nothing is ignored.
    if (!OrderIgnoredPair(a, b) || m_IgnoredPairs.GetLiveCount() == 0)
        return false;
    return const_cast<ColliderPairTable2D<uint8_t>&>(m_IgnoredPairs).Find(a, b, HashColliderPair2D(a->GetInstanceID(), b->GetInstanceID())) !=
           nullptr;
}

void Physics2DManager::RemoveIgnoredPairs(const Collider2D* collider)
{
    if (m_IgnoredPairs.GetLiveCount() == 0)
        return;
    // The table is keyed by the pair, so the pairs of one collider can only be found by going
    // through all buckets. The keys are pointers: an entry left behind by a destroyed collider
    // would still carry its old address.
    for (uint32_t i = 0; i < m_IgnoredPairs.GetBucketCount(); ++i)
        if (m_IgnoredPairs.IsLive(i))
        {
            const auto& bucket = m_IgnoredPairs.GetBucket(i);
            if (bucket.a == collider || bucket.b == collider)
                m_IgnoredPairs.EraseAt(i);
        }
}

void Physics2DManager::SetCollisionIgnored(const Collider2D* a, const Collider2D* b, bool ignore)
{
    if (!OrderIgnoredPair(a, b))
        return;
    const uint32_t hash = HashColliderPair2D(a->GetInstanceID(), b->GetInstanceID());
    if (!ignore)
    {
        m_IgnoredPairs.Erase(a, b, hash);
        return;
    }
    // Presence in the table is the whole answer, so ignoring a pair twice changes nothing and the
    // result of the insertion is not needed.
    bool inserted = false;
    m_IgnoredPairs.Insert(a, b, hash, inserted);
}

// [SECTION] Contact callbacks
namespace
{
    CollisionListener2D* GetContactListener2D()
    {
        // Null before Create and after Destroy; the four forwarding methods below then do nothing.
        Physics2DState* state = Physics2DState::Get();
        return state != nullptr ? state->GetContactListener() : nullptr;
    }
}

void Physics2DManager::FlushColliderCallbacks(const Collider2D* collider, bool deliver)
{
    if (CollisionListener2D* listener = GetContactListener2D())
        listener->FlushCallbacks(collider, deliver);
}

void Physics2DManager::DropColliderCallbacks(const Collider2D* collider)
{
    if (CollisionListener2D* listener = GetContactListener2D())
        listener->DropCallbacks(collider);
}

void Physics2DManager::RecheckColliderCallbacks(const Collider2D* collider)
{
    if (CollisionListener2D* listener = GetContactListener2D())
        listener->RecheckCallbacks(collider);
}

void Physics2DManager::StopDeliveriesNaming(const Collider2D* collider)
{
    if (CollisionListener2D* listener = GetContactListener2D())
        listener->StopDeliveriesNaming(collider);
}

// [SECTION] Message switches
void Physics2DManager::SetColliderTransformMessages(bool on)
{
    // Until the collider types have been found the list is empty and nothing is switched, though
    // the flag below still records the state asked for.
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
    // The body is mended before its joints are made again, because they are built from its pose.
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
    // A second call keeps the existing world and state.
    if (s_Physics2DState != nullptr)
        return;
    Physics2DState* state = Physics2DStateAllocation::New();
    // Listener and filter are made before CreateWorld, which hands both to the new world. The
    // player-loop slots are filled last, when there is a world to step.
    state->m_Listener = MORVA_NEW(CollisionListener2D, kMemPhysics2D)();
    state->m_Filter = MORVA_NEW(WorldContactFilter2D, kMemPhysics2D)();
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
    // The slots are emptied first so that the player loop no longer leads here. The world goes
    // before the listener and the filter, since it holds plain pointers to both and does not own
    // them.
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    slots.slots[kPhysics2DFixedStepSlot] = nullptr;
    slots.slots[kPhysics2DInterpolationSlot] = nullptr;
    state->DestroyWorld();
    state->m_Manager = nullptr;
    MORVA_DELETE(state->m_Listener, kMemPhysics2D);
    MORVA_DELETE(state->m_Filter, kMemPhysics2D);
    Physics2DStateAllocation::Delete(state);
    s_Physics2DState = nullptr;
}

void Physics2DState::CreateWorld(const Vector2f& gravity)
{
    if (m_World != nullptr)
        return;
    m_World = MORVA_NEW(b2World, kMemPhysics)(b2Vec2(gravity.x, gravity.y));
    m_World->SetContactListener(m_Listener);
    m_World->SetContactFilter(m_Filter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.allowSleep = true;
    ground.awake = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    // A body that belongs to no component. It is always present while the world exists, which is
    // why ResetWorldIfEmpty accepts a body count of 1.
    m_GroundBody = m_World->CreateBody(&ground);
}

void Physics2DState::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    // Cleared while the bodies and fixtures still exist.
    if (m_Listener != nullptr)
        m_Listener->Clear();
    // Deleting the world frees the memory of its joints, so this has to run while they can still
    // be reached.
    ForgetLibraryJoints2D(*m_World);
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    MORVA_DELETE(m_World, kMemPhysics);
    m_World = nullptr;
}

void Physics2DState::ResetWorldIfEmpty(int)
{
    Physics2DState* state = s_Physics2DState;
    // A locked world is in the middle of a step or a callback and must not be destroyed under the
    // solver.
    if (state == nullptr || state->m_World == nullptr || state->m_World->IsLocked())
        return;
    const b2World& world = *state->m_World;
    // The ground body accounts for the one body allowed. Fixtures or joints attached to it mean
    // that the world is still in use.
    if (world.GetBodyCount() > 1 || world.GetJointCount() != 0 || state->m_GroundBody->GetFixtureList() != nullptr ||
        state->m_GroundBody->GetJointList() != nullptr)
        return;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    state->DestroyWorld();
    // The new world takes the gravity of the current settings. World and ground body are new
    // objects, so pointers fetched before this call no longer hold.
    state->CreateWorld(settings != nullptr ? settings->GetGravity() : kPhysics2DStartGravity);
}
