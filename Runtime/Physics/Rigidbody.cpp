/*
 * Keeps one kit rigid body in step with a component's stored settings, its game object's transform
 * and the physics scene. Settings live in the component's fields and are written through to the
 * actor when there is one, so Create can build a fresh actor from them. Moving a body into or out
 * of the scene means replacing the actor: Create copies the old one's motion state, ReleaseActor
 * lets colliders and wheels go and rebuilds them, and the setters fill the new one. Mass, centre
 * and inertia all pass through UpdateMassDistribution, which must run before ApplyConstraints
 * because it rewrites the tensor that the constraints zero. Transform messages push poses into the
 * actor, and for a kinematic body into its target as well. Interpolation and depth registrations
 * depend on m_InScene and must be refreshed after it changes.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/IVehicles.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Platform/PhysicsKit/PhysicsKitVehicle.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Rigidbody, 54, &Rigidbody::InitializeClass, nullptr, nullptr);

namespace
{
    // Bounds that ClampMass enforces. The floor keeps a mass from reaching zero or below.
    const float kMinimumMass = 1e-7f;
    const float kMaximumMass = 1e9f;
    const float kDefaultAngularDrag = 0.05f;
    // Smallest step above 1 in single precision (2 to the power -23). SetInertiaTensor uses it as
    // the limit below which a component counts as zero.
    const float kSinglePrecisionEpsilon = 1.1920929e-7f;
    const int kMaxColliders = 249;  // shapes collected on the stack
    // AwakeAfterLoad's mode bits this component reacts to.
    const int kAwakeLoadedBit = 1;
    const int kAwakeActivationBit = 8;

    void OnRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
    {
        static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetData<int>());
    }

    void OnRigidbodyAnimatorMove(Object* receiver, int, MessageData& data)
    {
        if (RootMotionData* motion = data.GetData<RootMotionData*>())
            static_cast<Rigidbody*>(receiver)->AnimatorMove(*motion);
    }

    // The first test is written as a negated >= so that NaN, which fails every comparison, also
    // ends at the minimum. For example -5 and NaN both give 1e-7, and 2e9 gives 1e9.
    float ClampMass(float mass)
    {
        if (!(mass >= kMinimumMass))
            return kMinimumMass;
        return mass > kMaximumMass ? kMaximumMass : mass;
    }

    // Used for torques, which keep their mode. ConvertForce instead folds the mass into linear
    // forces, a shortcut that torques cannot share because their response depends on the inertia
    // tensor.
    physicskit::ForceMode KitForceMode(int mode)
    {
        switch (mode)
        {
            case kPhysicsImpulse: return physicskit::kImpulse;
            case kPhysicsVelocityChange: return physicskit::kVelocityChange;
            case kPhysicsAcceleration: return physicskit::kAcceleration;
            default: return physicskit::kForce;
        }
    }

    // Velocity change and acceleration become an impulse and a force of the body's mass.
    void ConvertForce(Vector3f& force, int mode, float mass, physicskit::ForceMode& kitMode)
    {
        if (mode == kPhysicsVelocityChange)
        {
            // Impulse divided by mass is a change of velocity, so multiplying here cancels that
            // division. With mass 2, a velocity change of (0, 5, 0) becomes an impulse of (0, 10,
            // 0) and still adds 5 to the speed.
            force = force * mass;
            kitMode = physicskit::kImpulse;
        }
        else if (mode == kPhysicsAcceleration)
        {
            force = force * mass;
            kitMode = physicskit::kForce;
        }
        else
            kitMode = mode == kPhysicsImpulse ? physicskit::kImpulse : physicskit::kForce;
    }

    // Accepts lengths from 0.99 to 1.01, which leaves room for rounding after chained
    // multiplications. The finite check comes first and turns away NaN and infinite components; an
    // all-zero quaternion fails on its length.
    bool IsUnitQuaternion(const Quaternionf& q)
    {
        if (!__builtin_isfinite(q.x) || !__builtin_isfinite(q.y) || !__builtin_isfinite(q.z) || !__builtin_isfinite(q.w))
            return false;
        const float length = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        return fabsf(length - 1.0f) <= 0.01f;
    }

    // Relies on the x, y and z flags being three neighbouring bits with firstBit as the x flag.
    // The same helper therefore serves the position and the rotation constraints.
    Vector3f ZeroFrozen(const Vector3f& v, int constraints, int firstBit)
    {
        return Vector3f((constraints & firstBit) ? 0.0f : v.x, (constraints & (firstBit << 1)) ? 0.0f : v.y,
                        (constraints & (firstBit << 2)) ? 0.0f : v.z);
    }

    // An index outside 0 to 31 yields 0, since shifting a 32-bit value that far would be
    // undefined. A mask test with the result is then simply false.
    uint32_t RigidbodyMessageBit(const EngineMessage& message) { return message.index >= 0 && message.index < 32 ? 1u << message.index : 0u; }
}

// [SECTION] Construction and class
Rigidbody::Rigidbody(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_DepthNode(this), m_Actor(nullptr), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(kDefaultAngularDrag),
      m_InScene(false), m_InertiaTensorAutomatic(true), m_CenterOfMassAutomatic(true), m_UseGravity(true), m_IsKinematic(false),
      m_Constraints(0), m_CollisionDetection(0), m_AppliedCollisionDetection(0), m_DetectCollisions(true),
      m_AppliedDetectCollisions(true), m_Interpolate(kInterpolateNone), m_PoseSetDirectly(0), m_InterpolationInfo(nullptr)
{
}

// The actor is not freed here. CleanupBeforeDestroy must have run first, while the colliders and
// managers it talks to can still be reached.
Rigidbody::~Rigidbody() {}

// Hooks the class up to two engine messages. The callbacks receive a plain Object, so the casts in
// them rely on being registered for this type alone.
void Rigidbody::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*TypeOf<Rigidbody>(), EngineMessages::OnTransformChanged,
                                                &OnRigidbodyTransformChanged, TypeOf<int>());
    GetMessageHandler().RegisterMessageCallback(*TypeOf<Rigidbody>(), EngineMessages::OnAnimatorMoveBuiltin,
                                                &OnRigidbodyAnimatorMove, TypeOf<RootMotionData>());
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the stored order, so a field moved or inserted here changes
    // the data layout. The collision switch and the two automatic mass flags are not transferred
    // here and start from their constructor values.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Pads after the small flags so that the integer that follows starts on an aligned position.
    transfer.Align();
    // Version 1 froze rotations with one switch.
    if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1))
    {
        // A stored true becomes all three rotation bits and false becomes no constraint at all,
        // because that old layout has no position bits to read.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
MORVA_IMPLEMENT_TRANSFERS(Rigidbody)

// [SECTION] Life
void Rigidbody::AwakeAfterLoad(int mode)
{
    // Brings the body in line with the stored fields after loading, activation or an edit. Create
    // comes first because the setters below write to the actor, and the pose and registrations
    // come last because they depend on whether it entered the scene.
    Super::AwakeAfterLoad(mode);
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy();
    Create(active);
    // A load without an earlier actor needs no replay, since Create has just written the fields
    // into the new one. In the other modes the actor may already exist and the fields may have
    // changed underneath it.
    if (!(mode & kAwakeLoadedBit))
    {
        const bool kinematic = m_IsKinematic;
        m_IsKinematic = !kinematic;  // so that the setter applies the stored value
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        const int detection = m_CollisionDetection;
        // The setter returns early when the mode equals the applied one. No mode is expected to be
        // -1, so this forces it to write the flag and visit the colliders.
        m_AppliedCollisionDetection = -1;
        SetCollisionDetectionMode(detection);
        const bool detect = m_DetectCollisions;
        // Same idea for a switch: the applied value is made the opposite of the stored one, so the
        // setter cannot take its early return.
        m_AppliedDetectCollisions = !detect;
        SetDetectCollisions(detect);
    }
    UpdateInterpolationRegistration();
    if (active && m_Actor != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        go->QueryTransform()->GetPositionAndRotation(position, rotation);
        const physicskit::Pose pose(position, rotation);
        m_Actor->setGlobalPose(pose, true);
        if (m_IsKinematic && m_InScene)
        {
            // Pose and target get the same value, so the body has no distance left to travel
            // toward an older target.
            m_Actor->setKinematicTarget(pose);
            m_PoseSetDirectly |= 1;
        }
    }
    if (!m_IsKinematic)
        m_PoseSetDirectly = 0;
    // Sent once the actor exists and stands at the transform, so colliders that react to it in
    // this object or below it meet the body in its final state.
    if ((mode & kAwakeActivationBit) && go != nullptr)
        go->QueryTransform()->SendMessageToHierarchy(EngineMessages::ForceRecreateCollider);
    UpdateDepthRegistration();
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Must come before Create(false), which releases the present actor and its shapes.
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->MarkTriggerPairsRemoved(*this);
    // An inactive body keeps an actor outside the scene, so its settings and motion state survive
    // until it is activated again. When the whole game object is going away that exchange would be
    // wasted, as CleanupBeforeDestroy releases the actor.
    if (operation != kDeactivateWillDestroyGameObject)
        Create(false);
    // Create returns early when the actor is already outside the scene, and after a destroy it is
    // not called at all, so the node is unlinked here in either case.
    m_DepthNode.RemoveFromList();
}

void Rigidbody::CleanupBeforeDestroy()
{
    // False means that the colliders are not given new shapes, because the body they belonged to
    // is about to vanish.
    ReleaseActor(false);
    m_NonConvexMeshColliders.clear();
    Super::CleanupBeforeDestroy();
}

void Rigidbody::Reset()
{
    Super::Reset();
    if (m_Actor != nullptr)
    {
        // With an actor the defaults go through the setters so that the kit sees them too. Without
        // one, plain assignments are enough because Create will read the fields later.
        SetMass(1.0f);
        SetAngularDrag(kDefaultAngularDrag);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(kCollisionDetectionDiscrete);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = kDefaultAngularDrag;
        m_Constraints = 0;
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_DetectCollisions = true;
    }
    m_Interpolate = kInterpolateNone;
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // Repairs stored data before it reaches the kit. The negated comparison also catches NaN.
    if (!(m_Mass >= kMinimumMass))
        m_Mass = kMinimumMass;
}

// [SECTION] The kit body
void Rigidbody::Create(bool inScene)
{
    // Makes the actor exist in the requested state, in the scene or outside it. A repeated call
    // with the same state costs nothing, while a different state builds a new actor and replaces
    // the old one.
    if (m_Actor != nullptr && m_InScene == inScene)
        return;
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics == nullptr || kit.scene == nullptr)
        return;
    // Created before the old actor is touched, so if the kit cannot deliver one the body goes on
    // with what it has.
    physicskit::RigidDynamic* actor = kit.physics->createRigidDynamic(physicskit::Pose::Identity());
    if (actor == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (manager != nullptr)
    {
        actor->setSolverIterationCounts((uint32_t)manager->GetDefaultSolverIterations(),
                                        (uint32_t)manager->GetDefaultSolverVelocityIterations());
        actor->setSleepThreshold(manager->GetSleepThreshold());
    }
    // Lets code that holds only the kit actor find its way back to this component.
    actor->userData = this;
    // Written to the new actor directly. When an old actor is replaced, ReleaseActor marks the
    // stored mode as applied, and the setter further down then returns without touching this flag.
    actor->setRigidBodyFlag(physicskit::kRigidBodyEnableCCD, m_CollisionDetection != kCollisionDetectionDiscrete);

    if (m_Actor == nullptr)
    {
        // A first actor has no shapes from which inertia could be computed, so it starts with a
        // unit tensor. UpdateMassDistribution replaces it once a solid shape is attached and the
        // distribution is computed again.
        actor->setMassSpaceInertiaTensor(Vector3f(1, 1, 1));
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(physicskit::kActorDisableGravity, !m_UseGravity);
        actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, m_IsKinematic);
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_Actor = actor;
    }
    else
    {
        physicskit::RigidDynamic& old = *m_Actor;
        // Everything that lives on the actor and not in a field has to be read now, because
        // ReleaseActor destroys the old one.
        const physicskit::Pose massPose = old.getCMassLocalPose();
        const Vector3f inertia = old.getMassSpaceInertiaTensor();
        const Vector3f velocity = old.getLinearVelocity();
        const Vector3f angularVelocity = old.getAngularVelocity();
        uint32_t positionIterations, velocityIterations;
        old.getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old.getSleepThreshold();
        const float maxAngularVelocity = old.getMaxAngularVelocity();
        const float reportThreshold = old.getContactReportThreshold();
        const physicskit::Pose pose = old.getGlobalPose();
        // Clears m_Actor, so the new actor may be stored only afterwards. The setters that follow
        // all write to whatever m_Actor points to.
        ReleaseActor(true);
        m_Actor = actor;
        actor->setGlobalPose(pose, false);
        // Only values set by hand are carried over. Automatic ones are computed again from the
        // shapes when SetMass runs UpdateMassDistribution.
        if (!m_InertiaTensorAutomatic)
        {
            SetInertiaTensorRotation(massPose.q);
            SetInertiaTensor(inertia);
        }
        if (!m_CenterOfMassAutomatic)
            SetCenterOfMass(massPose.p);
        SetVelocity(velocity);
        SetAngularVelocity(angularVelocity);
        // Both counts are held within 1 to 255, so a value of 0 read from the old actor is passed
        // on as 1.
        actor->setSolverIterationCounts(positionIterations < 1 ? 1 : (positionIterations > 255 ? 255 : positionIterations),
                                        velocityIterations < 1 ? 1 : (velocityIterations > 255 ? 255 : velocityIterations));
        actor->setSleepThreshold(sleepThreshold);
        const bool kinematic = m_IsKinematic;
        m_IsKinematic = !kinematic;
        SetIsKinematic(kinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        actor->setMaxAngularVelocity(maxAngularVelocity);
        actor->setContactReportThreshold(reportThreshold);
    }
    if (inScene)
    {
        // Added last, when pose, mass, flags and damping are already in place, so the scene does
        // not see a half-configured body.
        kit.scene->addActor(*m_Actor);
        // Set before the calls that follow, because UpdateInterpolationRegistration reads it to
        // decide whether the body may be registered.
        m_InScene = true;
        if (GameObject* go = GetGameObjectPtr())
            SupportedMessagesChanged(go->GetSupportedMessages());
    }
    else
        m_InScene = false;
    UpdateInterpolationRegistration();
}

// Fetches the shapes in pages and writes at most capacity colliders. With 300 shapes the first
// pass reads 249 and the second 51. Shapes without a collider in userData are skipped, so the
// result can be smaller than the number of shapes.
int Rigidbody::CollectColliders(Collider** out, int capacity) const
{
    if (m_Actor == nullptr)
        return 0;
    physicskit::Shape* shapes[kMaxColliders];
    int count = 0;
    const uint32_t total = m_Actor->getNbShapes();
    for (uint32_t start = 0; start < total && count < capacity;)
    {
        const uint32_t n = m_Actor->getShapes(shapes, kMaxColliders, start);
        for (uint32_t i = 0; i < n && count < capacity; ++i)
            if (shapes[i]->userData != nullptr)
                out[count++] = static_cast<Collider*>(shapes[i]->userData);
        // Advances by what the kit returned. The check for zero ends the loop if it hands out
        // fewer shapes than it counted.
        start += n;
        if (n == 0)
            break;
    }
    return count;
}

// Takes the actor apart in a fixed order: collect the colliders, release their shapes, release the
// wheels, leave the scene, free the actor. With recreateShapes the same colliders and wheels then
// build new shapes that ignore this body.
void Rigidbody::ReleaseActor(bool recreateShapes)
{
    if (m_Actor == nullptr)
        return;
    const int total = (int)m_Actor->getNbShapes();
    Collider* stackColliders[kMaxColliders];
    dynamic_array<Collider*> heapColliders(kMemTempAlloc);
    Collider** colliders = stackColliders;
    // The stack array covers the common case, and only a body with more than 249 shapes pays for a
    // temporary heap array. The shape count is an upper bound for the colliders found.
    if (total > kMaxColliders)
    {
        heapColliders.resize_without_fill((size_t)total);
        colliders = heapColliders.data();
    }
    // The list is complete before the first release, because releasing a shape would change the
    // actor's shape list during the walk.
    const int count = CollectColliders(colliders, total);
    for (int i = 0; i < count; ++i)
        colliders[i]->ReleaseShape();
    // The vehicle's wheel colliders likewise; the last one to leave frees the vehicle.
    WheelCollider* wheels[physicskit::kVehicleMaxWheels];
    uint32_t wheelCount = 0;
    if (IVehicles* vehicles = GetIVehicles())
        if (m_Vehicle != nullptr)
        {
            // Wheels are gathered before any of them is released, since m_Vehicle may no longer be
            // valid after the last one has left.
            const uint32_t n = m_Vehicle->getNbWheels();
            for (uint32_t i = 0; i < n && wheelCount < physicskit::kVehicleMaxWheels; ++i)
                if (WheelCollider* wheel = vehicles->GetWheelCollider(*m_Vehicle, i))
                    wheels[wheelCount++] = wheel;
        }
    for (uint32_t i = 0; i < wheelCount; ++i)
        wheels[i]->ReleaseShape();
    PhysicsKitState& kit = GetPhysicsKitState();
    if (m_InScene && kit.scene != nullptr)
        kit.scene->removeActor(*m_Actor, true);
    m_Actor->release();
    m_Actor = nullptr;
    m_InScene = false;
    if (recreateShapes)
    {
        // Done only after m_Actor is null. Passing this body tells each collider to leave it out
        // when it looks for somewhere to put its shape.
        for (int i = 0; i < count; ++i)
            colliders[i]->RecreateShapeIgnoring(this);
        for (uint32_t i = 0; i < wheelCount; ++i)
            wheels[i]->RecreateShapeIgnoring(this);
    }
    // m_InScene is false by now, so this frees the interpolation entry. Create makes a new one if
    // the next actor enters the scene.
    UpdateInterpolationRegistration();
    // With no actor left nothing is out of date: the next one is built from the stored values, so
    // these count as applied.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
    m_DepthNode.RemoveFromList();
}

// Derives centre of mass and inertia from the attached shapes, but keeps whichever of the two was
// set by hand. Call it after a change to mass, centre, constraints or the kinematic state.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body follows its target and not forces, so the mass alone is enough.
    // SetIsKinematic calls here again when the body turns dynamic, and the full distribution is
    // computed then.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_InertiaTensorAutomatic && !m_CenterOfMassAutomatic)
        return;
    // Trigger shapes have no substance. A body with nothing but triggers is treated like one
    // without shapes.
    bool solid = false;
    physicskit::Shape* shapes[kMaxColliders];
    const uint32_t n = m_Actor->getShapes(shapes, kMaxColliders, 0);
    for (uint32_t i = 0; i < n && !solid; ++i)
        solid = !(shapes[i]->getFlags() & physicskit::kShapeTrigger);
    if (solid)
    {
        // Saved first because the kit call below overwrites both the mass frame and the tensor.
        // The saved centre is passed in when it was set by hand, so that the inertia is computed
        // about that point.
        const physicskit::Pose savedPose = m_Actor->getCMassLocalPose();
        const Vector3f savedTensor = m_Actor->getMassSpaceInertiaTensor();
        physicskit::RigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_CenterOfMassAutomatic ? nullptr : &savedPose.p);
        if (!m_InertiaTensorAutomatic)
        {
            // Puts back the rotation that belongs to the manual tensor but keeps the centre just
            // computed, which may be a new automatic one.
            m_Actor->setCMassLocalPose(physicskit::Pose(m_Actor->getCMassLocalPose().p, savedPose.q));
            m_Actor->setMassSpaceInertiaTensor(savedTensor);
        }
    }
    else
    {
        // Without solid shapes there is nothing to compute from, so the automatic parts fall back
        // to a centre at the body's origin and a unit tensor.
        if (m_CenterOfMassAutomatic)
            m_Actor->setCMassLocalPose(physicskit::Pose(Vector3f(0, 0, 0), m_Actor->getCMassLocalPose().q));
        if (m_InertiaTensorAutomatic)
        {
            m_Actor->setMass(m_Mass);
            m_Actor->setMassSpaceInertiaTensor(Vector3f(1, 1, 1));
        }
    }
    UpdateVehicleSprungMasses();
    // Has to follow the computation above, which fills in the full tensor again and so wipes out
    // the zeros that mark frozen rotation axes. This is also how a released axis gets its inertia
    // back.
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::UpdateVehicleSprungMasses()
{
    if (m_Vehicle != nullptr)
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->UpdateSprungMasses(*m_Vehicle, m_Mass);
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f tp;
    Quaternionf tq;
    GetGameObject().QueryTransform()->GetPositionAndRotation(tp, tq);
    const physicskit::Pose massLocal = m_Actor->getCMassLocalPose();
    const physicskit::Pose transformPose(tp, tq);
    const physicskit::Pose pose = m_Actor->getGlobalPose();
    // The centre of mass in world space, once as the transform places it and once as the actor
    // does. Frozen axes take the transform's coordinate and free axes keep the actor's.
    const Vector3f ct = transformPose.TransformPoint(massLocal.p);
    const Vector3f ck = pose.TransformPoint(massLocal.p);
    Vector3f centre;
    for (int axis = 0; axis < 3; ++axis)
        centre[axis] = (m_Constraints & (kFreezePositionX << axis)) ? ct[axis] : ck[axis];
    if (!m_IsKinematic && (m_Constraints & kFreezePosition))
        m_Actor->setLinearVelocity(ZeroFrozen(m_Actor->getLinearVelocity(), m_Constraints, kFreezePositionX), false);
    if (m_Constraints & kFreezeRotation)
    {
        // The tensor is given along the axes of the mass frame, so the world angular velocity is
        // turned into that frame, cleared there on the frozen axes and turned back.
        const physicskit::Pose massFrame(Vector3f(0, 0, 0), pose.q * massLocal.q);
        Vector3f w = massFrame.RotateInverse(m_Actor->getAngularVelocity());
        Vector3f inertia = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        // An axis whose inertia is already zero is skipped. If none changes, neither the tensor
        // nor the angular velocity is written again.
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) && inertia[axis] > 0.0f)
            {
                inertia[axis] = 0.0f;
                w[axis] = 0.0f;
                changed = true;
            }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(massFrame.Rotate(w), false);
        }
    }
    // Works back from the wanted centre to the body's origin. With a local centre of (0, 1, 0), no
    // rotation, the transform at the origin, the actor at (2, 3, 0) and Y frozen, the centre
    // becomes (2, 1, 0) and the origin (2, 0, 0).
    m_Actor->setGlobalPose(physicskit::Pose(centre - pose.Rotate(massLocal.p), pose.q), false);
}

// [SECTION] Settings
void Rigidbody::SetMass(float mass)
{
    m_Mass = ClampMass(mass);
    if (m_Actor == nullptr)
        return;
    // Automatic inertia grows with the mass and must be computed again. A manual tensor stays as
    // it is, so only the mass and the vehicle's share of it are passed on.
    if (m_InertiaTensorAutomatic)
        UpdateMassDistribution();
    else
    {
        m_Actor->setMass(m_Mass);
        UpdateVehicleSprungMasses();
    }
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool value)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body is not simulated and would stay in place after gravity returns. The test
        // needs the old value, so m_UseGravity is assigned at the end.
        if (value && !m_UseGravity)
            WakeUp();
        m_Actor->setActorFlag(physicskit::kActorDisableGravity, !value);
    }
    m_UseGravity = value;
}

// Switches the kit flag and everything that depends on it: non-convex mesh shapes, interpolation,
// mass distribution and sleep. Without an actor only the field changes, and Create applies it
// later.
void Rigidbody::SetIsKinematic(bool value)
{
    m_IsKinematic = value;
    if (m_Actor == nullptr)
        return;
    // The kit's flag decides whether there is work to do, because the field has already been given
    // the new value.
    const bool kitKinematic = (m_Actor->getRigidBodyFlags() & physicskit::kRigidBodyKinematic) != 0;
    if (kitKinematic == value)
        return;
    // Their shapes exist only on a kinematic body: gone before it turns dynamic, made after
    // it turns kinematic.
    dynamic_array<Collider*> meshColliders(kMemTempAlloc);
    // Copied into an array first, since recreating a shape may change the list that is being
    // walked.
    for (RigidbodyColliderNode* node = m_NonConvexMeshColliders.front(); node != nullptr; node = m_NonConvexMeshColliders.next(*node))
        meshColliders.push_back(node->GetOwner());
    const bool inScene = m_Actor->getScene() != nullptr;
    if (!value && inScene)
        for (Collider* collider : meshColliders)
            collider->RecreateShapeIgnoring(nullptr);
    m_Actor->setRigidBodyFlag(physicskit::kRigidBodyKinematic, value);
    if (value && inScene)
        for (Collider* collider : meshColliders)
            collider->RecreateShapeIgnoring(nullptr);
    UpdateInterpolationRegistration();
    UpdateMassDistribution();
    // Read back so that the field reports what the kit accepted and not merely what was asked for.
    m_IsKinematic = (m_Actor->getRigidBodyFlags() & physicskit::kRigidBodyKinematic) != 0;
    m_PoseSetDirectly = 0;
    if (!m_IsKinematic)
        WakeUp();
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // True when a bit that was set is being cleared. Going from 110 to 010 frees an axis and wakes
    // the body, while going from 010 to 110 only adds a restriction and lets it sleep.
    if (m_Constraints & ~constraints)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

// Compares with the applied mode and not the stored one, so AwakeAfterLoad can force a write by
// invalidating the applied value. Without an actor the mode is kept for Create to use.
void Rigidbody::SetCollisionDetectionMode(int mode)
{
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    m_Actor->setRigidBodyFlag(physicskit::kRigidBodyEnableCCD, mode != kCollisionDetectionDiscrete);
    Collider* colliders[kMaxColliders];
    const int count = CollectColliders(colliders, kMaxColliders);
    for (int i = 0; i < count; ++i)
        colliders[i]->SetCollisionDetectionMode(mode);
}

// Works without an actor too: CollectColliders then returns 0 and the value is just remembered.
void Rigidbody::SetDetectCollisions(bool value)
{
    if (value == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = value;
    Collider* colliders[kMaxColliders];
    const int count = CollectColliders(colliders, kMaxColliders);
    for (int i = 0; i < count; ++i)
        colliders[i]->SetCollisionsDisabled(!value);
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = (uint8_t)mode;
    UpdateInterpolationRegistration();
}

// [SECTION] Motion
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    // Velocity has no field of its own. Without an actor the call has no effect, and the getter
    // reports zero. Components on frozen axes are dropped before they reach the kit.
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ZeroFrozen(velocity, m_Constraints, kFreezePositionX), true);
}

Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? m_Actor->getLinearVelocity() : Vector3f(0, 0, 0); }

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ZeroFrozen(velocity, m_Constraints, kFreezeRotationX), true);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getAngularVelocity() : Vector3f(0, 0, 0);
}

Vector3f Rigidbody::GetCenterOfMass() const { return m_Actor != nullptr ? m_Actor->getCMassLocalPose().p : Vector3f(0, 0, 0); }

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    // Cleared before UpdateMassDistribution, which would otherwise replace the given centre with a
    // computed one.
    m_CenterOfMassAutomatic = false;
    if (m_Actor == nullptr)
        return;
    // The new centre must be on the actor first, because UpdateMassDistribution reads it from
    // there and computes automatic inertia about it.
    m_Actor->setCMassLocalPose(physicskit::Pose(centre, m_Actor->getCMassLocalPose().q));
    UpdateMassDistribution();
    // Called here as well because UpdateMassDistribution returns before its own call when the body
    // is kinematic or both mass properties are manual.
    UpdateVehicleSprungMasses();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_InertiaTensorAutomatic = false;
    // All three components have to pass, and a NaN fails too. Otherwise the actor keeps its
    // present tensor and an error is logged.
    if (tensor.x > kSinglePrecisionEpsilon && tensor.y > kSinglePrecisionEpsilon && tensor.z > kSinglePrecisionEpsilon)
    {
        if (m_Actor != nullptr)
            m_Actor->setMassSpaceInertiaTensor(tensor);
    }
    else
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_InertiaTensorAutomatic = false;
    // Changes only the orientation of the mass frame; the centre of mass stays where it is.
    if (m_Actor != nullptr)
        m_Actor->setCMassLocalPose(physicskit::Pose(m_Actor->getCMassLocalPose().p, rotation));
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // A force of exactly zero stops here as well, so it does not disturb a sleeping body.
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || force == Vector3f(0, 0, 0))
        return;
    Vector3f f = force;
    physicskit::ForceMode kitMode;
    ConvertForce(f, mode, m_Mass, kitMode);
    m_Actor->addForce(f, kitMode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || force == Vector3f(0, 0, 0))
        return;
    Vector3f f = force;
    physicskit::ForceMode kitMode;
    ConvertForce(f, mode, m_Mass, kitMode);
    // Applied at the centre of mass, so that the force pushes the body without also turning it.
    physicskit::RigidBodyExt::addLocalForceAtLocalPos(*m_Actor, f, m_Actor->getCMassLocalPose().p, kitMode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr || !m_InScene || m_IsKinematic || torque == Vector3f(0, 0, 0))
        return;
    m_Actor->addTorque(torque, KitForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor == nullptr)
        return;
    // Turns the torque from the body's axes into world axes. AddTorque then makes the remaining
    // checks.
    AddTorque(m_Actor->getGlobalPose().Rotate(torque), mode);
}

// For a kinematic body this sets where the next step should carry it; a dynamic body is placed at
// once.
void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        if (!m_InScene)
            return;
        physicskit::Pose target;
        // Keeps the rotation of a target that is already waiting, so MovePosition followed by
        // MoveRotation before a step gives both. Without a waiting target the present rotation is
        // used.
        const Quaternionf rotation = m_Actor->getKinematicTarget(target) ? target.q : m_Actor->getGlobalPose().q;
        m_Actor->setKinematicTarget(physicskit::Pose(position, rotation));
        m_PoseSetDirectly = 0;
        return;
    }
    m_Actor->setGlobalPose(physicskit::Pose(position, m_Actor->getGlobalPose().q), true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    // Checked before the actor, so a bad quaternion is reported even when the body has none.
    if (!IsUnitQuaternion(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        if (!m_InScene)
            return;
        physicskit::Pose target;
        // The counterpart of MovePosition: the position of a waiting target survives, and only the
        // rotation is replaced.
        const Vector3f position = m_Actor->getKinematicTarget(target) ? target.p : m_Actor->getGlobalPose().p;
        m_Actor->setKinematicTarget(physicskit::Pose(position, rotation));
        m_PoseSetDirectly = 0;
        return;
    }
    m_Actor->setGlobalPose(physicskit::Pose(m_Actor->getGlobalPose().p, rotation), true);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        // Both target and pose are set. If only the pose were written, a target left from an
        // earlier call could pull the body away again. Outside the scene MovePosition does nothing
        // and the pose alone is written.
        MovePosition(position);
        m_Actor->setGlobalPose(physicskit::Pose(position, m_Actor->getGlobalPose().q), true);
        return;
    }
    // The body jumps here instead of moving through a step, so its interpolation entry is flagged
    // as disabled before the new pose is written.
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
    m_Actor->setGlobalPose(physicskit::Pose(position, m_Actor->getGlobalPose().q), true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!IsUnitQuaternion(rotation))
    {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    if (m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        MoveRotation(rotation);
        m_Actor->setGlobalPose(physicskit::Pose(m_Actor->getGlobalPose().p, rotation), true);
        return;
    }
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
    m_Actor->setGlobalPose(physicskit::Pose(m_Actor->getGlobalPose().p, rotation), true);
}

// Unlike SetPosition and SetRotation this writes the pose in one go, passes false for the wake
// argument and leaves the interpolation entry alone.
void Rigidbody::PlaceActorAtTransform()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f tp;
    Quaternionf tq;
    GetGameObject().QueryTransform()->GetPositionAndRotation(tp, tq);
    const physicskit::Pose pose(tp, tq);
    m_Actor->setGlobalPose(pose, false);
    if (m_IsKinematic && m_InScene)
        m_Actor->setKinematicTarget(pose);
}

void Rigidbody::WakeUp()
{
    // Skips bodies that cannot be asleep in a useful sense: kinematic ones and those outside the
    // scene.
    if (m_Actor != nullptr && !m_IsKinematic && m_InScene && m_Actor->isSleeping())
        m_Actor->wakeUp();
}

// A body without an actor reports that it sleeps, so callers can treat it as one that does not
// move.
bool Rigidbody::IsSleeping() const { return m_Actor == nullptr || m_Actor->isSleeping(); }

Vector3f Rigidbody::GetPosition() const { return m_Actor != nullptr ? m_Actor->getGlobalPose().p : Vector3f(0, 0, 0); }

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? m_Actor->getGlobalPose().q : Quaternionf(0, 0, 0, 1);
}

void Rigidbody::GetState(PhysicsBodyState& state) const
{
    state.position = GetPosition();
    state.rotation = GetRotation();
    state.velocity = GetVelocity();
    state.angularVelocity = GetAngularVelocity();
}

void Rigidbody::SetState(const PhysicsBodyState& state)
{
    // Each of the two pose calls keeps the other half from the actor, so together they give the
    // full stored pose. Velocities on frozen axes are dropped, and a state read back can therefore
    // differ from the one passed in.
    SetPosition(state.position);
    SetRotation(state.rotation);
    SetVelocity(state.velocity);
    SetAngularVelocity(state.angularVelocity);
}

// [SECTION] Transform moves
void Rigidbody::TransformChanged(int changeMask)
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // The write-back moves transforms with the collider messages off: nothing to take back.
    if (!m_IsKinematic && manager != nullptr && !manager->GetColliderMessagesEnabled() && !m_Actor->isSleeping())
        return;
    const bool position = (changeMask & kPositionChanged) != 0;
    const bool rotation = (changeMask & kRotationChanged) != 0;
    const bool scale = (changeMask & kScaleChanged) != 0;
    if (!position && !rotation && !scale)
        return;
    Vector3f tp;
    Quaternionf tq;
    GetGameObject().QueryTransform()->GetPositionAndRotation(tp, tq);
    const physicskit::Pose current = m_Actor->getGlobalPose();
    physicskit::Pose pose;
    // Only the changed half is taken from the transform, because the actor may have moved on since
    // the transform was last written. If the actor is at height 4.9, the transform at 5 and only
    // the rotation changed, the body turns and stays at 4.9. A scale change takes the whole pose.
    if ((position && rotation) || scale)
        pose = physicskit::Pose(tp, tq);
    else if (rotation)
        pose = physicskit::Pose(current.p, tq);
    else
        pose = physicskit::Pose(tp, current.q);
    if (!m_IsKinematic)
    {
        m_Actor->setGlobalPose(pose, true);
        if (m_InterpolationInfo != nullptr)
            m_InterpolationInfo->disabled = 1;
        return;
    }
    // With the target-only bit set the body stays where it is and travels to the new place in the
    // next step.
    if (!(changeMask & kRigidbodyTargetOnly))
        m_Actor->setGlobalPose(pose, true);
    if (m_InScene)
    {
        physicskit::Pose target;
        // Starts from a waiting target so that the unchanged half of it is not lost. The fallback
        // is the pose read before the write above, not the new one.
        if (!m_Actor->getKinematicTarget(target))
            target = current;
        if ((position && rotation) || scale)
            target = pose;
        else if (rotation)
            target.q = pose.q;
        else
            target.p = pose.p;
        m_Actor->setKinematicTarget(target);
    }
    // Records that the pose came from the transform. MovePosition and MoveRotation clear it when
    // they set a target themselves.
    m_PoseSetDirectly |= 1;
}

void Rigidbody::AnimatorMove(RootMotionData& motion)
{
    // didApply is set at the end, so a motion that has already been used is not added a second
    // time.
    if (motion.didApply || m_Actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetPosition(m_Actor->getGlobalPose().p + motion.deltaPosition);
        SetRotation(motion.targetRotation);
    }
    else
    {
        // In the body's frame: the horizontal axes follow the motion, the up axis blends the
        // body's own fall with it by the gravity weight.
        const physicskit::Pose frame(Vector3f(0, 0, 0), m_Actor->getGlobalPose().q);
        const TimeManager* time = GetTimeManagerIfExists();
        const float inverseStep = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
        // Turns a distance per step into a speed. A move of 0.1 with an inverse step of 50 asks
        // for 5 units per second. Without a time manager the factor is 0 and the animation asks
        // for no movement.
        const Vector3f wanted = frame.RotateInverse(motion.deltaPosition) * inverseStep;
        const Vector3f current = frame.RotateInverse(m_Actor->getLinearVelocity());
        const float weight = motion.gravityWeight;
        // With a weight of 0.25, a fall of -4 and no wanted vertical motion, the up axis gets 0.25
        // x -4 + 0.75 x 0 = -1. A weight of 1 leaves the fall untouched, and 0 follows the
        // animation alone.
        const Vector3f local(wanted.x, weight * current.y + (1.0f - weight) * wanted.y, wanted.z);
        if (!(m_Actor->getActorFlags() & physicskit::kActorDisableGravity))
            if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
                AddForce(manager->GetGravity() * -(1.0f - weight), kPhysicsForce);
        SetVelocity(frame.Rotate(local));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = 1;
}

// [SECTION] Messages and registrations
void Rigidbody::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // Create calls this too after adding a new actor, so that its shapes carry the report bits of
    // the messages in use.
    ApplyReportBits(mask);
}

void Rigidbody::ApplyReportBits(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    const uint32_t bits = Collider::ContactReportBitsFor(mask);
    // Pairs that are already being tracked would not enter again, so they are handed to the stay
    // handling as soon as someone listens for it.
    if (mask & RigidbodyMessageBit(EngineMessages::OnTriggerStay))
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->CopyTrackedPairsToStay(*this);
    physicskit::Shape* shapes[8];
    const uint32_t total = m_Actor->getNbShapes();
    for (uint32_t start = 0; start < total;)
    {
        const uint32_t n = m_Actor->getShapes(shapes, 8, start);
        if (n == 0)
            break;
        for (uint32_t i = 0; i < n; ++i)
        {
            physicskit::FilterData data = shapes[i]->getSimulationFilterData();
            // Replaces the report bits and keeps the layer bits, which share the same word.
            data.word0 = bits | (data.word0 & kFilterLayerMask);
            shapes[i]->setSimulationFilterData(data);
        }
        start += n;
    }
}

// Keeps the interpolation entry in line with three conditions: a mode other than none, a body in
// the scene and a living manager. The body owns the entry, creates it at most once and deletes it
// as soon as a condition fails. Call it after changing the mode or m_InScene.
void Rigidbody::UpdateInterpolationRegistration()
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (m_Interpolate != kInterpolateNone && m_InScene && manager != nullptr)
    {
        if (m_InterpolationInfo == nullptr)
        {
            m_InterpolationInfo = MORVA_NEW(RigidbodyInterpolationInfo, kMemPhysics)();
            m_InterpolationInfo->rigidbody = this;
            manager->GetInterpolationList().push_back(*m_InterpolationInfo);
        }
        return;
    }
    if (m_InterpolationInfo != nullptr)
    {
        MORVA_DELETE(m_InterpolationInfo, kMemPhysics);
        m_InterpolationInfo = nullptr;
    }
}

void Rigidbody::UpdateDepthRegistration()
{
    // A body that stays registered is reported once, not on every awake.
    const bool wasRegistered = m_DepthNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (!m_InScene || manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    int depth = GetGameObject().QueryTransform()->GetDepth();
    // Depths from the last list's index upward all share that list, so the index stays in range.
    // Order by depth is then no longer kept among those bodies, which is what the message reports.
    if (depth >= PhysicsManager::kDepthListCount - 1)
    {
        if (!wasRegistered)
            ErrorStringObject("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
                              GetInstanceID());
        depth = PhysicsManager::kDepthListCount - 1;
    }
    manager->GetDepthList(depth).push_back(m_DepthNode);
}
