// Rigidbody2D: the library body and its constraints, the mass rule, the field setters,
// forces and MoveRotation, the transform and root-motion handlers, and the transfer.

#include "Runtime/Physics2D/Rigidbody2D.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/RootMotionData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Contacts/CollisionListener2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

// Binds one component to one library body: fields hold the wanted settings, and the methods push
// them into the body when there is one and the world is not locked. CreateBody builds the body
// from the fields and DestroyBody tears it down. A change of type, mass or constraints ends in
// ApplyMassData and UpdateConstraints, in that order, because the library resets the mass on its
// own and the constraint joints are anchored at the mass centre. MoveRotation borrows the angular
// velocity and damping, and m_PoseState keeps what is needed to give them back. Transform changes
// and root motion arrive as messages registered in InitializeClass.
MORVA_ATTACH_CLASS_WITH_HOOKS(Rigidbody2D, 50, &Rigidbody2D::InitializeClass, nullptr, nullptr);

namespace
{
    // Keeps the mass of a dynamic body positive: the library would silently turn a mass of zero
    // into 1.
    constexpr float kBodyMinimumMass = 0.0001f;
    constexpr float kBodyMaximumValue = 1000000.0f;
    // Floor for the inertia about the centre of mass, where subtracting the offset term may leave
    // zero or a small negative number.
    constexpr float kBodyMinimumInertia = 1.1920929e-7f;
    constexpr float kBodyDegreesToRadians = 0.017453292f;
    constexpr float kBodyRadiansToDegrees = 57.29578f;
    constexpr float kBodyGravityScaleTolerance = 0.000001f;
    constexpr float kBodyMoveTolerance = 0.0001f;
    constexpr float kBodyDefaultMass = 1.0f;
    constexpr float kBodyDefaultAngularDrag = 0.05f;
    constexpr float kBodyDefaultGravityScale = 1.0f;
    // The transfer's meta flags of m_BodyType and m_Constraints.
    constexpr int kBodyTypeMetaFlags = kDontAnimate;
    constexpr int kConstraintsMetaFlags = kBitMaskField;
    constexpr int kRigidbodyVersion = 4;
    // AwakeAfterLoad's mode bits.
    enum : int
    {
        // These three bits are tested together: a body made in such a load has taken its settings
        // from the fields in CreateBody, so AwakeAfterLoad need not push them again.
        kBodyAwakeLoadedFromFile = 1,
        kBodyAwakeLoadedThreaded = 2,
        kBodyAwakeCreatedByCode = 4,
        kBodyAwakeActivated = 8,
        kBodyAwakeAnimated = 16,
    };

    // Expanded form of q * v * conjugate(q), valid for unit quaternions only. A quarter turn about
    // z, q = (0, 0, 0.7071, 0.7071), with v = (1, 0, 0) gives t = (0, 1.4142, 0) and the result
    // (0, 1, 0).
    Vector3f RotateByQuaternion(const Quaternionf& q, const Vector3f& v)
    {
        const Vector3f u(q.x, q.y, q.z);
        const Vector3f t = 2.0f * Cross(u, v);
        return v + q.w * t + Cross(u, t);
    }

    // Into [low, high]; a value that is no number takes the fallback.
    float ClampBodyValue(float value, float low, float high, float fallback)
    {
        // The test must come first: both comparisons below are false for NaN, so it would pass
        // through unclamped. Infinities need no test and end at low or high.
        if (isnan(value))
            return fallback;
        return value < low ? low : (value > high ? high : value);
    }

    b2BodyType ToLibraryBodyType(int32_t type)
    {
        return type == kRigidbodyDynamic ? b2_dynamicBody : type == kRigidbodyKinematic ? b2_kinematicBody : b2_staticBody;
    }

    bool IsFiniteVector(const b2Vec2& v)
    {
        return isfinite(v.x) && isfinite(v.y);
    }

    // Null when the physics state is absent; callers then leave the library alone, since the
    // bodies went with the world.
    b2World* GetPhysics2DWorld()
    {
        Physics2DState* state = Physics2DState::Get();
        return state != nullptr ? state->GetWorld() : nullptr;
    }

    // Outside play the contact manager looks for the contacts a change made at once.
    void FindNewContactsOutsidePlay(b2World& world)
    {
        // The library hands out its contact manager as const, hence the cast. In play the next
        // world step looks for the new pairs itself.
        if (!IsWorldPlaying())
            const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
    }

    void OnRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
    {
        static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data.GetData<int>());
    }

    // The library's contact update skips a pair in which no body is awake, so a sleeping body has
    // to be woken for a layer change to show. For a static body the call ends in PutToSleep
    // instead.
    void OnRigidbodyLayersChanged(Object* receiver, int, MessageData&)
    {
        static_cast<Rigidbody2D*>(receiver)->SetSleeping(false);
    }

    void OnRigidbodyAnimatorMove(Object* receiver, int, MessageData& data)
    {
        if (RootMotionData* motion = data.GetData<RootMotionData*>())
            static_cast<Rigidbody2D*>(receiver)->ApplyRootMotion(*motion);
    }
}

// [SECTION] Plane angles
float RotationToPlaneAngle(const Quaternionf& rotation)
{
    // q and -q are the same rotation; turning w positive keeps the result within half a turn
    // either way. For a quarter turn stored as z = w = -0.7071 the sign gives 2 * atan2(0.7071,
    // 0.7071) = 1.5708, where the raw values would give -4.7124, a full turn off.
    const float sign = rotation.w < 0.0f ? -1.0f : 1.0f;
    return 2.0f * atan2f(rotation.z * sign, rotation.w * sign);
}

Quaternionf TwistRotationToAngle(const Quaternionf& rotation, float angle)
{
    // Without tilt the result is the turn itself (the write-back's common case).
    if (rotation.x == 0.0f && rotation.y == 0.0f)
        return Quaternionf(0.0f, 0.0f, sinf(angle * 0.5f), cosf(angle * 0.5f));
    // Splits off the turn about z and replaces it while the tilt in x and y stays. phi is half the
    // present plane angle, so turning by delta on the left brings the half angle to phi + delta =
    // angle / 2. With angle 1.5708 and phi 0.2, delta is 0.5854. The result read back through
    // RotationToPlaneAngle is the angle asked for, up to full turns.
    const Quaternionf q = rotation.w < 0.0f ? -rotation : rotation;
    const float phi = atan2f(q.z, q.w);
    const float delta = angle * 0.5f - phi;
    return Quaternionf(0.0f, 0.0f, sinf(delta), cosf(delta)) * q;
}

float Rigidbody2D::PlaneAngle(const Quaternionf& rotation)
{
    return RotationToPlaneAngle(rotation);
}

// [SECTION] The pose state
void Rigidbody2DPoseState::RestoreAngularVelocity(Rigidbody2D& rigidbody)
{
    // Undoes what MoveRotation set on the body. The flag is cleared before the body is looked at,
    // so a saved velocity is dropped, not carried over to a later body.
    if (angularVelocitySaved == 0)
        return;
    angularVelocitySaved = 0;
    b2Body* body = rigidbody.m_Body;
    if (body == nullptr)
        return;
    // A static body or one with frozen rotation gets no velocity back, but the damping is restored
    // in either case because MoveRotation set it to zero regardless.
    if (rigidbody.CanRotate())
        body->SetAngularVelocity(savedAngularVelocity);
    body->SetAngularDamping(rigidbody.m_AngularDrag);
}

// [SECTION] Construction and class hooks
Rigidbody2D::Rigidbody2D(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_BodyType(kRigidbodyDynamic), m_Simulated(true), m_UseFullKinematicContacts(false),
      m_UseAutoMass(false), m_Mass(kBodyDefaultMass), m_LinearDrag(0.0f), m_AngularDrag(kBodyDefaultAngularDrag),
      m_GravityScale(kBodyDefaultGravityScale), m_Interpolate(kRigidbodyInterpolateNone),
      m_SleepingMode(kRigidbodyStartAwake), m_CollisionDetection(kCollisionDetectionDiscrete), m_Constraints(0),
      m_Body(nullptr), m_ConstraintJoints{nullptr, nullptr}, m_DepthLink(this), m_PoseState(this)
{
}

Rigidbody2D::~Rigidbody2D() {}

void Rigidbody2D::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*TypeOf<Rigidbody2D>(), EngineMessages::OnTransformChanged,
                                    &OnRigidbodyTransformChanged, TypeOf<int>());
    // No payload type is given because the handler ignores the message data.
    handler.RegisterMessageCallback(*TypeOf<Rigidbody2D>(), EngineMessages::OnLayersChanged, &OnRigidbodyLayersChanged,
                                    nullptr);
    handler.RegisterMessageCallback(*TypeOf<Rigidbody2D>(), EngineMessages::OnAnimatorMoveBuiltin,
                                    &OnRigidbodyAnimatorMove, EngineMessages::OnAnimatorMoveBuiltin.parameterType);
}

// [SECTION] Object and component overrides
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_BodyType = kRigidbodyDynamic;
    m_Simulated = true;
    m_UseFullKinematicContacts = false;
    m_UseAutoMass = false;
    m_Mass = kBodyDefaultMass;
    m_LinearDrag = 0.0f;
    m_AngularDrag = kBodyDefaultAngularDrag;
    m_GravityScale = kBodyDefaultGravityScale;
    m_Material = nullptr;
    m_Interpolate = kRigidbodyInterpolateNone;
    m_SleepingMode = kRigidbodyStartAwake;
    m_CollisionDetection = kCollisionDetectionDiscrete;
    m_Constraints = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored enum values are used as they are later on, so one outside its range falls back to the
    // default. Numbers are clamped to the same limits the setters use, but NaN goes to the default
    // here, as there is no earlier value worth keeping.
    if (m_BodyType < 0 || m_BodyType >= kRigidbodyTypeCount)
        m_BodyType = kRigidbodyDynamic;
    m_Mass = ClampBodyValue(m_Mass, kBodyMinimumMass, kBodyMaximumValue, kBodyDefaultMass);
    m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, kBodyMaximumValue, 0.0f);
    m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, kBodyMaximumValue, kBodyDefaultAngularDrag);
    m_GravityScale = ClampBodyValue(m_GravityScale, -kBodyMaximumValue, kBodyMaximumValue, kBodyDefaultGravityScale);
    if (m_Interpolate < 0 || m_Interpolate >= kRigidbodyInterpolationCount)
        m_Interpolate = kRigidbodyInterpolateNone;
    if (m_SleepingMode < 0 || m_SleepingMode >= kRigidbodySleepModeCount)
        m_SleepingMode = kRigidbodyStartAwake;
    if (m_CollisionDetection < 0 || m_CollisionDetection >= kCollisionDetectionModeCount)
        m_CollisionDetection = kCollisionDetectionDiscrete;
}

// Brings the body in line with the fields. An active object gets a body first; then, unless this
// is a load or a creation by code, each setting is pushed again because the fields may have been
// written directly, without the setters.
void Rigidbody2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Body == nullptr)
        CreateBody();

    if ((mode & (kBodyAwakeLoadedFromFile | kBodyAwakeLoadedThreaded | kBodyAwakeCreatedByCode)) == 0)
    {
        b2World* world = GetPhysics2DWorld();
        // The library asserts when a body is enabled or disabled while the world is locked.
        if (m_Body != nullptr && world != nullptr && !world->IsLocked())
            m_Body->SetEnabled(m_Simulated);
        // Forced, because the field already holds the new type and a plain call would see no
        // change. It comes before the mass, since changing the type makes the library recompute
        // mass data.
        SetBodyType((RigidbodyType2D)m_BodyType, true);
        if (m_UseAutoMass)
            RecalculateMass();
        else
            SetMass(m_Mass);
        m_LinearDrag = ClampBodyValue(m_LinearDrag, 0.0f, kBodyMaximumValue, 0.0f);
        m_AngularDrag = ClampBodyValue(m_AngularDrag, 0.0f, kBodyMaximumValue, kBodyDefaultAngularDrag);
        if (m_Body != nullptr)
        {
            m_Body->SetLinearDamping(m_LinearDrag);
            // While a MoveRotation is pending the damping must stay zero; RestoreAngularVelocity
            // later applies m_AngularDrag, which already has the new value.
            if (m_PoseState.angularVelocitySaved == 0)
                m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        m_PoseState.ResetPoses();
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == kCollisionDetectionContinuous);
        SetSleepMode((RigidbodySleepMode2D)m_SleepingMode);
        // A body that never sleeps is woken on each such pass. For the other modes only an
        // activation decides between asleep and awake, so an ordinary field change does not
        // disturb the present sleep state.
        if (m_SleepingMode == kRigidbodyNeverSleep)
            WakeUp();
        else if ((mode & kBodyAwakeActivated) != 0)
        {
            if (m_SleepingMode == kRigidbodyStartAsleep)
                PutToSleep();
            else
                WakeUp();
        }
    }
    if ((mode & kBodyAwakeCreatedByCode) != 0 && gameObject != nullptr && m_Body != nullptr)
    {
        // The colliders already there move onto the new body.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        CollectColliders(*gameObject, colliders);
        for (Collider2D* collider : colliders)
            if (collider->GetEnabled())
                collider->AttachToRigidbody(*this);
    }
    // Runs last, when the colliders are on their final body: the material reaches their fixtures
    // and the contact filtering is redone.
    if (mode == 0 || (mode & (kBodyAwakeCreatedByCode | kBodyAwakeAnimated)) != 0)
    {
        SetMaterial(m_Material);
        RefreshColliders();
    }
}

void Rigidbody2D::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Without a world the body went with it: nothing of it may be read.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr && m_Body->GetFixtureList() != nullptr)
    {
        // The colliders move to an ancestor's body or the ground while the object stays;
        // otherwise their shapes go, with exit messages unless the object is going.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        GameObject* gameObject = GetGameObjectPtr();
        const bool stays = gameObject != nullptr && gameObject->IsActiveInHierarchy();
        for (Collider2D* collider : colliders)
        {
            if (stays)
                collider->RecreateShapes(this);
            else
                collider->DestroyShapes(kColliderDestroyDeactivation, operation != kDeactivateWillDestroyGameObject);
        }
    }
    // Joints go before the body, while their components can still be told; the library would
    // otherwise delete them together with the body in DestroyBody.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr)
        DestroyJointsOnBody2D(*m_Body, operation != kDeactivateNormal);
    DestroyBody();
}

void Rigidbody2D::CleanupBeforeDestroy()
{
    DestroyBody();
    Super::CleanupBeforeDestroy();
}

// Takes the body down in a fixed order: colliders' shapes, ownerless shapes, constraint joints,
// other joints, then the body itself. Does nothing when there is no body, so Deactivate followed
// by CleanupBeforeDestroy is harmless.
void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world != nullptr && world->IsLocked())
        return;
    if (world != nullptr)
    {
        // Colliders still on the body let their shapes go first; shapes nobody owns go with it.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        for (Collider2D* collider : colliders)
            collider->DestroyShapes(kColliderDestroyDeactivation, false);
        for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr;)
        {
            // The successor is read before the shape is destroyed, because that frees the fixture.
            // With a list A1, A2, B, where A1 is the primary fixture of a shape that also owns A2,
            // next moves past A2 to B before both are gone. Fixtures that are not primary are
            // passed over until their primary one comes up.
            b2Fixture* next = fixture->GetNext();
            PhysicsShape2D* shape = GetShapeOfPrimaryFixture(*fixture);
            if (shape != nullptr)
            {
                // A shape's other fixtures may be the next one: continue after all of them.
                while (next != nullptr && GetShapeOfFixture(*next) == shape)
                    next = next->GetNext();
                DestroyShape2D(shape);
            }
            fixture = next;
        }
        // Removes the constraint joints through their own pointers; having no user data, they
        // cannot be traced to a component as the joints destroyed next can.
        UpdateConstraints(true);
        // The world would take the joints with the body, behind their components' backs.
        DestroyJointsOnBody2D(*m_Body, false);
        world->DestroyBody(m_Body);
        FindNewContactsOutsidePlay(*world);
    }
    // Without a world, the world went first and took the body and its joints with it.
    m_Body = nullptr;
    // The joints are gone by now in either case, so the pointers must not outlive them: a later
    // UpdateConstraints would destroy them a second time.
    m_ConstraintJoints[0] = m_ConstraintJoints[1] = nullptr;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->UnregisterBody(*this);
}

// [SECTION] Fields
void Rigidbody2D::SetConstraints(int32_t constraints)
{
    // The field is stored even without a body and is then read by CreateBody. With a dynamic body,
    // RecalculateMass goes on to UpdateConstraints, which applies the rotation freeze and rebuilds
    // the joints.
    m_Constraints = constraints;
    if (m_Body != nullptr)
        RecalculateMass();
}

PhysicsMaterial2D* Rigidbody2D::GetMaterial() const
{
    return m_Material;
}

Transform* Rigidbody2D::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool Rigidbody2D::CanRotate() const
{
    // Asks the library body, not the fields, so the answer holds for the state the body is really
    // in, even if m_BodyType was changed while the world was locked.
    return m_Body != nullptr && m_Body->GetType() != b2_staticBody && !m_Body->IsFixedRotation();
}

// [SECTION] The body
void Rigidbody2D::CreateBody()
{
    // Bodies cannot be created while the world is locked, as it is during a step. The call then
    // leaves m_Body null, and a later AwakeAfterLoad on the active object tries again.
    b2World* world = GetPhysics2DWorld();
    if (m_Body != nullptr || world == nullptr || world->IsLocked())
        return;
    b2BodyDef def;
    def.type = ToLibraryBodyType(m_BodyType);
    def.linearDamping = ClampBodyValue(m_LinearDrag, 0.0f, kBodyMaximumValue, 0.0f);
    def.angularDamping = ClampBodyValue(m_AngularDrag, 0.0f, kBodyMaximumValue, kBodyDefaultAngularDrag);
    def.gravityScale = m_GravityScale;
    def.fixedRotation = (m_Constraints & kRigidbodyFreezeRotation) != 0;
    def.bullet = m_CollisionDetection == kCollisionDetectionContinuous;
    def.enabled = m_Simulated;
    // The way back from a library body to its component.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // A static body is kept asleep whatever the sleep mode says, the same rule that WakeUp
    // follows.
    if (def.type == b2_staticBody)
    {
        def.allowSleep = true;
        def.awake = false;
    }
    else
    {
        def.allowSleep = m_SleepingMode != kRigidbodyNeverSleep;
        def.awake = m_SleepingMode != kRigidbodyStartAsleep;
    }
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransformPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        // Seeds the last written pose, which OnTransformChanged compares against when
        // interpolation is on.
        m_PoseState.written.position = position;
        m_PoseState.written.rotation = rotation;
        // The library refuses a body placed at no number.
        const b2Vec2 at(position.x, position.y);
        // With a position or angle that is not finite the definition keeps its defaults, so the
        // body starts at the origin with angle 0.
        const float angle = PlaneAngle(rotation);
        if (IsFiniteVector(at) && isfinite(angle))
        {
            def.position = at;
            def.angle = angle;
        }
    }
    m_Body = world->CreateBody(&def);
    // Needs m_Body set and adds the constraint joints too. With no fixtures yet, a dynamic body
    // gets m_Mass, a centre at its origin and, unless rotation is frozen, an inertia of 1.
    RecalculateMass();
    m_PoseState.ResetPoses();
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RegisterBody(*this);
}

// Sums mass, centre and inertia over the shapes and gives the body the result scaled to m_Mass.
// Shapes of mass 2 at x = 1 and x = 3 give a total of 4 and a centre at x = 2. With an inertia sum
// of 21 about the origin, the part about the centre is 21 - 4 * 4 = 5; for m_Mass 8 it doubles to
// 10, and the library is handed 10 + 8 * 4 = 42.
void Rigidbody2D::ApplyMassData()
{
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_dynamicBody)
    {
        // The library's own rule is enough here: static and kinematic bodies have zero mass.
        m_Body->ResetMassData();
        return;
    }
    float total = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    float inertia = 0.0f;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        // Going by primary fixtures counts a shape with several fixtures once. Sensors and shapes
        // of zero density add nothing to mass, centre or inertia.
        const PhysicsShape2D* shape = GetShapeOfPrimaryFixture(*fixture);
        if (shape == nullptr || shape->IsSensor() || shape->GetDensity() == 0.0f)
            continue;
        const ShapeMass2D& mass = shape->GetMass();
        total += mass.mass;
        weighted += mass.mass * mass.center;
        inertia += mass.inertia;
    }
    b2Vec2 center(0.0f, 0.0f);
    if (total > 0.0f)
        center = (1.0f / total) * weighted;
    else
        total = 1.0f;
    // With auto mass the shapes decide and the field is overwritten, giving 1 when no shape
    // counted. Otherwise m_Mass stands and the shapes only decide how it is spread.
    if (m_UseAutoMass)
    {
        total = ClampBodyValue(total, kBodyMinimumMass, kBodyMaximumValue, kBodyDefaultMass);
        m_Mass = total;
    }

    b2MassData data;
    data.mass = m_Mass;
    data.center = center;
    // An inertia of zero means the body does not turn at all, which is what a frozen rotation
    // needs.
    data.I = 0.0f;
    if ((m_Constraints & kRigidbodyFreezeRotation) == 0)
    {
        float central = 1.0f;
        if (inertia > 0.0f)
        {
            // Parallel axis rule: the shapes' sum is about the body origin, so the centre's share
            // is taken off, then the rest is scaled from the shapes' mass to the body's.
            central = inertia - total * b2Dot(center, center);
            central = central > kBodyMinimumInertia ? central : kBodyMinimumInertia;
            central *= m_Mass / total;
        }
        // The library takes the inertia about the body origin and asserts that moving it
        // back to the centre leaves it positive: the sum must survive the rounding.
        const float shift = m_Mass * b2Dot(center, center);
        // Far from the origin a small central part is lost in the sum. With a shift of 32, adding
        // 1.2e-7 rounds back to 32 and the difference is 0; one step of nextafterf gives about
        // 32.000004, which leaves a positive rest. The loop is bounded, and if it fails the
        // inertia becomes 0.
        float aboutOrigin = central + shift;
        for (int i = 0; i < 64 && !(aboutOrigin - shift > 0.0f); ++i)
            aboutOrigin = nextafterf(aboutOrigin, INFINITY);
        data.I = aboutOrigin - shift > 0.0f ? aboutOrigin : 0.0f;
    }
    m_Body->SetMassData(&data);
}

void Rigidbody2D::RecalculateMass()
{
    if (m_Body == nullptr)
        return;
    ApplyMassData();
    // Changed mass data may move the centre of mass, through which the constraint joints run, so
    // they are rebuilt after it.
    if (m_Body->GetType() == b2_dynamicBody)
        UpdateConstraints(false);
}

void Rigidbody2D::UpdateConstraints(bool removeOnly)
{
    Physics2DState* state = Physics2DState::Get();
    b2World* world = state != nullptr ? state->GetWorld() : nullptr;
    if (m_Body == nullptr || world == nullptr || world->IsLocked())
        return;
    const bool freezeRotation = (m_Constraints & kRigidbodyFreezeRotation) != 0;
    // Only done on a real change. ApplyMassData must follow, otherwise the body would keep the
    // mass the library works out from its fixtures.
    if (m_Body->IsFixedRotation() != freezeRotation)
    {
        // The library resets the mass there.
        m_Body->SetFixedRotation(freezeRotation);
        ApplyMassData();
    }
    // Old joints are dropped even if the same bits are still set: they hold the line through the
    // former centre and would pull a moved body back to it.
    for (b2Joint*& joint : m_ConstraintJoints)
    {
        if (joint != nullptr)
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    FindNewContactsOutsidePlay(*world);
    if (removeOnly || m_BodyType == kRigidbodyStatic)
        return;
    const int32_t bits[2] = {kRigidbodyFreezePositionX, kRigidbodyFreezePositionY};
    // The axis is the direction left free, not the frozen one: freezing x lets the body slide
    // along (0, 1). With both bits set the two joints pin the centre, and the body can still turn
    // unless rotation is frozen as well.
    const b2Vec2 axes[2] = {b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        if ((m_Constraints & bits[i]) == 0)
            continue;
        // A wheel without spring holds the body on a line along the axis through its centre.
        b2WheelJointDef def;
        def.Initialize(state->GetGroundBody(), m_Body, m_Body->GetWorldCenter(), axes[i]);
        def.collideConnected = true;
        def.enableMotor = false;
        def.maxMotorTorque = 0.0f;
        def.motorSpeed = 0.0f;
        def.stiffness = 0.0f;
        def.damping = 0.0f;
        m_ConstraintJoints[i] = world->CreateJoint(&def);
    }
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type, bool force)
{
    const int32_t old = m_BodyType;
    // Stored before the checks, so without a body or in a locked world the field already holds the
    // new type while the library body keeps its old one. AddForce tests both for that reason.
    m_BodyType = type;
    b2World* world = GetPhysics2DWorld();
    if ((!force && type == old) || m_Body == nullptr || world == nullptr || world->IsLocked())
        return;
    {
        // The list is complete before shapes are recreated, since that changes the fixture list
        // GetAttachedColliders walks.
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        GetAttachedColliders(colliders);
        if (Physics2DManager* manager = GetPhysics2DManager())
            for (Collider2D* collider : colliders)
                manager->RecheckColliderCallbacks(collider);
        for (Collider2D* collider : colliders)
            collider->RecreateShapes(nullptr);
    }
    m_Body->SetType(ToLibraryBodyType(type));
    // The library reset the mass to its own there.
    ApplyMassData();
    if (type == kRigidbodyStatic)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    // From here on the new type and mass are in place. RestoreAngularVelocity asks CanRotate, so a
    // body that became static gets only its damping back, and the constraint joints use the new
    // centre.
    m_PoseState.ResetPoses();
    m_PoseState.RestoreAngularVelocity(*this);
    UpdateConstraints(false);
    RefreshColliders();
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        WarningStringObject("Mass cannot be set on the rigid-body when it is using auto-mass.", GetInstanceID());
        return;
    }
    // NaN keeps the present mass; 0 or a negative number becomes 0.0001.
    m_Mass = ClampBodyValue(mass, kBodyMinimumMass, kBodyMaximumValue, m_Mass);
    RecalculateMass();
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBodyValue(scale, -kBodyMaximumValue, kBodyMaximumValue, m_GravityScale);
    // Compares with the body's scale, not with the old field, so AwakeAfterLoad can pass the field
    // itself and still have a direct change applied.
    if (m_Body == nullptr || !(fabsf(m_GravityScale - m_Body->GetGravityScale()) > kBodyGravityScaleTolerance))
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body is not moved by gravity, so a new non-zero scale has to wake it. A scale of
    // 0 leaves it asleep.
    if (m_GravityScale != 0.0f)
        WakeUp();
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode)
{
    m_SleepingMode = mode;
    // Forbidding sleep also wakes the body in the library. Starting asleep has no effect here; it
    // counts in CreateBody and on activation.
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(mode != kRigidbodyNeverSleep);
}

void Rigidbody2D::SetSleeping(bool asleep)
{
    if (m_Body == nullptr)
        return;
    if (asleep)
        PutToSleep();
    else
        WakeUp();
}

void Rigidbody2D::WakeUp()
{
    if (m_Body == nullptr)
        return;
    // Static bodies are never kept awake. The awake test matters as well: waking an awake body
    // would restart its sleep timer, and frequent calls would keep it from falling asleep.
    if (m_Body->GetType() == b2_staticBody)
        PutToSleep();
    else if (!m_Body->IsAwake())
        m_Body->SetAwake(true);
}

void Rigidbody2D::PutToSleep()
{
    // Clears the awake flag, the sleep time, the velocities, force and torque.
    if (m_Body != nullptr)
        m_Body->SetAwake(false);
}

void Rigidbody2D::SetMaterial(PhysicsMaterial2D* material)
{
    m_Material = material;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->UpdateFixtureMaterial();
}

// Appends the distinct colliders of the body's fixtures and returns how many were added; entries
// already in the list stay untouched. Callers can then destroy or recreate shapes without walking
// a fixture list that changes under them.
size_t Rigidbody2D::GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const
{
    if (m_Body == nullptr)
        return 0;
    const size_t first = colliders.size();
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        Collider2D* collider = GetColliderOfFixture(fixture);
        if (collider == nullptr)
            continue;
        // Kept sorted by address from first on, without repeats.
        size_t at = first;
        while (at < colliders.size() && (uintptr_t)colliders[at] < (uintptr_t)collider)
            ++at;
        // A collider with several fixtures is met repeatedly: for addresses 0x20, 0x10, 0x20 the
        // list grows to 0x20, then 0x10, 0x20, and the third is skipped here.
        if (at < colliders.size() && colliders[at] == collider)
            continue;
        colliders.insert(colliders.begin() + at, collider);
    }
    return colliders.size() - first;
}

// Walks the object and its descendants depth first. An inactive object ends its branch, as nothing
// below it can be active in the hierarchy. Disabled colliders are included, so the caller has to
// test for them.
void Rigidbody2D::CollectColliders(GameObject& gameObject, dynamic_array<Collider2D*>& colliders)
{
    if (!gameObject.IsActiveInHierarchy())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<Collider2D>())
            colliders.push_back(static_cast<Collider2D*>(component));
    }
    Transform* transform = gameObject.QueryTransform();
    for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectColliders(*child, colliders);
}

// Redoes the contact filtering of the enabled colliders that have shapes and are not used by an
// effector, then wakes the body. Nothing happens in a locked world or without attached colliders.
void Rigidbody2D::RefreshColliders()
{
    if (m_Body == nullptr)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    if (GetAttachedColliders(colliders) == 0)
        return;
    const bool isStatic = m_Body->GetType() == b2_staticBody;
    for (Collider2D* collider : colliders)
    {
        if (!collider->GetEnabled() || collider->GetUsedByEffector() || collider->GetShapeCount() == 0)
            continue;
        collider->RefilterFixtures();
        // A static body is not awake itself, so the bodies touching it must be woken to notice the
        // change.
        if (isStatic)
            collider->WakeTouchingBodies();
    }
    WakeUp();
}

void Rigidbody2D::RecreateAttachedJoints()
{
    // The constraint joints carry no user data and are left alone.
    if (m_Body != nullptr && GetPhysics2DWorld() != nullptr)
        RecreateJointsOnBody2D(*m_Body, !IsWorldPlaying());
}

// [SECTION] Forces
void Rigidbody2D::AddForce(const Vector2f& force, ForceMode2D mode)
{
    // Both the field and the library type must be dynamic, since they differ after a type change
    // in a locked world. A force that is not finite is dropped before it can spoil the body's
    // velocity.
    if (m_BodyType != kRigidbodyDynamic || m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !IsFiniteVector(b2Vec2(force.x, force.y)))
        return;
    // Sleeping bodies ignore forces, so the body is woken first; the library calls are then told
    // not to wake it again.
    WakeUp();
    if (!m_Body->IsAwake())
        return;
    if (mode == kForceMode2DImpulse)
        m_Body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), false);
    else
        m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), false);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, ForceMode2D mode)
{
    if (m_Body == nullptr)
        return;
    // Turns the force from the body's frame into the world's. For a body at 90 degrees, c = 0 and
    // s = 1, so (1, 0) becomes (0, 1). AddForce makes the remaining checks.
    const b2Rot& q = m_Body->GetTransform().q;
    AddForce(Vector2f(q.c * force.x - q.s * force.y, q.s * force.x + q.c * force.y), mode);
}

void Rigidbody2D::AddTorque(ForceMode2D mode, float torque)
{
    if (m_BodyType != kRigidbodyDynamic || m_Body == nullptr || m_Body->GetType() != b2_dynamicBody || !isfinite(torque))
        return;
    WakeUp();
    if (!m_Body->IsAwake())
        return;
    if (mode == kForceMode2DImpulse)
        m_Body->ApplyAngularImpulse(torque, false);
    else
        m_Body->ApplyTorque(torque, false);
}

// Turns the body by velocity, not by placing it, so contacts act on the way. The speed is chosen
// to reach the angle in one fixed step, and RestoreAngularVelocity ends the move.
void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_BodyType == kRigidbodyStatic)
    {
        WarningStringObject("Cannot use 'MoveRotation' on a static body.", GetInstanceID());
        return;
    }
    if (m_Body == nullptr || !isfinite(degrees))
        return;
    float difference = degrees * kBodyDegreesToRadians - m_Body->GetAngle();
    // Takes the short way round. From 350 to 10 degrees the raw difference is -340, wrapped to 20
    // degrees or 0.349 rad; with a fixed step of 0.02 s that is a velocity of about 17.45 rad/s.
    // It also absorbs full turns, which the body's angle keeps counting.
    difference = atan2f(sinf(difference), cosf(difference));
    // Saved only once: a second call before the restore would otherwise record the first call's
    // velocity as the one to return to.
    if (m_PoseState.angularVelocitySaved == 0)
        m_PoseState.savedAngularVelocity = m_Body->GetAngularVelocity();
    TimeManager* time = GetTimeManagerIfExists();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    if (CanRotate() && step > 0.0f)
    {
        m_Body->SetAngularVelocity(difference / step);
        if (difference != 0.0f)
            WakeUp();
    }
    // Damping would slow the turn within the step and leave it short of the target.
    m_Body->SetAngularDamping(0.0f);
    m_PoseState.angularVelocitySaved = 1;
}

// [SECTION] Message handlers
void Rigidbody2D::OnTransformChanged(int flags)
{
    b2World* world = GetPhysics2DWorld();
    if (m_Body == nullptr || world == nullptr || world->IsLocked())
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    const bool messagesOn = manager == nullptr || manager->GetColliderTransformMessages();
    // With the messages off, static bodies, the physics' own writes to the transform and awake
    // bodies that are not kinematic are ignored. Sleeping dynamic bodies and kinematic ones still
    // follow their transform.
    if (!messagesOn && (m_Body->GetType() == b2_staticBody || m_PoseState.writingTransform != 0 ||
                        (m_Body->IsAwake() && m_BodyType != kRigidbodyKinematic)))
        return;
    if ((flags & kParentChanged) != 0 && manager != nullptr)
        manager->RegisterBody(*this);
    const bool animated = (flags & kAnimatedPassThrough) != 0 && m_Body->GetType() != b2_staticBody;
    Transform* transform = GetTransformPtr();
    bool teleported = false;
    if ((flags & (kPositionChanged | kRotationChanged)) != 0 && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        bool moved = (flags & kPositionChanged) != 0;
        // Under interpolation, a difference of at most 0.0001 in both x and y from the last
        // written pose is no move: 2.00005 against 2.0 does not teleport the body. The test has to
        // come before the written pose is overwritten below.
        if (moved && m_Interpolate == kRigidbodyInterpolate && m_PoseState.hasPreviousPose != 0)
            moved = fabsf(position.x - m_PoseState.written.position.x) > kBodyMoveTolerance ||
                    fabsf(position.y - m_PoseState.written.position.y) > kBodyMoveTolerance;
        m_PoseState.written.position = position;
        m_PoseState.written.rotation = rotation;
        // Starts from the body's own pose, so a change of rotation alone does not also set the
        // position, and the other way round.
        b2Vec2 target = m_Body->GetPosition();
        if ((flags & kPositionChanged) != 0)
            target = b2Vec2(position.x, position.y);
        float angle = m_Body->GetAngle();
        if ((flags & kRotationChanged) != 0)
            angle = PlaneAngle(rotation);
        // A transform at no number does not move the body (the library cannot place it).
        if (((flags & kRotationChanged) != 0 || moved) && IsFiniteVector(target) && isfinite(angle))
        {
            // The colliders are refiltered and the constraint joints rebuilt after the move, as
            // the joints still hold the line through the old centre.
            m_Body->SetTransform(target, angle);
            RefreshColliders();
            UpdateConstraints(false);
            teleported = true;
        }
    }
    // An animated change keeps the interpolation poses and a pending MoveRotation. For other
    // changes, a teleport resets the poses so that nothing is blended across the jump, and a set
    // rotation ends the pending move.
    if (messagesOn && !animated)
    {
        if (teleported)
            m_PoseState.ResetPoses();
        if ((flags & kRotationChanged) != 0)
            m_PoseState.RestoreAngularVelocity(*this);
    }
    if (!animated && (flags & (kScaleChanged | kPositionChanged | kRotationChanged)) != 0)
        RecreateAttachedJoints();
}

void Rigidbody2D::ApplyRootMotion(RootMotionData& motion)
{
    // didApply makes sure one motion is used once. It is set only at the end, so a motion that
    // meets a locked world stays open for another receiver.
    if (m_Body == nullptr || m_BodyType == kRigidbodyStatic || motion.didApply != 0)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr || world->IsLocked())
        return;
    const float targetAngle = PlaneAngle(motion.targetRotation);
    if (m_BodyType == kRigidbodyKinematic)
    {
        // A kinematic body is placed directly: the step's displacement is added to its position,
        // while the angle is taken as absolute.
        const b2Vec2 target = m_Body->GetPosition() + b2Vec2(motion.deltaPosition.x, motion.deltaPosition.y);
        if (IsFiniteVector(target) && isfinite(targetAngle))
            m_Body->SetTransform(target, targetAngle);
    }
    else
    {
        Transform* transform = GetTransformPtr();
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        TimeManager* time = GetTimeManagerIfExists();
        const float inverseStep = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
        // Displacement over the frame time gives a velocity; without a time manager it is zero.
        const Vector3f animated = motion.deltaPosition * inverseStep;
        const b2Vec2 current = m_Body->GetLinearVelocity();
        const float g = motion.gravityWeight;
        if (m_GravityScale > 0.0f)
        {
            const Physics2DSettings* settings = GetPhysics2DSettings();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity the animation takes over. With weight 0, gravity scale
            // 1, mass 2 and gravity -9.81 the force is +19.62, just the body's weight; with weight
            // 1 it is zero and gravity acts in full.
            const float scale = -(1.0f - g) * m_GravityScale * m_Mass;
            AddForce(Vector2f(gravity.x * scale, gravity.y * scale), kForceMode2DForce);
        }
        if (m_Body->GetType() != b2_staticBody)
        {
            const Quaternionf inverse = Conjugate(rotation);
            // The blend is done in the object's own frame so that only its up axis is mixed. With
            // weight 0.25, a present speed of -4 and an animated one of 2, up becomes 0.25 * -4 +
            // 0.75 * 2 = 0.5. The other axes take the animated speed, and the result is turned
            // back into the world.
            const Vector3f local = RotateByQuaternion(inverse, animated);
            const Vector3f kept = RotateByQuaternion(inverse, Vector3f(current.x, current.y, 0.0f));
            const Vector3f velocity = RotateByQuaternion(rotation, Vector3f(local.x, g * kept.y + (1.0f - g) * local.y, local.z));
            const b2Vec2 v(velocity.x, velocity.y);
            if (IsFiniteVector(v))
                m_Body->SetLinearVelocity(v);
        }
        MoveRotation(targetAngle * kBodyRadiansToDegrees);
    }
    WakeUp();
    motion.didApply = 1;
}

// Finds the nearest active body, the object's own first and then up the parents. An excluded or
// inactive one does not end the search, so a body being taken down can be passed over in favour of
// one further up.
Rigidbody2D* Rigidbody2D::FindAttachedRigidbody(GameObject* gameObject, const Rigidbody2D* excluded)
{
    if (gameObject == nullptr)
        return nullptr;
    Rigidbody2D* own = gameObject->QueryComponent<Rigidbody2D>();
    if (own != nullptr && own != excluded && gameObject->IsActiveInHierarchy())
        return own;
    Transform* transform = gameObject->QueryComponent<Transform>();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* above = parent->GetGameObjectPtr();
        if (above == nullptr)
            continue;
        Rigidbody2D* found = above->QueryComponent<Rigidbody2D>();
        if (found != nullptr && found != excluded && above->IsActiveInHierarchy())
            return found;
    }
    return nullptr;
}

// [SECTION] Transfers
template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order and names of the fields below are the stored layout; changing either calls for a
    // new version and a conversion like those at the end.
    transfer.SetVersion(kRigidbodyVersion);
    transfer.Transfer(m_BodyType, "m_BodyType", kBodyTypeMetaFlags);
    transfer.Transfer(m_Simulated, "m_Simulated");
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts");
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass");
    // The three flags before this take a byte each, so padding is needed before the floats.
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
    // Compiled only for reads that can convert. Data of version 1 or older passes through both
    // blocks.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Older data: a kept value where the stored data lacks the old field.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool fixedAngle = false;
            transfer.Transfer(fixedAngle, "m_FixedAngle");
            // Changes only the rotation bit and leaves the position bits as read.
            if (transfer.DidReadLastField())
                m_Constraints = fixedAngle ? (m_Constraints | kRigidbodyFreezeRotation) : (m_Constraints & ~kRigidbodyFreezeRotation);
        }
        if (transfer.IsStoredVersionAtMost(3))
        {
            bool isKinematic = false;
            transfer.Transfer(isKinematic, "m_IsKinematic");
            if (transfer.DidReadLastField())
                m_BodyType = isKinematic ? kRigidbodyKinematic : kRigidbodyDynamic;
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(Rigidbody2D)
